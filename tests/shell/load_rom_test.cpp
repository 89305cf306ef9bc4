// Load ROM through the real file dialog: where it opens, what its filter
// lists, cancelling, choosing, and a loader message answered through the
// window channel.
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include "resources/menu.h"
#include "shell/settings.h"
#include "tests/shell/shell_fixture.h"

namespace tarnwick::shell_test {

namespace {

// Plays the user against the Load ROM dialog: a ModalAnswerer callback inspects the open dialog
// and then cancels it or fills it in, while the test itself sits in trigger(). The answerer
// therefore has to exist before the command is triggered, and what it recorded can be read as soon
// as trigger() returns. Window title, rom_path(), run_flag and pause_flag then show what the
// choice led to. The current directory and the flags belong to the whole process, so they are set
// up and put back around each case.
const QString DEMO_TITLE = QStringLiteral("Tarnwick 0.04 - tarnwick-demo.nes");

// The names the dialog's file list shows now.
QStringList listed_names(QFileDialog* dialog) {
    // Returns an empty list while the view or its model cannot be found, so a caller can simply
    // ask again.
    QStringList names;
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    if (view == nullptr || view->model() == nullptr) return names;
    // Rows are counted below the view's root index, which is the folder on show; the model's own
    // top level is not that folder.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names << view->model()->index(row, 0, root).data().toString();
    // The sort is case-sensitive, so capitals come first: GAME.NES, README, notes.txt, other.nes.
    // Expected lists must be written in that order.
    names.sort();
    return names;
}

// What the dialog looked like when it appeared.
struct DialogSeen {
    int count = 0;
    QString directory;
    QStringList filters;  // as the dialog shows them
    QString selected_filter;
    bool qt_dialog = false;
    // pause_flag as it stood while the dialog was open, not after it closed.
    std::uint32_t pause = 0;
};

// Answers the file dialog: `file` empty cancels, otherwise chooses it.
class FileDialogAnswer {
   public:
    // The callback keeps a pointer to this object, so the object must stay where it was built for
    // as long as a dialog may appear.
    explicit FileDialogAnswer(const QString& file)
        : answerer_([this, file](QWidget* modal) {
              auto* dialog = qobject_cast<QFileDialog*>(modal);
              // False means not answered, which leaves any other modal window, such as a message
              // box, to another answerer.
              if (dialog == nullptr) return false;
              ++seen_.count;
              // The canonical path has symbolic links resolved, like here_, so the two can be
              // compared as strings.
              seen_.directory = QDir(dialog->directory()).canonicalPath();
              if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                  for (int i = 0; i < types->count(); ++i) seen_.filters << types->itemText(i);
                  seen_.selected_filter = types->currentText();
              }
              seen_.qt_dialog = dialog->testOption(QFileDialog::DontUseNativeDialog);
              // Has to be read before the dialog is closed below, because closing it resumes the
              // emulation.
              seen_.pause = pause_flag.load();
              if (file.isEmpty()) {
                  dialog->reject();
              } else {
                  // As a user types it: selectFile leaves a focused name box alone.
                  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                  if (name == nullptr) return false;
                  name->setText(file);
                  // accept() is protected in QFileDialog but public in QDialog. The call is
                  // virtual, so the file dialog's own version still runs.
                  static_cast<QDialog*>(dialog)->accept();
              }
              return true;
          }) {}
    const DialogSeen& seen() const { return seen_; }

   private:
    // Declared before answerer_, so it is built before the callback can write to it and destroyed
    // after the answerer is gone.
    DialogSeen seen_;
    ModalAnswerer answerer_;
};

}  // namespace

class LoadRomTest : public QObject {
    Q_OBJECT
   private slots:
    void initTestCase() {
        // Each case closes its window; without this, closing the last one would ask the
        // application to quit between cases.
        QApplication::setQuitOnLastWindowClosed(false);
        frame_end_observer = count_frame;
        start_directory_ = QDir::currentPath();
    }
    // Each case runs in a fresh folder of its own: the settings file and the
    // cartridges live there.
    void init() {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        // The settings file is named relative to the current directory, so moving here keeps one
        // case's settings from reaching the next.
        QVERIFY(QDir::setCurrent(folder_->path()));
        here_ = QDir(folder_->path()).canonicalPath();
        // Both cartridges are copies of the same image, so only title and path can tell which one
        // was loaded. The upper-case extension is there for the filter case.
        QVERIFY(QFile::copy(demo_rom(), here_ + QStringLiteral("/GAME.NES")));
        QVERIFY(QFile::copy(demo_rom(), here_ + QStringLiteral("/other.nes")));
        write_file(QStringLiteral("README"), "no extension");
        // Plain text in place of the iNES mark at the start, which is what makes the loader
        // complain.
        write_file(QStringLiteral("notes.txt"),
                   "not a cartridge image, but long enough to read a header from");
    }
    void cleanup() {
        // The window goes first, while its cartridge and folder still exist. The process then
        // steps out of the folder before the folder is deleted.
        frame_.reset();
        pause_flag = 0;
        QDir::setCurrent(start_directory_);
        folder_.reset();
    }

    void cancellingResumesTheRunningCartridge() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        // Pausing first separates flag and title: cancelling clears pause_flag, yet the title
        // still ends in " - Paused".
        trigger(*frame_, ID_NES_PAUSE);
        FileDialogAnswer answer({});
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(answer.seen().count, 1);
        QCOMPARE(answer.seen().pause, 1u);
        QCOMPARE(pause_flag.load(), 0u);
        QCOMPARE(run_flag.load(), 1u);
        QCOMPARE(frame_->windowTitle(), DEMO_TITLE + QStringLiteral(" - Paused"));
        QVERIFY(frames_advance());
        QCOMPARE(QDir::currentPath(), folder_->path());
    }

    void theDialogOffersTheTwoFilters() {
        frame_ = open_frame();
        QVERIFY(frame_);
        FileDialogAnswer answer({});
        trigger(*frame_, ID_NES_LOAD_ROM);
        // The leading space belongs to the expected filter text.
        QCOMPARE(answer.seen().filters, QStringList({QStringLiteral(" NES ROM Image (*.nes)"),
                                                     QStringLiteral("All Files (*.*)")}));
        QCOMPARE(answer.seen().selected_filter, QStringLiteral(" NES ROM Image (*.nes)"));
        QVERIFY(answer.seen().qt_dialog);
    }

    void choosingAFileStartsIt() {
        frame_ = open_frame();
        QVERIFY(frame_);
        FileDialogAnswer answer(here_ + QStringLiteral("/GAME.NES"));
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(answer.seen().count, 1);
        // The title carries only the file name, while rom_path() keeps the full path.
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Tarnwick 0.04 - GAME.NES"));
        QCOMPARE(QString::fromStdString(frame_->emulation_thread().rom_path()),
                 here_ + QStringLiteral("/GAME.NES"));
        QCOMPARE(run_flag.load(), 1u);
        QCOMPARE(pause_flag.load(), 0u);
        QVERIFY(frames_advance());
    }

    void loadingWhileRunningReplacesTheCartridge() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        // Proves that the first cartridge is really running before it is replaced.
        QVERIFY(frames_advance());
        FileDialogAnswer answer(here_ + QStringLiteral("/other.nes"));
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Tarnwick 0.04 - other.nes"));
        QCOMPARE(QString::fromStdString(frame_->emulation_thread().rom_path()),
                 here_ + QStringLiteral("/other.nes"));
        QVERIFY(frames_advance());
    }

    // The filter is " NES ROM Image (*.nes)" and must still list GAME.NES;
    // "All Files (*.*)" lists names without a dot as well.
    void theFilterMatchesNesInAnyCase() {
        frame_ = open_frame();
        QVERIFY(frame_);
        QStringList nes_listed, all_listed;
        int ticks = 0;
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) return false;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            // An empty nes_listed marks the first stage, reading under the NES filter. Once it is
            // filled, later calls read the list for all files.
            if (nes_listed.isEmpty()) {
                nes_listed = listed_names(dialog);
                // The file model fills in the background, so a short list is dropped and read
                // again. With only GAME.NES listed it is cleared; with two names it is kept and no
                // tick is counted.
                if (nes_listed.size() < 2 && ++ticks < 300) nes_listed.clear();
                if (!nes_listed.isEmpty() && types != nullptr) {
                    types->setCurrentIndex(1);
                    // setCurrentIndex() alone does not send activated(), the signal of a user's
                    // choice, and the dialog changes its filter on that signal.
                    emit types->activated(1);
                }
                return false;
            }
            all_listed = listed_names(dialog);
            if (all_listed.size() < 5 && ++ticks < 300) return false;
            dialog->reject();
            return true;
        });
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(nes_listed,
                 QStringList({QStringLiteral("GAME.NES"), QStringLiteral("other.nes")}));
        QCOMPARE(all_listed,
                 QStringList({QStringLiteral("GAME.NES"), QStringLiteral("README"),
                              QStringLiteral("notes.txt"), QStringLiteral("other.nes")}));
    }

    void theDialogOpensInTheRomDirectory_data() {
        QTest::addColumn<QString>("rom_dir");   // empty: no settings file
        QTest::addColumn<QString>("expected");  // relative to the case's folder
        QTest::newRow("no settings file: C:\\ does not exist") << QString() << QString();
        QTest::newRow("an existing folder") << QStringLiteral("roms") << QStringLiteral("roms");
        QTest::newRow("a folder that does not exist") << QStringLiteral("missing") << QString();
    }
    void theDialogOpensInTheRomDirectory() {
        QFETCH(QString, rom_dir);
        QFETCH(QString, expected);
        // Made for every row, so that only the setting differs between them; "missing" is never
        // created.
        QVERIFY(QDir(here_).mkdir(QStringLiteral("roms")));
        if (!rom_dir.isEmpty()) {
            const QString absolute = here_ + QStringLiteral("/") + rom_dir;
            // Written before the window opens, so the setting is in place whenever the shell reads
            // it.
            if (!write_setting("Tarnwick", "RomDir", absolute.toStdString(), "./Tarnwick.ini"))
                QSKIP("the settings file cannot be written yet");
        }
        frame_ = open_frame();
        QVERIFY(frame_);
        FileDialogAnswer answer({});
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(answer.seen().count, 1);
        // An empty expected value stands for the case's own folder; "roms" becomes here_ +
        // "/roms".
        QCOMPARE(answer.seen().directory,
                 expected.isEmpty() ? here_ : here_ + QStringLiteral("/") + expected);
        QCOMPARE(QDir::currentPath(), folder_->path());
    }

    // The loader runs on the emulation thread; its box reaches the window
    // through the channel and the answer goes back the same way.
    void aLoaderMessageIsAnsweredThroughTheChannel() {
        frame_ = open_frame();
        QVERIFY(frame_);
        QStringList captions, texts;
        // Two answerers are alive at once, and each turns down the other's kind of window, so
        // their order does not matter.
        ModalAnswerer boxes([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return false;
            captions << box->windowTitle();
            texts << box->text();
            return click_box_button(modal, QMessageBox::Ok);
        });
        FileDialogAnswer answer(here_ + QStringLiteral("/notes.txt"));
        trigger(*frame_, ID_NES_LOAD_ROM);
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Tarnwick 0.04 - notes.txt"));
        // The title is set by the time trigger() returns, but the box comes from another thread
        // and has to be waited for. Caption and text are stored in the same call, so one being
        // there means both are.
        QVERIFY(wait_until([&] { return !captions.isEmpty(); }));
        QCOMPARE(captions.front(), QStringLiteral("ROM Error!"));
        QCOMPARE(texts.front(),
                 here_ + QStringLiteral("/notes.txt is not iNES format.  Tarnwick currently "
                                        "supports iNES format only.  Tarnwick will attempt to "
                                        "run the ROM anyway."));
    }

   private:
    void write_file(const QString& name, const char* text) {
        QFile file(here_ + QStringLiteral("/") + name);
        // A failed QVERIFY leaves only this helper; the caller carries on, with the failure
        // recorded.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString here_;
    QString start_directory_;
};

}  // namespace tarnwick::shell_test

// The generated .moc source is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(tarnwick::shell_test::LoadRomTest)
#include "load_rom_test.moc"
