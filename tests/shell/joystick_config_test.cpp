// The JoyStick Config dialog, driven through its real widgets.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "shell/dialogs.h"

namespace tarnwick {
namespace {

using Map = std::vector<std::int32_t>;

// Opens the JoyStick Config dialog on a scripted joystick, works its combo boxes and checks what
// ends up in the global joystick_map. A test plugs a stick first, which sets the map for that
// stick, may then change an entry, and opens the dialog last. Rows 0 to 3 offer directions and
// rows 4 to 7 buttons. In both, the stored code is the list position plus 4, so None is 4 and a
// row without a selection is 3. Two tests go on to merge_joystick to see which buttons the new map
// presses.
const char* const COMBOS[8] = {"control_1000", "control_1001", "control_1002", "control_1003",
                               "control_1004", "control_1005", "control_1006", "control_1007"};
const char* const LABELS[8] = {"Up Arrow:", "Down Arrow:", "Left Arrow:",    "Right Arrow:",
                               "A Button:", "B Button:",   "Select Button:", "Start Button:"};
// The map for a stick with six buttons, in the order of LABELS. A code's meaning depends on its
// row: 8 is Right Arrow in the fourth row and Button 3 in the Select row.
const Map DEFAULTS = {5, 6, 7, 8, 5, 6, 8, 7};

// Copies the array into a vector so that a test can compare all rows at once.
Map current_map() { return Map(std::begin(joystick_map), std::end(joystick_map)); }

QComboBox* combo(QDialog& dialog, int row) {
    // Null if the dialog has no such combo box; layout() checks for that.
    return dialog.findChild<QComboBox*>(QString::fromLatin1(COMBOS[row]));
}

QPushButton* button(QDialog& dialog, int id) {
    return dialog.findChild<QPushButton*>(QStringLiteral("control_%1").arg(id));
}

QStringList entries(QComboBox* box) {
    QStringList texts;
    for (int index = 0; index < box->count(); ++index) texts << box->itemText(index);
    return texts;
}

QStringList button_entries(int buttons) {
    // None comes first, so Button n sits at position n + 1 and has the code n + 5.
    QStringList texts{"None"};
    for (int button = 0; button < buttons; ++button)
        texts << QStringLiteral("Button %1").arg(button);
    return texts;
}

const QStringList DIRECTION_ENTRIES{"None", "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"};

// Opens the dialog and runs `act` on it once it is up. A dialog that act
// leaves open is cancelled, so a failed check cannot hang the program.
int run_dialog(const std::function<void(QDialog&)>& act) {
    // Fires once the dialog's own event loop runs. Capturing act by reference works because the
    // show call below does not return before the dialog is closed.
    QTimer::singleShot(0, [&act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        act(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    return show_joystick_config_dialog(nullptr);
}

// Closes the dialog with OK in one of the ways a user can.
void press_ok(QDialog& dialog, const QString& how) {
    if (how == "click")
        QTest::mouseClick(button(dialog, 1), Qt::LeftButton);
    else
        QTest::keyClick(combo(dialog, 0), Qt::Key_Return);
}

class JoystickConfigTest : public QObject {
    Q_OBJECT

   private:
    // init() has already created the input without a stick; creating it again brings in the new
    // one and sets joystick_map to suit it. Changes to the map therefore have to come after this
    // call.
    void plug(int buttons) {
        stick_ = std::make_unique<ScriptedJoystick>(buttons);
        QCOMPARE(input.create(&keyboard_, stick_.get()), 0);
    }

    ScriptedKeyboard keyboard_;
    std::unique_ptr<ScriptedJoystick> stick_;

   private slots:
    void init() { QCOMPARE(input.create(&keyboard_, nullptr), 0); }
    void cleanup() {
        // The input was given a plain pointer to the stick, so it is shut down before the stick is
        // destroyed.
        input.shutdown();
        stick_.reset();
    }

    void layout() {
        plug(6);
        run_dialog([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("JoyStick Config"));
            for (int row = 0; row < 8; ++row) {
                QComboBox* box = combo(dialog, row);
                QVERIFY(box != nullptr);
                QVERIFY(!box->isEditable());
                // The label carries the same number as its combo box, so this also ties each text
                // to the right row.
                auto* label = qobject_cast<QLabel*>(box->parentWidget()->findChild<QLabel*>(
                    QStringLiteral("label_%1").arg(1000 + row)));
                QVERIFY(label != nullptr);
                QCOMPARE(label->text(), QString::fromLatin1(LABELS[row]));
                QVERIFY(label->alignment() & Qt::AlignRight);
                QVERIFY(label->geometry().right() < box->geometry().left());
            }
            QCOMPARE(button(dialog, 1)->text(), QStringLiteral("OK"));
            QVERIFY(button(dialog, 1)->isDefault());
            QCOMPARE(button(dialog, 2)->text(), QStringLiteral("Cancel"));
        });
    }

    void tabOrderRunsTopToBottom() {
        run_dialog([](QDialog& dialog) {
            QStringList order;
            QWidget* widget = combo(dialog, 0);
            // Goes once round the ring of focusable widgets, starting with the first combo box
            // itself. Widgets inside a combo box are passed over because the dialog is not their
            // parent.
            do {
                if (widget->focusPolicy() & Qt::TabFocus && widget->parentWidget() == &dialog)
                    order << widget->objectName();
                widget = widget->nextInFocusChain();
            } while (widget != combo(dialog, 0));
            QStringList expected;
            for (const char* name : COMBOS) expected << QString::fromLatin1(name);
            expected << "control_1"
                     << "control_2";
            QCOMPARE(order, expected);
        });
    }

    // Rows and buttons sit inside the dialog, one below the other, at any font size.
    void layoutFollowsTheFont() {
        const QFont original = QApplication::font();
        std::vector<QSize> sizes;
        for (double factor : {1.0, 2.0}) {
            QFont font = original;
            font.setPointSizeF(original.pointSizeF() * factor);
            QApplication::setFont(font);
            run_dialog([&sizes](QDialog& dialog) {
                sizes.push_back(dialog.size());
                QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
                int bottom = 0;
                for (int row = 0; row < 8; ++row) {
                    const QRect box = combo(dialog, row)->geometry();
                    QVERIFY(dialog.rect().contains(box));
                    QVERIFY(box.top() >= bottom);
                    // After the loop this is the lower edge of the last row, which both buttons
                    // must clear.
                    bottom = box.bottom();
                }
                for (int id : {1, 2}) {
                    const QRect rect = button(dialog, id)->geometry();
                    QVERIFY(dialog.rect().contains(rect));
                    QVERIFY(rect.top() > bottom);
                }
            });
        }
        // Put back before the checks below, because a failing one returns and would leave the
        // doubled font to later tests.
        QApplication::setFont(original);
        QCOMPARE(sizes.size(), std::size_t{2});
        // Twice the font size need not double the dialog exactly, so growth by more than half is
        // enough: from 200 to over 300.
        QVERIFY(sizes[1].width() > sizes[0].width() * 3 / 2);
        QVERIFY(sizes[1].height() > sizes[0].height() * 3 / 2);
    }

    void withoutAJoystickOnlyNoneIsOffered() {
        run_dialog([](QDialog& dialog) {
            for (int row = 0; row < 8; ++row) {
                // Without a stick the direction rows lose their arrows too.
                QCOMPARE(entries(combo(dialog, row)), QStringList{"None"});
                QCOMPARE(combo(dialog, row)->currentText(), QStringLiteral("None"));
            }
            press_ok(dialog, "click");
        });
        QCOMPARE(current_map(), Map(8, JOYSTICK_NONE));
    }

    void sixButtonsOpenOnTheDefaults() {
        plug(6);
        run_dialog([](QDialog& dialog) {
            // DEFAULTS read through the lists: the Select row's 8 is position 4, Button 3, and the
            // Start row's 7 is position 3, Button 2.
            const QStringList selected{"Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow",
                                       "Button 0", "Button 1",   "Button 3",   "Button 2"};
            for (int row = 0; row < 8; ++row) {
                QComboBox* box = combo(dialog, row);
                QCOMPARE(entries(box), row < 4 ? DIRECTION_ENTRIES : button_entries(6));
                QCOMPARE(box->currentText(), selected[row]);
            }
            press_ok(dialog, "click");
        });
        // Pressing OK without touching a row has to write back the same codes.
        QCOMPARE(current_map(), DEFAULTS);
    }

    void threeButtonsLeaveSelectWithoutASelection() {
        plug(3);
        // Select has no selection, position -1, and is stored as 3; Start shows None and is stored
        // as 4.
        const Map stored = {5, 6, 7, 8, 5, 6, 3, 4};
        // The second opening starts from the stored map and shows that the 3 comes back as an
        // empty selection and is saved as 3 again.
        for (int opening = 0; opening < 2; ++opening) {
            run_dialog([](QDialog& dialog) {
                QCOMPARE(entries(combo(dialog, ROW_A)).last(), QStringLiteral("Button 2"));
                QCOMPARE(combo(dialog, ROW_SELECT)->currentIndex(), -1);
                QCOMPARE(combo(dialog, ROW_SELECT)->currentText(), QString());
                QCOMPARE(combo(dialog, ROW_START)->currentText(), QStringLiteral("None"));
                press_ok(dialog, "click");
            });
            QCOMPARE(current_map(), stored);
        }
        // The 3 in the Select row is a code, not a button number, so button 3 must press nothing.
        stick_->set_button(3, true);
        QCOMPARE(input.merge_joystick(0), 0u);
    }

    void listsStopAtTheLastButtonThatCanBeRead() {
        plug(40);
        run_dialog([](QDialog& dialog) {
            // None and Button 0 to Button 31, although the stick has 40 buttons.
            QCOMPARE(entries(combo(dialog, ROW_START)), button_entries(32));
        });
    }

    void selectionFollowsTheCode_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("position");
        // The position is the code minus 4 if the list has it, otherwise -1. Direction lists end
        // at position 4, so 9 falls outside; with six buttons the lists end at 6, so 10 still fits
        // and 11 does not.
        QTest::newRow("direction none") << int(ROW_UP) << 4 << 0;
        QTest::newRow("direction right arrow") << int(ROW_UP) << 8 << 4;
        QTest::newRow("direction past the list") << int(ROW_LEFT) << 9 << -1;
        QTest::newRow("direction below the list") << int(ROW_RIGHT) << 3 << -1;
        QTest::newRow("button none") << int(ROW_B) << 4 << 0;
        QTest::newRow("button 4") << int(ROW_A) << 9 << 5;
        QTest::newRow("last button") << int(ROW_START) << 10 << 6;
        QTest::newRow("button past the list") << int(ROW_SELECT) << 11 << -1;
        // The smallest int. Subtracting 4 from it overflows, so a plain subtraction cannot be
        // relied on to give a negative position.
        QTest::newRow("negative") << int(ROW_B) << -2147483647 - 1 << -1;
        QTest::newRow("huge") << int(ROW_B) << 2147483647 << -1;
    }

    void selectionFollowsTheCode() {
        QFETCH(int, row);
        QFETCH(int, code);
        QFETCH(int, position);
        plug(6);
        // Set after plug(), which would overwrite it.
        joystick_map[row] = code;
        run_dialog([row, position](QDialog& dialog) {
            QCOMPARE(combo(dialog, row)->currentIndex(), position);
            press_ok(dialog, "click");
        });
        Map expected = DEFAULTS;
        // A code outside the list is not kept: its position is -1, so OK stores 3 in its place,
        // while the other rows keep theirs.
        expected[row] = position + 4;
        QCOMPARE(current_map(), expected);
    }

    void okStoresTheChosenPositions_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK clicked") << "click";
        QTest::newRow("Enter") << "enter";
    }

    void okStoresTheChosenPositions() {
        QFETCH(QString, how);
        plug(6);
        const int result = run_dialog([&how](QDialog& dialog) {
            combo(dialog, ROW_LEFT)->setCurrentIndex(0);
            // Right starts at position 4 and one step up makes it 3, stored as 7. The step down in
            // the A row goes from position 1 to 2, stored as 6.
            QTest::keyClick(combo(dialog, ROW_RIGHT), Qt::Key_Up);
            combo(dialog, ROW_START)->setCurrentIndex(6);
            QTest::keyClick(combo(dialog, ROW_A), Qt::Key_Down);
            press_ok(dialog, how);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Left at None is 4 and Start at position 6 is 10; the rows that were not touched keep
        // their defaults.
        QCOMPARE(current_map(), (Map{5, 6, 4, 7, 6, 6, 8, 10}));
    }

    void closingWithoutOkChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
    }

    void closingWithoutOkChangesNothing() {
        QFETCH(QString, how);
        plug(6);
        // An empty selection is set up as well, to show that closing does not rewrite it.
        joystick_map[ROW_SELECT] = 3;
        const int result = run_dialog([&how](QDialog& dialog) {
            // Changes every row, so a map written by mistake would hold 5 throughout.
            for (int row = 0; row < 8; ++row) combo(dialog, row)->setCurrentIndex(1);
            if (how == "cancel")
                QTest::mouseClick(button(dialog, 2), Qt::LeftButton);
            else
                QTest::keyClick(combo(dialog, ROW_B), Qt::Key_Escape);
            QVERIFY(!dialog.isVisible());
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(current_map(), (Map{5, 6, 7, 8, 5, 6, 3, 7}));
    }

    void downArrowInTheUpRowPressesUp() {
        plug(6);
        run_dialog([](QDialog& dialog) {
            combo(dialog, ROW_UP)->setCurrentIndex(DIRECTION_ENTRIES.indexOf("Down Arrow"));
            // Otherwise the Down row would answer to the same stick movement and press its button
            // too.
            combo(dialog, ROW_DOWN)->setCurrentIndex(0);
            press_ok(dialog, "click");
        });
        // A positive second axis is the stick pulled down, which now belongs to the Up row.
        stick_->set_axes(0, 1000);
        QCOMPARE(input.merge_joystick(0), std::uint32_t{BUTTON_UP});
    }

    void oneButtonInTwoRowsPressesBoth() {
        plug(6);
        run_dialog([](QDialog& dialog) {
            // Position 5 in the list, stored as code 9 in both rows.
            combo(dialog, ROW_A)->setCurrentIndex(button_entries(6).indexOf("Button 4"));
            combo(dialog, ROW_B)->setCurrentIndex(button_entries(6).indexOf("Button 4"));
            press_ok(dialog, "click");
        });
        stick_->set_button(4, true);
        // The rows are looked up independently, so one stick button sets both bits.
        QCOMPARE(input.merge_joystick(0), std::uint32_t{BUTTON_A | BUTTON_B});
    }
};

}  // namespace
}  // namespace tarnwick

QTEST_MAIN(tarnwick::JoystickConfigTest)
#include "joystick_config_test.moc"
