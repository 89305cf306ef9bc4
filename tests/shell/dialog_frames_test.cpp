// What every dialog shares: caption, default button, tab order, a fixed size
// in dialog units of the desktop's font, controls inside it, Escape = Cancel.
#include <QAbstractButton>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QWindow>

#include "core/cpu/cpu.h"
#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "tests/shell/dialog_driver.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Runs one and the same test over a table of dialogs, each row giving the expected caption,
// default button, tab order and size. frame_data passes the row's index, and frame opens that
// dialog through run_modal, compares it with the row and closes it with Escape. Sizes are kept in
// dialog units and turned into pixels with the base units of the dialog's own font, so the table
// does not depend on the desktop's font.
struct DialogFacts {
    const char* name;
    int (*show)();
    const char* caption;
    int default_button;
    std::vector<int> tab_order;
    QSize units;
    // The key list of Help Quickie takes the width its longest entry needs.
    bool may_widen = false;
};

// Calls access at once on main_cpu and reports success, so the Debugger dialog gets its registers
// without an emulation thread.
int no_run(const std::function<void(Cpu6502&)>& access) {
    access(main_cpu);
    return true;
}

// The lambdas capture nothing, because show is a plain function pointer. Tab orders are listed as
// visited, which is not always by rising id.
const DialogFacts DIALOGS[] = {
    {"Options",
     [] { return show_options_dialog(nullptr); },
     "",
     1042,
     {1041, 1046, 1047, 1042, 1043},
     {190, 210}},
    {"Video Configuration",
     [] { return show_video_config_dialog(nullptr); },
     "Video Configuration",
     1,
     {1027, 1032, 1033, 1025, 1039, 1, 2},
     {187, 175}},
    {"ROM Info",
     [] { return show_rom_info_dialog(nullptr); },
     "ROM Info",
     1,
     {1038, 1033, 1034, 1035, 1036, 1},
     {87, 119}},
    {"Debugger",
     [] { return show_debugger_dialog(nullptr, no_run); },
     "Tarnwick Debuger",
     1052,
     {1047, 1048, 1049, 1050, 1051, 1053, 1054, 1055, 1056, 1052, 2},
     {266, 183}},
    {"About", [] { return show_about_dialog(nullptr); }, "About This Version", 1, {1}, {188, 97}},
    {"Help Quickie",
     [] { return show_help_dialog(nullptr); },
     "Tarnwick Help Quickie",
     1,
     {1},
     {152, 118},
     true},
};

// The ids of the controls that Tab visits, in its order, from the first one.
std::vector<int> tab_order_of(QDialog& dialog) {
    std::vector<int> ids;
    QWidget* widget = &dialog;
    // The focus chain is a ring, and the walk normally ends on coming back to the dialog. The
    // guard ends it after 100 steps if that does not happen.
    for (int guard = 0; guard < 100; ++guard) {
        widget = widget->nextInFocusChain();
        if (widget == &dialog) break;
        const QString name = widget->objectName();
        // Inner parts of a compound widget are in the chain too, but their parent is not the
        // dialog. The prefix is eight characters long, so "control_1042" gives 1042.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->parentWidget() == &dialog &&
            name.startsWith("control_"))
            ids.push_back(name.mid(8).toInt());
    }
    return ids;
}

}  // namespace

class DialogFramesTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

   private slots:
    // Relative paths used by the dialogs then lead into an empty temporary folder, which
    // QTemporaryDir removes at the end.
    void initTestCase() { QVERIFY(QDir::setCurrent(folder_.path())); }

    void frame_data() {
        QTest::addColumn<int>("which");
        for (std::size_t i = 0; i < std::size(DIALOGS); ++i)
            QTest::newRow(DIALOGS[i].name) << int(i);
    }
    void frame() {
        QFETCH(int, which);
        const DialogFacts& facts = DIALOGS[which];
        const auto run = run_modal(facts.show, [&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QString(facts.caption));
            // What the window manager is given to show: never the program's
            // name in place of an empty caption.
            QVERIFY(dialog.windowHandle() != nullptr);
            const QString shown = dialog.windowHandle()->title();
            // For the empty caption of Options, a title of blanks passes both checks: trimmed it
            // equals the caption, yet it is not empty.
            QCOMPARE(shown.trimmed(), QString(facts.caption));
            QVERIFY(!shown.isEmpty());
            QVERIFY(dialog.isModal());
            QCOMPARE(dialog.font(), QApplication::font());

            QStringList defaults;
            for (auto* button : dialog.findChildren<QPushButton*>())
                if (button->isDefault()) defaults << button->objectName();
            // Comparing the whole list also catches a second default button.
            QCOMPARE(defaults, QStringList{QString("control_%1").arg(facts.default_button)});
            QCOMPARE(tab_order_of(dialog), facts.tab_order);

            const DialogBaseUnits base = dialog_base_units(dialog.font());
            // Adding half the divisor rounds to the nearest pixel. With a base of 7 by 15, 190 by
            // 210 units give 1332 / 4 = 333 and 3154 / 8 = 394.
            const QSize expected((facts.units.width() * base.horizontal + 2) / 4,
                                 (facts.units.height() * base.vertical + 4) / 8);
            if (facts.may_widen) {
                QCOMPARE(dialog.height(), expected.height());
                QVERIFY(dialog.width() >= expected.width());
            } else {
                QCOMPARE(dialog.size(), expected);
            }
            // Equal minimum, maximum and current sizes are what makes the dialog fixed.
            QCOMPARE(dialog.minimumSize(), dialog.size());
            QCOMPARE(dialog.maximumSize(), dialog.size());
            QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
            QVERIFY(!(dialog.windowFlags() & Qt::WindowMaximizeButtonHint));

            // Every control inside the dialog, and none on top of another.
            QList<QWidget*> controls;
            // Direct children only, as their geometry is relative to the dialog; that of deeper
            // widgets is not.
            for (auto* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                QVERIFY2(dialog.rect().contains(child->geometry()),
                         qPrintable(child->objectName()));
                // Group boxes surround other controls and would count as overlapping them.
                if (!qobject_cast<QGroupBox*>(child)) controls << child;
            }
            for (auto* one : controls)
                for (auto* other : controls)
                    QVERIFY2(one == other || !one->geometry().intersects(other->geometry()),
                             qPrintable(one->objectName() + " over " + other->objectName()));

            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(run.reached);
        QVERIFY(run.closed_by_action);
        // A failed check above leaves the lambda before Escape is sent; run_modal then closes the
        // dialog with -9, so this does not pass by accident.
        QCOMPARE(run.result, int(QDialog::Rejected));
    }
};

QTEST_MAIN(DialogFramesTest)
#include "dialog_frames_test.moc"
