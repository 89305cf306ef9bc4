/*
 * Lets the user edit the directory settings. A single table pairs each line edit with its settings
 * key; the constructor fills the edits through it and accept() writes them back through it.
 * Nothing is written before accept(), so leaving by reject() keeps the file as it was.
 * show_options_dialog() runs the dialog modally and returns the result of exec().
 */
#include "shell/dialogs/options_dialog.h"

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/settings.h"
#include "ui_options.h"

namespace tarnwick {

namespace {

struct DirectorySetting {
    QLineEdit* Ui_OptionsDialog::*edit;
    const char* key;
};

// In the order the keys are read and written.
constexpr DirectorySetting DIRECTORY_SETTINGS[] = {
    {&Ui_OptionsDialog::control_1041, "RomDir"},
    {&Ui_OptionsDialog::control_1047, "StateDir"},
    {&Ui_OptionsDialog::control_1046, "ScreenShotDir"},
};

}  // namespace

COptionsDlg::COptionsDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_OptionsDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1042, &QPushButton::clicked, this, &COptionsDlg::accept);
    connect(ui_->control_1043, &QPushButton::clicked, this, &COptionsDlg::reject);
    for (const auto& setting : DIRECTORY_SETTINGS)
        (ui_.get()->*setting.edit)
            ->setText(QString::fromStdString(read_setting(
                SETTINGS_SECTION, setting.key, SETTINGS_DEFAULT_DIRECTORY, SETTINGS_FILE)));
}

// Defined here, where ui_options.h makes Ui_OptionsDialog a complete type, which unique_ptr needs
// to delete it.
COptionsDlg::~COptionsDlg() = default;

void COptionsDlg::accept() {
    // A failed write is not reported; the other keys are still tried.
    for (const auto& setting : DIRECTORY_SETTINGS)
        write_setting(SETTINGS_SECTION, setting.key,
                      (ui_.get()->*setting.edit)->text().toStdString(), SETTINGS_FILE);
    QDialog::accept();
}

int show_options_dialog(QWidget* parent) {
    COptionsDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
