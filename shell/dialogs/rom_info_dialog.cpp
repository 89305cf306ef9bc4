#include "shell/dialogs/rom_info_dialog.h"

#include "core/cartridge/cartridge.h"
#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/shell_state.h"
#include "ui_rom_info.h"

namespace tarnwick {

CRomInfoDlg::CRomInfoDlg(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_RomInfoDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CRomInfoDlg::accept);
    ui_->control_1033->setText(QString::asprintf("%d K", prg_count * 16));
    ui_->control_1034->setText(QString::asprintf("%d K", chr_count * 8));
    ui_->control_1035->setText(QString::asprintf("%d", mapper_number));
    ui_->control_1036->setChecked(mirroring_flag != 0);
    ui_->control_1038->setText(QString::fromStdString(rom_name));
    // The box shows a fact of the image: a click puts it back.
    connect(ui_->control_1036, &QCheckBox::clicked, this,
            [this] { ui_->control_1036->setChecked(mirroring_flag != 0); });
}

CRomInfoDlg::~CRomInfoDlg() = default;

int show_rom_info_dialog(QWidget* parent) {
    CRomInfoDlg dialog(parent);
    return dialog.exec();
}

}  // namespace tarnwick
