// Random sequences of commands against the main window on the offscreen
// platform: loads (good and bad files, cancelled), Free ROM, Pause, Reset,
// Full Screen, every dialog, the web page box and Exit, with modal widgets
// answered at random from a timer. Bounded in iterations and time; a
// watchdog fails the run when the window thread stops making progress.
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <chrono>
#include <random>

#include "platform/open_url.h"
#include "resources/menu.h"
#include "tests/shell/shell_fixture.h"

namespace tarnwick::shell_test {

namespace {

constexpr int MAX_ITERATIONS = 400;
constexpr auto TIME_BUDGET = std::chrono::seconds(4);
// Far beyond any step's length, even under a sanitizer.
constexpr std::chrono::seconds STALL_LIMIT{60};

bool ignore_opening(const std::string&) { return true; }

enum class Step { load, free_rom, pause, reset, full_screen, dialog, web_page, exit, close, wait };

struct StepChoice {
    Step step;
    int weight;
    const char* name;
};

constexpr StepChoice step_choices[] = {
    {Step::load, 6, "Load ROM"},
    {Step::free_rom, 3, "Free ROM"},
    {Step::pause, 5, "Pause"},
    {Step::reset, 4, "Reset"},
    {Step::full_screen, 4, "Full Screen"},
    {Step::dialog, 6, "dialog"},
    {Step::web_page, 2, "web page"},
    {Step::exit, 1, "Exit"},
    {Step::close, 1, "close"},
    {Step::wait, 3, "wait"},
};

constexpr int dialog_commands[] = {ID_CONFIG_VIDEO,     ID_CONFIG_JOYSTICK, ID_CONFIG_OPTIONS,
                                   ID_GOODIES_ROM_INFO, ID_DEBUG_WINDOW,    ID_HELP_QUICKIE,
                                   ID_APP_ABOUT};

}  // namespace

class StressTest : public QObject {
    Q_OBJECT
   private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        frame_end_observer = count_frame;
        QVERIFY(folder_.isValid());
        good_rom_ = folder_.path() + QStringLiteral("/good.nes");
        bad_rom_ = folder_.path() + QStringLiteral("/bad.nes");
        QVERIFY(QFile::copy(demo_rom(), good_rom_));
        QFile bad(bad_rom_);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("this is no cartridge image at all, only text");
    }

    void randomCommandsNeverDeadlock() {
        // TARNWICK_STRESS_SEED repeats a run that failed.
        const QByteArray fixed = qgetenv("TARNWICK_STRESS_SEED");
        const unsigned seed = fixed.isEmpty() ? std::random_device{}() : fixed.toUInt();
        qInfo("stress seed %u (TARNWICK_STRESS_SEED repeats it)", seed);
        random_.seed(seed);
        Watchdog watchdog(STALL_LIMIT);
        ModalAnswerer answerer([this](QWidget* modal) { return answer_modal(modal); });
        open_new_frame();
        const auto started = std::chrono::steady_clock::now();
        int iterations = 0;
        while (iterations < MAX_ITERATIONS &&
               std::chrono::steady_clock::now() - started < TIME_BUDGET) {
            const StepChoice& choice = pick_step();
            watchdog.progress(choice.name);
            run_step(choice.step);
            QVERIFY2(check_invariants(), choice.name);
            ++iterations;
        }
        watchdog.progress("teardown");
        frame_.reset();
        QVERIFY(!window_channel_attached());
        QCOMPARE(run_flag.load(), 0u);
        qInfo("stress: %d steps, %d modal widgets answered", iterations, answerer.answered());
        QCOMPARE(modals_left_open_, 0);
    }

   private:
    const StepChoice& pick_step() {
        int total = 0;
        for (const StepChoice& choice : step_choices) total += choice.weight;
        int roll = std::uniform_int_distribution<int>(0, total - 1)(random_);
        for (const StepChoice& choice : step_choices) {
            if (roll < choice.weight) return choice;
            roll -= choice.weight;
        }
        return step_choices[0];
    }

    int roll(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

    void open_new_frame() {
        frame_.reset();
        const int start = roll(3);
        frame_ = open_frame(start == 0 ? good_rom_ : start == 1 ? bad_rom_ : QString());
        set_url_opener(ignore_opening);
    }

    void run_step(Step step) {
        if (!frame_ || frame_->torn_down()) open_new_frame();
        if (!frame_) return;
        switch (step) {
            case Step::load: trigger(*frame_, ID_NES_LOAD_ROM); break;
            case Step::free_rom: trigger(*frame_, ID_NES_FREE_ROM); break;
            case Step::pause: trigger(*frame_, ID_NES_PAUSE); break;
            case Step::reset: trigger(*frame_, ID_NES_RESET); break;
            case Step::full_screen: trigger(*frame_, ID_NES_FULL_SCREEN); break;
            case Step::dialog:
                trigger(*frame_, dialog_commands[roll(std::size(dialog_commands))]);
                break;
            case Step::web_page: trigger(*frame_, ID_HELP_WEB_PAGE); break;
            case Step::exit: trigger(*frame_, ID_APP_EXIT); break;
            case Step::close: frame_->close(); break;
            case Step::wait: break;
        }
        QTest::qWait(roll(30));
    }

    // A file dialog chooses the good file, the bad one or nothing; a message
    // box gets a random button; any other dialog is rejected.
    bool answer_modal(QWidget* modal) {
        // Now and then the window closes under the modal widget, as a quit
        // key's request served in the modal loop would close it.
        if (roll(12) == 0 && frame_ && !frame_->torn_down()) {
            frame_->close();
            if (modal->isVisible()) ++modals_left_open_;
            return true;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            const int choice = roll(3);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (choice == 2 || name == nullptr) {
                dialog->reject();
                return true;
            }
            name->setText(choice == 0 ? good_rom_ : bad_rom_);
            static_cast<QDialog*>(dialog)->accept();
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* cancel = box->button(QMessageBox::Cancel);
            (cancel != nullptr && roll(2) == 0 ? cancel : box->button(QMessageBox::Ok))->click();
            return true;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
            return true;
        }
        modal->close();
        return true;
    }

    // What must hold between two commands.
    bool check_invariants() const {
        if (!frame_) return false;
        if (frame_->torn_down())
            return !frame_->emulation_thread().running() && !window_channel_attached();
        const bool titled = frame_->windowTitle().startsWith(QStringLiteral("Tarnwick 0.04 - "));
        return titled && window_channel_attached();
    }

    QTemporaryDir folder_;
    QString good_rom_, bad_rom_;
    std::mt19937 random_;
    std::unique_ptr<CMainFrame> frame_;
    int modals_left_open_ = 0;
};

}  // namespace tarnwick::shell_test

QTEST_MAIN(tarnwick::shell_test::StressTest)
#include "stress_test.moc"
