#include "shell/dialogs/rom_info_dialog.h"

#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "shell/shell_state.h"
#include "ui_rom_info.h"

namespace tarnwick {

namespace {

struct HeaderFacts {
    std::int32_t prg_units = 0, chr_units = 0, mapper = 0;
    bool vertical_mirroring = false;
};

// The loader writes these on the emulation thread; reading them at an
// instruction boundary of the run orders the read after the load.
HeaderFacts read_header_facts(const BetweenInstructions& between) {
    HeaderFacts facts;
    const auto read = [&facts](Cpu6502&) {
        facts = {prg_count, chr_count, mapper_number, mirroring_flag != 0};
    };
    // Without a run at a boundary nothing else touches the machine.
    if (!between || !between(read)) read(main_cpu);
    return facts;
}

}  // namespace

CRomInfoDlg::CRomInfoDlg(const BetweenInstructions& between, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_RomInfoDialog>()) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1, &QPushButton::clicked, this, &CRomInfoDlg::accept);
    const HeaderFacts facts = read_header_facts(between);
    ui_->control_1033->setText(QString::asprintf("%d K", facts.prg_units * 16));
    ui_->control_1034->setText(QString::asprintf("%d K", facts.chr_units * 8));
    ui_->control_1035->setText(QString::asprintf("%d", facts.mapper));
    ui_->control_1036->setChecked(facts.vertical_mirroring);
    ui_->control_1038->setText(QString::fromStdString(rom_name));
    // The box shows a fact of the image: a click puts it back.
    const bool vertical = facts.vertical_mirroring;
    connect(ui_->control_1036, &QCheckBox::clicked, this,
            [this, vertical] { ui_->control_1036->setChecked(vertical); });
}

CRomInfoDlg::~CRomInfoDlg() = default;

int show_rom_info_dialog(QWidget* parent, const BetweenInstructions& between) {
    CRomInfoDlg dialog(between, parent);
    return dialog.exec();
}

}  // namespace tarnwick
