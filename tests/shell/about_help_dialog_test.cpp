// The About and Help Quickie dialogs: their texts, icons and frames.
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

#include "shell/dialogs.h"
#include "shell/dialogs/dialog_layout.h"
#include "tests/shell/dialog_driver.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Opens the About and Help Quickie dialogs and inspects their labels, icons and group frames from
// inside the running modal loop. run_modal gets one function that shows the dialog and one that
// acts on it; the helpers pick widgets by text, pixmap or position. For the key list the tests
// build the expected text themselves and wrap it again at the label's font and width, because a
// label does not report where its lines break. The application's font and window icon are shared
// between tests, so a changed one has to be put back.
QLabel* label_with(QDialog& dialog, const QString& text) {
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->text() == text) return label;
    return nullptr;
}

QList<QLabel*> icon_labels(QDialog& dialog) {
    QList<QLabel*> icons;
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!label->pixmap().isNull()) icons << label;
    return icons;
}

// Two icons in the top corners, each showing `colour` at its centre when given.
void check_icons(QDialog& dialog, QColor colour = {}) {
    const auto icons = icon_labels(dialog);
    // Returns before icons[0] and icons[1] are read if there are fewer than two.
    QCOMPARE(icons.size(), 2);
    // findChildren promises nothing about left and right, so the outer edges are taken from both
    // icons. In a dialog 320 wide, the left one must start before 40 and the right one end beyond
    // 280.
    const int left = std::min(icons[0]->x(), icons[1]->x());
    const int right = std::max(icons[0]->geometry().right(), icons[1]->geometry().right());
    QVERIFY(left < dialog.width() / 8);
    QVERIFY(right > dialog.width() * 7 / 8);
    for (auto* icon : icons) {
        QVERIFY(icon->y() < dialog.height() / 6);
        // Measured in device-independent pixels: a 64x64 pixmap with a device pixel ratio of 2
        // also counts as 32x32.
        QCOMPARE(icon->pixmap().deviceIndependentSize().toSize(), QSize(32, 32));
        if (colour.isValid()) QCOMPARE(icon->pixmap().toImage().pixelColor(16, 16), colour);
    }
}

QString key_list() {
    return QString("Arrow Keys - Direction (up down left right)") + QString(3, ' ') +
           "Z - \"B\" button" + QString(45, ' ') + "X - \"A\" button" + QString(41, ' ') +
           "TAB Key - Select" + QString(30, ' ') + "ENTER Key - Start";
}

// The first characters of the lines a word-wrapping label shows `text` in.
QStringList wrapped_line_starts(const QLabel& label) {
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList starts;
    layout.beginLayout();
    // createLine gives an invalid line once all the text is placed. Each line needs its width
    // before the next is created, since the width decides where the next one starts.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label.contentsRect().width());
        starts << label.text().mid(line.textStart(), 5);
    }
    layout.endLayout();
    return starts;
}

// Compares rectangles, not parentage. Both geometries must be relative to the same parent, so this
// works for a label that is a sibling of the group box, not its child.
bool framed_by_group(QDialog& dialog, QWidget* widget) {
    for (auto* group : dialog.findChildren<QGroupBox*>())
        if (group->geometry().contains(widget->geometry())) return true;
    return false;
}

}  // namespace

class AboutHelpDialogTest : public QObject {
    Q_OBJECT

   private slots:
    // QtTest calls this after each test function and data row, also after a failed one, so a test
    // icon does not leak into the next.
    void cleanup() { QApplication::setWindowIcon(QIcon()); }

    void about_texts() {
        QStringList texts;
        const QString details =
            "For a more details about  this version please read Tarnwick.txt which is "
            "included in the archive.";
        const auto run = run_modal(
            [] { return show_about_dialog(nullptr); },
            [&](QDialog& dialog) {
                // Icon labels have no text and are skipped. The list outlives the dialog, so it
                // can be checked after the run.
                for (auto* label : dialog.findChildren<QLabel*>())
                    if (!label->text().isEmpty()) texts << label->text();
                QLabel* credits = label_with(dialog, "Tarnwick 0.04 by the Tarnwick developers");
                QLabel* platform = label_with(dialog, "For Linux + Qt 6");
                QVERIFY(credits != nullptr && platform != nullptr);
                QVERIFY(framed_by_group(dialog, credits) && framed_by_group(dialog, platform));
                QVERIFY(label_with(dialog, details) != nullptr);
                // The check before this one leaves the lambda when the label is missing, so no
                // null pointer reaches framed_by_group.
                QVERIFY(!framed_by_group(dialog, label_with(dialog, details)));
                check_icons(dialog);
                click(dialog, 1);
            });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
        // Credits, platform, details and the build line.
        QCOMPARE(texts.size(), 4);
        // value(0) yields an empty string when nothing matches, so the checks below fail instead
        // of reading past the list.
        const QString build = texts.filter("Built ").value(0);
        // __DATE__ pads a day below ten with a second blank; simplified() folds the two into one.
        QVERIFY2(build.contains(QString::fromLatin1(__DATE__).simplified()), qPrintable(build));
        QVERIFY2(build.contains("GCC") || build.contains("Clang"), qPrintable(build));
    }

    void help_texts() {
        const QString keys = key_list();
        // Guards the expected text itself: 43 + 3 + 14 + 45 + 14 + 41 + 16 + 30 + 17 = 223
        // characters.
        QCOMPARE(keys.size(), 223);
        const auto run =
            run_modal([] { return show_help_dialog(nullptr); },
                      [&](QDialog& dialog) {
                          QLabel* heading = label_with(dialog, "Tarnwick Help Quickie");
                          QVERIFY(heading != nullptr);
                          QVERIFY(framed_by_group(dialog, heading));
                          QVERIFY(heading->alignment() & Qt::AlignHCenter);
                          QVERIFY(label_with(dialog, "Alt+Enter - Toggle Fullscreen") != nullptr);
                          QLabel* list = label_with(dialog, keys);
                          QVERIFY(list != nullptr);
                          QVERIFY(list->wordWrap());
                          // Rich text would fold the runs of blanks that push each entry onto a
                          // new line.
                          QCOMPARE(list->textFormat(), Qt::PlainText);
                          // 138 units wide, or as wide as a font's longest entry needs.
                          const DialogBaseUnits base = dialog_base_units(dialog.font());
                          // Horizontal units are quarters of the base width, vertical ones eighths
                          // of the base height. With a base of 8 by 16 the list is at least 275
                          // wide and 79 to 81 high.
                          QVERIFY(list->width() >= 138 * base.horizontal / 4 - 1);
                          QVERIFY(std::abs(list->height() - 40 * base.vertical / 8) <= 1);
                          check_icons(dialog);
                          // Sent to the dialog itself, which answers Return by clicking its
                          // default button.
                          QTest::keyClick(&dialog, Qt::Key_Return);
                      });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
    }

    // The runs of blanks start each entry on a line of its own, in any font;
    // where the entries need more room the dialog widens around them.
    void help_key_list_gives_each_entry_a_line_data() {
        QTest::addColumn<QFont>("font");
        QTest::newRow("desktop") << QApplication::font();
        QTest::newRow("sans 8") << QFont("DejaVu Sans", 8);
        QTest::newRow("sans 12") << QFont("DejaVu Sans", 12);
        QTest::newRow("serif 9") << QFont("DejaVu Serif", 9);
        QTest::newRow("mono 9") << QFont("DejaVu Sans Mono", 9);
        QTest::newRow("narrow 9") << QFont("Nimbus Sans Narrow", 9);
    }
    void help_key_list_gives_each_entry_a_line() {
        QFETCH(QFont, font);
        const QFont desktop = QApplication::font();
        // Set before the dialog is built, because its size and the list's wrapping depend on the
        // font.
        QApplication::setFont(font);
        const QStringList expected = {"Arrow", "Z - \"", "X - \"", "TAB K", "ENTER"};
        run_modal([] { return show_help_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      QLabel* list = label_with(dialog, key_list());
                      QVERIFY(list != nullptr);
                      // Compares the number of lines too: an entry that spilled over would add a
                      // sixth start.
                      QCOMPARE(wrapped_line_starts(*list), expected);
                      QVERIFY(dialog.rect().contains(list->geometry()));
                      const auto icons = icon_labels(dialog);
                      QCOMPARE(icons.size(), 2);
                      for (auto* icon : icons) {
                          QVERIFY(dialog.rect().contains(icon->geometry()));
                          QVERIFY(!icon->geometry().intersects(list->geometry()));
                      }
                      auto* ok = control<QPushButton>(dialog, 1);
                      // OK has to stay centred when the dialog widens; the tolerance absorbs the
                      // rounding of halved widths.
                      QVERIFY(std::abs(ok->geometry().center().x() - dialog.width() / 2) <= 2);
                      dialog.reject();
                  });
        // Reached after a failed check as well, since a check inside the lambda returns from the
        // lambda alone.
        QApplication::setFont(desktop);
    }

    void icons_are_the_program_icon() {
        // One solid colour, so the centre pixel that check_icons samples is known.
        QPixmap red(32, 32);
        red.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(red));
        run_modal([] { return show_about_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      check_icons(dialog, Qt::red);
                      dialog.reject();
                  });
        run_modal([] { return show_help_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      check_icons(dialog, Qt::red);
                      dialog.reject();
                  });
    }
};

QTEST_MAIN(AboutHelpDialogTest)
#include "about_help_dialog_test.moc"
