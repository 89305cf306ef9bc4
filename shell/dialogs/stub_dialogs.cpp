// Placeholders until the dialogs are built; each opens nothing.
#include "shell/dialogs.h"

namespace tarnwick {

int show_about_dialog(QWidget*) { return 0; }
int show_help_dialog(QWidget*) { return 0; }

}  // namespace tarnwick
