// Placeholder until the JoyStick Config dialog is built.
#include "shell/dialogs.h"

namespace tarnwick {

int show_joystick_config_dialog(QWidget*) { return 0; }

}  // namespace tarnwick
