// The Options dialog over a settings file in a folder of its own.
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "shell/dialogs.h"
#include "tests/shell/dialog_driver.h"

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// Drives the Options dialog as a user would and checks both what its edits show and the exact
// bytes it leaves in Tarnwick.ini. A test may write the file with put_settings, then open the
// dialog through run_modal, whose callback reads or changes the controls and closes it. What the
// callback collected and what settings_text reads back are compared once the dialog is gone. The
// file name is relative, so tests and dialog meet on the same file only because init makes the
// temporary folder the current directory.
QByteArray settings_text() {
    // Binary mode keeps line ends as they are on disk, so the comparisons are byte for byte. A
    // missing file gives empty text, the same as an empty one.
    std::ifstream in("Tarnwick.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return QByteArray::fromStdString(text.str());
}

// Opening for output drops the earlier content, and the temporary stream closes at the end of the
// statement, so the text is on disk before a dialog opens.
void put_settings(const char* text) { std::ofstream("Tarnwick.ini", std::ios::binary) << text; }

QString text_of(QWidget& dialog, int id) { return control<QLineEdit>(dialog, id)->text(); }

}  // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // The directory to return to, so the process no longer stands in folder_ when that is removed
    // with the test object.
    QString saved_directory_;

   private slots:
    // Runs before each test and each data row. They share one folder_, so the remove is what gives
    // each a start without a settings file; its result is ignored because there may be nothing to
    // remove.
    void init() {
        saved_directory_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder_.path()));
        QFile::remove("Tarnwick.ini");
    }
    void cleanup() { QDir::setCurrent(saved_directory_); }

    void without_file_shows_default_and_ok_creates_it() {
        QStringList shown;
        const auto run = run_modal([] { return show_options_dialog(nullptr); },
                                   [&](QDialog& dialog) {
                                       // Rom, screen shot and save state edits, in that order;
                                       // labels_stand_above_their_edits ties each id to its
                                       // caption.
                                       for (int id : {1041, 1046, 1047})
                                           shown << text_of(dialog, id);
                                       click(dialog, 1042);
                                   });
        QVERIFY(run.reached && run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Accepted));
        QCOMPARE(shown, QStringList({"C:\\", "C:\\", "C:\\"}));
        // The file lists StateDir before ScreenShotDir, unlike the order in which the ids are read
        // above.
        QCOMPARE(settings_text(),
                 QByteArray("[Tarnwick]\nRomDir=C:\\\nStateDir=C:\\\nScreenShotDir=C:\\\n"));
    }

    void shows_stored_values_in_their_edits() {
        // Section and key names match in any letter case and any order, and the spaces after
        // /shots are dropped. An empty StateDir counts as set, so its edit stays empty instead of
        // showing C:\.
        put_settings("[tarnwick]\nscreenshotdir=/shots  \nROMDIR=/roms\nStateDir=\n");
        QStringList shown;
        run_modal([] { return show_options_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      for (int id : {1041, 1046, 1047}) shown << text_of(dialog, id);
                      dialog.reject();
                  });
        QCOMPARE(shown, QStringList({"/roms", "/shots", ""}));
    }

    void enter_writes_what_was_typed_keeping_other_lines() {
        // Only RomDir exists here. It must be replaced where it stands, while the two absent keys
        // go in at the end of their own section, before [Other].
        put_settings("; mine\n[Tarnwick]\nRomDir=/old\n[Other]\nx=1\n");
        const auto run =
            run_modal([] { return show_options_dialog(nullptr); },
                      [&](QDialog& dialog) {
                          type_into(dialog, 1041, "/home/me/roms");
                          type_into(dialog, 1046, "/home/me/shots");
                          type_into(dialog, 1047, "/home/me/states");
                          // Return inside an edit, not a click on OK, must accept the dialog and
                          // save.
                          QTest::keyClick(control<QLineEdit>(dialog, 1047), Qt::Key_Return);
                      });
        QVERIFY(run.closed_by_action);
        QCOMPARE(settings_text(),
                 QByteArray("; mine\n[Tarnwick]\nRomDir=/home/me/roms\nStateDir=/home/me/states\n"
                            "ScreenShotDir=/home/me/shots\n[Other]\nx=1\n"));
    }

    void cancel_and_escape_write_nothing_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    void cancel_and_escape_write_nothing() {
        QFETCH(bool, escape);
        put_settings("[Tarnwick]\nRomDir=/old\n");
        const auto run = run_modal([] { return show_options_dialog(nullptr); },
                                   [&](QDialog& dialog) {
                                       // Both edits change first, so an untouched file proves the
                                       // typing was discarded and not just that there was nothing
                                       // to save.
                                       type_into(dialog, 1041, "/changed");
                                       type_into(dialog, 1047, "/changed");
                                       if (escape)
                                           QTest::keyClick(&dialog, Qt::Key_Escape);
                                       else
                                           click(dialog, 1043);
                                   });
        QVERIFY(run.closed_by_action);
        QCOMPARE(run.result, int(QDialog::Rejected));
        QCOMPARE(settings_text(), QByteArray("[Tarnwick]\nRomDir=/old\n"));
    }

    void labels_stand_above_their_edits() {
        run_modal([] { return show_options_dialog(nullptr); },
                  [&](QDialog& dialog) {
                      const auto labels = dialog.findChildren<QLabel*>();
                      const std::pair<const char*, int> pairs[] = {{"Rom Directory:", 1041},
                                                                   {"Screen Shot Directory:", 1046},
                                                                   {"Save State Directory:", 1047}};
                      for (const auto& pair : pairs) {
                          const char* text = pair.first;
                          const int id = pair.second;
                          const auto found =
                              std::find_if(labels.begin(), labels.end(),
                                           [&](QLabel* label) { return label->text() == text; });
                          QVERIFY2(found != labels.end(), text);
                          const QWidget* edit = control<QLineEdit>(dialog, id);
                          const QRect label = (*found)->geometry();
                          // QRect::bottom() is top + height - 1, so an edit directly below its
                          // label passes: a label 20 high at 0 has bottom 19, and the edit may
                          // start from 20 up to 58.
                          QVERIFY(label.bottom() < edit->geometry().top());
                          QVERIFY(edit->geometry().top() - label.bottom() < 2 * label.height());
                      }
                      QCOMPARE(control<QPushButton>(dialog, 1042)->text(), QString("&OK"));
                      QCOMPARE(control<QPushButton>(dialog, 1043)->text(), QString("&Cancel"));
                      dialog.reject();
                  });
    }
};

QTEST_MAIN(OptionsDialogTest)
#include "options_dialog_test.moc"
