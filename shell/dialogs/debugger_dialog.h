// The Debugger dialog: shows the CPU and PPU registers and lets the user
// change the CPU's. Window thread only; the registers belong to the emulation
// thread, so both the reading and the writing go through BetweenInstructions.
#pragma once

#include <QDialog>
#include <memory>

#include "shell/dialogs.h"

class Ui_DebuggerDialog;

namespace tarnwick {

class CDebuggerDlg final : public QDialog {
    Q_OBJECT

   public:
    // Shows the registers as they are between two instructions; an empty
    // `between` means no emulation runs.
    explicit CDebuggerDlg(BetweenInstructions between, QWidget* parent = nullptr);
    ~CDebuggerDlg() override;
    // Stores the CPU edits' numbers into the CPU, then closes.
    void accept() override;

   private:
    void show_registers();

    std::unique_ptr<Ui_DebuggerDialog> ui_;
    BetweenInstructions between_;
};

// The number at the start of a text as C's atoi reads it (blanks, a sign, then
// digits up to the first other character; none gives 0), held at the int range.
int parse_leading_integer(const QString& text);

}  // namespace tarnwick
