// The Debugger dialog: registers read and written through the hold between
// two instructions, numbers read the way C's atoi reads them.
#include "shell/dialogs/debugger_dialog.h"

#include <QLabel>
#include <QLineEdit>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "run/emulation.h"
#include "shell/dialogs.h"
#include "tests/shell/dialog_driver.h"
#include "tests/support/ines_image.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Shows the Debugger dialog on a 6502 held between two instructions and checks what it reads on
// opening and what it writes on OK. HeldMachine supplies the hold for the tests with a fixed CPU
// and counts its uses, which tells a lone read from a read followed by a write. init() resets the
// held CPU, the global main_cpu and the global PPU registers before each test, with different
// values in the two CPUs so that a mix-up shows. One test uses a real EmulationThread instead, and
// the last calls the number parser directly.
constexpr int CPU_EDITS[] = {1047, 1048, 1049, 1050, 1051};
// In the order ppu_ctrl, ppu_mask, ppu_status, oam_addr. Id 1052 between the two groups is the OK
// button.
constexpr int PPU_EDITS[] = {1053, 1054, 1055, 1056};

// Stands for the emulation thread held between two instructions: the dialog
// must reach the machine through it, never main_cpu behind its back.
struct HeldMachine {
    Cpu6502 cpu;
    int calls = 0;
    bool running = true;
    // The returned function keeps a pointer to this object, so the HeldMachine must outlive the
    // dialog that uses it.
    BetweenInstructions between() {
        return [this](const std::function<void(Cpu6502&)>& access) {
            // Counted before the running check, so a refused access counts as well.
            ++calls;
            // False tells the caller that access was not called and that it has to get at the CPU
            // another way.
            if (!running) return false;
            access(cpu);
            return true;
        };
    }
};

// Takes the registers in the order of the dialog's edits, A, P, X, Y, S, and leaves the rest of
// the CPU at its defaults.
Cpu6502 registers(std::uint8_t a, std::uint8_t p, std::uint8_t x, std::uint8_t y, std::uint8_t s) {
    Cpu6502 cpu;
    cpu.a = a, cpu.p = p, cpu.x = x, cpu.y = y, cpu.s = s;
    return cpu;
}

QStringList texts(QDialog& dialog, std::initializer_list<int> ids) {
    QStringList shown;
    for (int id : ids) shown << control<QLineEdit>(dialog, id)->text();
    return shown;
}

// LDA #$42; LDY #$07; then INX and JMP back for ever.
std::string counting_program() {
    std::vector<std::uint8_t> image = make_image({.reset_vector = 0x8000});
    const std::uint8_t program[] = {0xA9, 0x42, 0xA0, 0x07, 0xE8, 0x4C, 0x04, 0x80};
    // Skips the 16-byte iNES header, so the program begins where the reset vector points, at
    // 0x8000. The two loads take four bytes, which puts INX, the jump's target, at 0x8004. The
    // loop changes X but leaves A and Y at 66 and 7, so those two can be compared.
    std::copy(std::begin(program), std::end(program), image.begin() + 16);
    return write_temp_file(image);
}

}  // namespace

class DebuggerDialogTest : public QObject {
    Q_OBJECT

    HeldMachine held_;

   private slots:
    void init() {
        // Also brings back running = true and a zero call count after a test that changed them.
        held_ = HeldMachine{};
        held_.cpu = registers(0x12, 0x24, 0x00, 0xFF, 0xFD);
        // 99 occurs nowhere in the held CPU, so a value taken from the wrong one stands out.
        main_cpu = registers(99, 99, 99, 99, 99);
        ppu_ctrl = 0x90, ppu_mask = 0x1E, ppu_status = 0x80, oam_addr = 7;
    }

    void shows_the_held_registers() {
        QStringList cpu, ppu;
        run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                  [&](QDialog& dialog) {
                      cpu = texts(dialog, {1047, 1048, 1049, 1050, 1051});
                      ppu = texts(dialog, {1053, 1054, 1055, 1056});
                      click(dialog, 2);
                  });
        QCOMPARE(cpu, QStringList({"18", "36", "0", "255", "253"}));
        QCOMPARE(ppu, QStringList({"144", "30", "128", "7"}));
        // All five CPU registers come from one hold and so belong to the same moment; Cancel adds
        // no second call.
        QCOMPARE(held_.calls, 1);
    }

    void without_a_run_reads_the_cpu_directly() {
        // The hold now refuses, and the dialog has to fall back on main_cpu with its 99s.
        held_.running = false;
        QStringList cpu;
        run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                  [&](QDialog& dialog) {
                      cpu = texts(dialog, {1047, 1048, 1049, 1050, 1051});
                      dialog.reject();
                  });
        QCOMPARE(cpu, QStringList(5, "99"));
    }

    void ok_stores_the_low_byte_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        // The number is kept modulo 256: 300 - 256 = 44, 256 gives 0 and -1 gives 255.
        QTest::newRow("300") << "300" << 44;
        QTest::newRow("256") << "256" << 0;
        QTest::newRow("12 then letters") << "12ab" << 12;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("-1") << "-1" << 255;
        QTest::newRow("blanks and plus") << "  +7" << 7;
        QTest::newRow("letters only") << "abc" << 0;
        QTest::newRow("sign only") << "-" << 0;
        // Reading stops at the x, which leaves the leading 0.
        QTest::newRow("hex is not read") << "0x1F" << 0;
        QTest::newRow("stops at a blank") << "1 2" << 1;
        // Held at 2147483647, whose low byte is 255; the negative case is held at -2147483648,
        // whose low byte is 0.
        QTest::newRow("huge holds at the int range") << "99999999999999999999" << 255;
        QTest::newRow("huge negative") << "-99999999999999999999" << 0;
    }
    void ok_stores_the_low_byte() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        const auto run =
            run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                      [&](QDialog& dialog) {
                          type_into(dialog, 1047, typed);
                          click(dialog, 1052);
                      });
        QVERIFY(run.closed_by_action);
        QCOMPARE(int(held_.cpu.a), stored);
        // One call for the read on opening and one for the write on OK.
        QCOMPARE(held_.calls, 2);
        // The other registers keep the values they showed; main_cpu is not touched.
        QCOMPARE(int(held_.cpu.p), 0x24);
        QCOMPARE(int(held_.cpu.s), 0xFD);
        QCOMPARE(int(main_cpu.a), 99);
    }

    void enter_stores_every_cpu_register() {
        run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                  [&](QDialog& dialog) {
                      const char* values[] = {"1", "2", "3", "4", "5"};
                      // CPU_EDITS runs in the order A, P, X, Y, S, so the values 1 to 5 land in
                      // that order below.
                      for (int i = 0; i < 5; ++i) type_into(dialog, CPU_EDITS[i], values[i]);
                      // The line edit leaves Return to the dialog, whose default button is OK.
                      QTest::keyClick(control<QLineEdit>(dialog, 1051), Qt::Key_Return);
                  });
        QCOMPARE(QList<int>({held_.cpu.a, held_.cpu.p, held_.cpu.x, held_.cpu.y, held_.cpu.s}),
                 QList<int>({1, 2, 3, 4, 5}));
    }

    void ppu_edits_have_no_effect() {
        run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                  [&](QDialog& dialog) {
                      for (int id : PPU_EDITS) type_into(dialog, id, "1");
                      click(dialog, 1052);
                  });
        QCOMPARE(QList<int>({ppu_ctrl, ppu_mask, ppu_status, oam_addr}),
                 QList<int>({0x90, 0x1E, 0x80, 7}));
        // OK still writes the CPU edits back, and as they were not touched the registers keep
        // their values.
        QCOMPARE(QList<int>({held_.cpu.a, held_.cpu.p, held_.cpu.x, held_.cpu.y, held_.cpu.s}),
                 QList<int>({0x12, 0x24, 0x00, 0xFF, 0xFD}));
    }

    void cancel_and_escape_write_nothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancel_and_escape_write_nothing() {
        QFETCH(bool, escape);
        const auto run =
            run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                      [&](QDialog& dialog) {
                          // Typed first, so that a write on closing would show up as a 1 in A.
                          for (int id : CPU_EDITS) type_into(dialog, id, "1");
                          if (escape)
                              QTest::keyClick(&dialog, Qt::Key_Escape);
                          else
                              click(dialog, 2);
                      });
        QVERIFY(run.closed_by_action);
        // Just the read on opening; a second call would mean that closing wrote.
        QCOMPARE(held_.calls, 1);
        QCOMPARE(int(held_.cpu.a), 0x12);
    }

    void letters_become_capitals() {
        QString shown;
        run_modal([this] { return show_debugger_dialog(nullptr, held_.between()); },
                  [&](QDialog& dialog) {
                      // Sent as single key presses, the way a user types. Letters are accepted
                      // although the number parser stops at them.
                      type_into(dialog, 1048, "12ab");
                      shown = control<QLineEdit>(dialog, 1048)->text();
                      dialog.reject();
                  });
        QCOMPARE(shown, QString("12AB"));
    }

    void labels_and_buttons() {
        run_modal(
            [this] { return show_debugger_dialog(nullptr, held_.between()); },
            [&](QDialog& dialog) {
                const auto labels = dialog.findChildren<QLabel*>();
                const std::pair<const char*, int> pairs[] = {{"A", 1047}, {"P", 1048}, {"X", 1049},
                                                             {"Y", 1050}, {"S", 1051}, {"1", 1053},
                                                             {"2", 1054}, {"3", 1055}, {"4", 1056}};
                for (const auto& pair : pairs) {
                    const char* text = pair.first;
                    const int id = pair.second;
                    const auto label =
                        std::find_if(labels.begin(), labels.end(),
                                     [&](QLabel* candidate) { return candidate->text() == text; });
                    QVERIFY2(label != labels.end(), text);
                    // Beside its edit, on the same line.
                    const QRect edit = control<QLineEdit>(dialog, id)->geometry();
                    QVERIFY2((*label)->geometry().right() < edit.left(), text);
                    // The x is taken just inside the edit, so this tests the height alone: the
                    // label's middle must lie between the edit's top and bottom.
                    QVERIFY2(edit.contains(edit.left() + 1, (*label)->geometry().center().y()),
                             text);
                }
                QCOMPARE(control<QPushButton>(dialog, 1052)->text(), QString("OK"));
                QVERIFY(control<QPushButton>(dialog, 1052)->isDefault());
                QCOMPARE(control<QPushButton>(dialog, 2)->text(), QString("Cancel"));
                dialog.reject();
            });
    }

    // The real hold: the emulation thread keeps running instructions while the
    // dialog is open, and the dialog's reads and writes wait for a boundary.
    void with_a_running_emulation() {
        // The thread uses the screen and the keyboard, so both have to live until it has been
        // stopped and waited for.
        HeadlessScreen screen;
        ScriptedKeyboard keyboard;
        QCOMPARE(display_create(&screen), 1);
        QCOMPARE(display_setup(0), 1);
        pacing_enabled = false;
        input.create(&keyboard, nullptr);
        window_channel_attach({});
        EmulationThread thread;
        thread.start(counting_program());
        // Has the same signature as HeldMachine::between(), so the dialog is opened just as in the
        // other tests.
        const BetweenInstructions between = [&thread](const std::function<void(Cpu6502&)>& access) {
            return apply_between_instructions(thread, access, answer_request_while_stopping);
        };
        // Let the program pass its loads before the dialog looks.
        std::uint8_t y = 0;
        // Y is loaded after A, so seeing 7 in Y proves that both loads are done. After 500 tries
        // the loop gives up, and the comparison of the shown texts fails below.
        for (int tries = 0; tries < 500 && y != 7; ++tries) {
            between([&y](Cpu6502& cpu) { y = cpu.y; });
            QTest::qWait(1);
        }
        QStringList shown;
        run_modal([&] { return show_debugger_dialog(nullptr, between); },
                  [&](QDialog& dialog) {
                      // X is left out because the program keeps changing it.
                      shown = texts(dialog, {1047, 1050});
                      type_into(dialog, 1047, "5");
                      type_into(dialog, 1050, "300");
                      click(dialog, 1052);
                  });
        std::uint8_t a = 0;
        y = 0;
        // The program never loads A or Y again, so the written values are still there in this
        // later hold.
        const bool read_back = between([&](Cpu6502& cpu) { a = cpu.a, y = cpu.y; });
        // Sampled before run_flag is cleared, which ends the run.
        const bool was_running = thread.running();
        run_flag = 0;
        // The thread must have finished before the input, the window channel and the display are
        // taken down.
        thread.wait(answer_request_while_stopping);
        input.shutdown();
        window_channel_detach();
        release_surfaces();
        display_shutdown();
        // The checks come after the teardown because a failing one returns at once and would leave
        // the thread running on destroyed locals.
        QVERIFY(was_running && read_back);
        QCOMPARE(shown, QStringList({"66", "7"}));
        QCOMPARE(int(a), 5);
        QCOMPARE(int(y), 44);
    }

    void atoi_rules() {
        QCOMPARE(parse_leading_integer("\t\n 42x"), 42);
        // One sign is taken; the second is not a digit, so no number follows and the result is 0.
        QCOMPARE(parse_leading_integer("+-1"), 0);
        QCOMPARE(parse_leading_integer("2147483647"), 2147483647);
        // One past the largest int is held at the largest instead of wrapping to a negative
        // number.
        QCOMPARE(parse_leading_integer("2147483648"), 2147483647);
        // Written as a difference because 2147483648 does not fit an int before the minus is
        // applied.
        QCOMPARE(parse_leading_integer("-2147483648"), int(-2147483647 - 1));
        // QChar::isDigit would accept this character; atoi reads 0 to 9.
        QCOMPARE(parse_leading_integer(QString::fromUtf8("\xd9\xa3")),
                 0);  // a digit of another script
    }
};

QTEST_MAIN(DebuggerDialogTest)
#include "debugger_dialog_test.moc"
