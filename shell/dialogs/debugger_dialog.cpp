/*
 * Shows the CPU and PPU registers as decimal numbers and stores the CPU ones back on OK. Two
 * tables tie each edit to its register, and loops over them do both the filling and the storing.
 * Register access is packed into a callable that between_ runs at an instruction boundary, while
 * the widgets are touched only outside it, on the window thread. Cancel leaves the CPU as it is.
 */
#include "shell/dialogs/debugger_dialog.h"

#include <QValidator>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"
#include "shell/dialogs/dialog_layout.h"
#include "ui_debugger.h"

namespace tarnwick {

namespace {

// Pairs an edit with a CPU register through member pointers, so one constant table serves
// whichever dialog and Cpu6502 it is applied to.
struct CpuRegisterEdit {
    QLineEdit* Ui_DebuggerDialog::*edit;
    std::uint8_t Cpu6502::*value;
};

constexpr CpuRegisterEdit CPU_REGISTERS[] = {
    {&Ui_DebuggerDialog::control_1047, &Cpu6502::a},
    {&Ui_DebuggerDialog::control_1048, &Cpu6502::p},
    {&Ui_DebuggerDialog::control_1049, &Cpu6502::x},
    {&Ui_DebuggerDialog::control_1050, &Cpu6502::y},
    {&Ui_DebuggerDialog::control_1051, &Cpu6502::s},
};

// The PPU registers are globals rather than Cpu6502 members, so a plain pointer is enough here.
struct PpuRegisterEdit {
    QLineEdit* Ui_DebuggerDialog::*edit;
    const std::uint8_t* value;
};

// Shown only; never written back.
const PpuRegisterEdit PPU_REGISTERS[] = {
    {&Ui_DebuggerDialog::control_1053, &ppu_ctrl},
    {&Ui_DebuggerDialog::control_1054, &ppu_mask},
    {&Ui_DebuggerDialog::control_1055, &ppu_status},
    {&Ui_DebuggerDialog::control_1056, &oam_addr},
};

constexpr std::size_t CPU_COUNT = std::size(CPU_REGISTERS);
constexpr std::size_t PPU_COUNT = std::size(PPU_REGISTERS);

// Letters become capitals as they are typed.
class UppercaseValidator final : public QValidator {
   public:
    using QValidator::QValidator;
    // Refuses nothing: text that is no number is accepted here and settled by
    // parse_leading_integer.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

bool is_blank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

}  // namespace

int parse_leading_integer(const QString& text) {
    const std::u16string_view chars(reinterpret_cast<const char16_t*>(text.utf16()),
                                    static_cast<std::size_t>(text.size()));
    std::size_t at = 0;
    while (at < chars.size() && is_blank(chars[at])) ++at;
    const bool negative = at < chars.size() && chars[at] == u'-';
    if (at < chars.size() && (chars[at] == u'-' || chars[at] == u'+')) ++at;
    // One past INT_MAX, so that INT_MIN still fits before the sign.
    constexpr long long LIMIT = static_cast<long long>(INT_MAX) + 1;
    // Capping after every digit keeps the next multiplication far inside long long, however many
    // digits follow. "99999999999" stops at 2147483648 and returns INT_MAX, or INT_MIN with a
    // minus sign in front.
    long long magnitude = 0;
    for (; at < chars.size() && chars[at] >= u'0' && chars[at] <= u'9'; ++at)
        magnitude = std::min(LIMIT, magnitude * 10 + (chars[at] - u'0'));
    if (negative) return static_cast<int>(-magnitude);
    return static_cast<int>(std::min<long long>(magnitude, INT_MAX));
}

CDebuggerDlg::CDebuggerDlg(BetweenInstructions between, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui_DebuggerDialog>()), between_(std::move(between)) {
    ui_->setupUi(this);
    apply_dialog_layout(*this);
    connect(ui_->control_1052, &QPushButton::clicked, this, &CDebuggerDlg::accept);
    connect(ui_->control_2, &QPushButton::clicked, this, &CDebuggerDlg::reject);
    // setValidator does not take ownership; the dialog as parent deletes the validators.
    for (const auto& edit : CPU_REGISTERS)
        (ui_.get()->*edit.edit)->setValidator(new UppercaseValidator(this));
    for (const auto& edit : PPU_REGISTERS)
        (ui_.get()->*edit.edit)->setValidator(new UppercaseValidator(this));
    show_registers();
}

CDebuggerDlg::~CDebuggerDlg() = default;

void CDebuggerDlg::show_registers() {
    // CPU values fill slots 0 to 4 and PPU values 5 to 8, in table order. Reading all of them in
    // one call gives a snapshot from a single instruction boundary.
    std::array<std::uint8_t, CPU_COUNT + PPU_COUNT> values{};
    const auto read = [&values](Cpu6502& cpu) {
        for (std::size_t i = 0; i < CPU_COUNT; ++i) values[i] = cpu.*CPU_REGISTERS[i].value;
        for (std::size_t i = 0; i < PPU_COUNT; ++i) values[CPU_COUNT + i] = *PPU_REGISTERS[i].value;
    };
    // When no run reached a boundary, nothing else touches the machine.
    if (!between_ || !between_(read)) read(main_cpu);
    for (std::size_t i = 0; i < CPU_COUNT; ++i)
        (ui_.get()->*CPU_REGISTERS[i].edit)->setText(QString::number(values[i]));
    for (std::size_t i = 0; i < PPU_COUNT; ++i)
        (ui_.get()->*PPU_REGISTERS[i].edit)->setText(QString::number(values[CPU_COUNT + i]));
}

void CDebuggerDlg::accept() {
    std::array<std::uint8_t, CPU_COUNT> stored{};
    // The cast keeps the low eight bits: 300 is stored as 44 and -1 as 255. An empty edit stores
    // 0.
    for (std::size_t i = 0; i < CPU_COUNT; ++i)
        stored[i] = static_cast<std::uint8_t>(
            parse_leading_integer((ui_.get()->*CPU_REGISTERS[i].edit)->text()));
    // The numbers are parsed before this runs and captured by copy, so the emulation thread never
    // reads a widget.
    const auto write = [stored](Cpu6502& cpu) {
        for (std::size_t i = 0; i < CPU_COUNT; ++i) cpu.*CPU_REGISTERS[i].value = stored[i];
    };
    // An empty between_ means no emulation runs, so main_cpu can be written directly from this
    // thread.
    if (between_)
        between_(write);
    else
        write(main_cpu);
    QDialog::accept();
}

int show_debugger_dialog(QWidget* parent, const BetweenInstructions& between) {
    CDebuggerDlg dialog(between, parent);
    return dialog.exec();
}

}  // namespace tarnwick
