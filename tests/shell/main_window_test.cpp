// The main window: its menu, size and titles, and the commands that need no
// file dialog, driven through the real menu actions.
#include <QAction>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <algorithm>

#include "core/bus/bus.h"
#include "host/display/display.h"
#include "host/display/qt/screen_view.h"
#include "host/input/input.h"
#include "resources/menu.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/ines_image.h"

namespace tarnwick::shell_test {

namespace {

// Opens a real main window for each case, fires its menu actions by command number and compares
// the title with the flags and display objects shared by the whole process. Commands act on the
// window's thread while the cartridge runs on the emulation thread, so some results are checked at
// once and others through wait_until() or frames_advance(). Where a modal window is expected, a
// ModalAnswerer is set up before the step that opens it. Each window must be gone before the next
// one opens, since both would use the same globals.
const QString NO_CARTRIDGE_TITLE = QStringLiteral("Tarnwick 0.04 - Linux");
const QString DEMO_TITLE = QStringLiteral("Tarnwick 0.04 - tarnwick-demo.nes");
const QString PAUSED_DEMO_TITLE = DEMO_TITLE + QStringLiteral(" - Paused");

// The menu bar as a user sees it: "-" for a separator, then "text=command".
struct ExpectedPopup {
    // One popup of the menu bar, with its entries in the order they must appear.
    const char* title;
    std::vector<std::pair<int, const char*>> items;  // command 0: separator
};

// The command numbers are written out rather than taken from the ID_ constants, so a changed
// constant shows up as a failure. The order counts, because entries are compared by position.
const std::vector<ExpectedPopup> expected_menu = {
    {"&NES",
     {{32779, "&Load ROM"},
      {32802, "&Free ROM"},
      {0, ""},
      {32813, "F&ull Screen"},
      {0, ""},
      {32816, "&Pause"},
      {32817, "&Reset"},
      {0, ""},
      {32771, "E&xit"}}},
    {"&Configuration", {{32814, "&Video"}, {32823, "&Joystick Config"}, {32820, "&Options"}}},
    {"&Debug", {{32822, "&Debug Window"}}},
    {"&Goodies", {{32818, "&ROM Info"}}},
    {"&Help",
     {{32782, "&Help"}, {0, ""}, {32800, "Tarnwick on the &Web"}, {0, ""}, {32783, "&About..."}}},
};

// INC $0302; then spin: $0302 counts the resets the program has seen.
QString reset_counting_rom() {
    std::vector<std::uint8_t> image = test::make_image({.reset_vector = 0x8000});
    const std::uint8_t program[] = {0xEE, 0x02, 0x03, 0x4C, 0x03, 0x80};
    // The 16 bytes skipped are the iNES header, so the program starts at the reset vector's $8000.
    // INC takes $8000 to $8002, and the jump at $8003 has its own address as its target, so each
    // reset counts exactly once.
    std::copy(std::begin(program), std::end(program), image.begin() + 16);
    return QString::fromStdString(test::write_temp_file(image, "resets.nes"));
}

std::uint8_t resets_counted(CMainFrame& frame) {
    // Stays 0xFF if the callback does not run, which cannot be mistaken for the one or two resets
    // the case expects.
    std::uint8_t count = 0xFF;
    read_machine(frame, [&count](Cpu6502&) { count = cpu_ram[0x302]; });
    return count;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
   private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        frame_end_observer = count_frame;
        // cpu_ram is a global that outlives any window, so the counter starts from a known value.
        cpu_ram[0x302] = 0;
    }
    void cleanup() {
        frame_.reset();
        // Some cases end with the pause still set, for example after Free ROM, and the next window
        // is expected to start with it clear.
        pause_flag = 0;
    }

    void startsWithTheNoCartridgeTitle() {
        frame_ = open_frame();
        QVERIFY(frame_);
        QCOMPARE(frame_->windowTitle(), NO_CARTRIDGE_TITLE);
        // title_text is the shell's own copy of the title and has to agree with what the window
        // shows.
        QCOMPARE(QString::fromStdString(title_text), NO_CARTRIDGE_TITLE);
        QCOMPARE(run_flag.load(), 0u);
        QCOMPARE(pause_flag.load(), 0u);
    }

    void menuFollowsMenuResource() {
        frame_ = open_frame();
        QVERIFY(frame_);
        const QList<QAction*> popups = frame_->menuBar()->actions();
        // Comparing the sizes first keeps the indexing below inside both lists.
        QCOMPARE(popups.size(), static_cast<qsizetype>(expected_menu.size()));
        for (std::size_t p = 0; p < expected_menu.size(); ++p) {
            QCOMPARE(popups[p]->text(), QString::fromUtf8(expected_menu[p].title));
            const QList<QAction*> items = popups[p]->menu()->actions();
            QCOMPARE(items.size(), static_cast<qsizetype>(expected_menu[p].items.size()));
            for (qsizetype i = 0; i < items.size(); ++i) {
                const auto& [command, text] = expected_menu[p].items[static_cast<std::size_t>(i)];
                QCOMPARE(items[i]->isSeparator(), command == 0);
                if (command == 0) continue;
                QCOMPARE(items[i]->text(), QString::fromUtf8(text));
                // The action found by number must be the very object in the menu, otherwise
                // trigger() would test something the user cannot reach.
                QCOMPARE(frame_->command_action(command), items[i]);
                // No cartridge is loaded here, yet every command is enabled. Commands that need
                // one have to check for it themselves.
                QVERIFY(items[i]->isEnabled());
                QVERIFY(!items[i]->isCheckable());
                QVERIFY(items[i]->shortcuts().isEmpty());
            }
        }
    }

    void pictureAreaIsFixedAt320By240() {
        frame_ = open_frame();
        QVERIFY(frame_);
        QCOMPARE(frame_->centralWidget(), static_cast<QWidget*>(frame_->screen_view()));
        QCOMPARE(frame_->screen_view()->size(), QSize(320, 240));
        // QRect::bottom() is the last row inside the rectangle, so a strict comparison means that
        // menu and picture do not overlap.
        QVERIFY(frame_->menuBar()->geometry().bottom() < frame_->screen_view()->geometry().top());
        // Equal minimum and maximum sizes are what stop the user from resizing the window.
        QCOMPARE(frame_->minimumSize(), frame_->maximumSize());
        // Nothing else may take up height: a menu bar of 22 pixels would give 262.
        QCOMPARE(frame_->size().height(), frame_->menuBar()->height() + 240);
        const Qt::WindowFlags flags = frame_->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(QFile::exists(QStringLiteral(":/tarnwick.png")));
        QVERIFY(!frame_->windowIcon().availableSizes().isEmpty());
    }

    void startUpSetsUpTheDisplayAndDefaults() {
        frame_ = open_frame();
        QVERIFY(frame_);
        QVERIFY(frame_->display_ready());
        QVERIFY(primary_surface != nullptr);
        QVERIFY(back_surface != nullptr);
        // The display must draw into this window's own view, not one left from an earlier case.
        QCOMPARE(display_backend(), static_cast<ScreenBackend*>(frame_->screen_view()));
        QCOMPARE(full_screen.load(), 0);
        QCOMPARE(fullscreen_width, 320);
        QCOMPARE(fullscreen_height, 240);
        QCOMPARE(fullscreen_bpp, 8);
        QCOMPARE(fullscreen_mode_index, 1);
    }

    void activationFollowsTheApplicationState() {
        frame_ = open_frame();
        QVERIFY(frame_);
        // The signal is sent by hand, so the case does not depend on the desktop giving the test
        // window the focus.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(app_active.load(), 0);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(app_active.load(), 1);
    }

    void commandLineStartsTheCartridge() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        QCOMPARE(frame_->windowTitle(), DEMO_TITLE);
        QCOMPARE(run_flag.load(), 1u);
        QCOMPARE(pause_flag.load(), 0u);
        QVERIFY(frames_advance());
    }

    // The loader's message comes through the channel as a modal box.
    void commandLineWithAMissingFileShowsTheLoaderMessage() {
        QString caption, text;
        bool ok_only = false;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Set up before the window opens, because the cartridge from the command line is loaded
        // during start-up and the box can appear then.
        ModalAnswerer answerer([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) return false;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            // Equality, not a bit test: OK has to be the only button.
            ok_only = box->standardButtons() == QMessageBox::Ok;
            return click_box_button(modal, QMessageBox::Ok);
        });
        frame_ = open_frame(QStringLiteral("/nonexistent/missing.nes"));
        QVERIFY(frame_);
        // The loader waits for the answer to its box, so once the thread has ended the values
        // captured above are final.
        QVERIFY(wait_until([&] { return !frame_->emulation_thread().running(); }));
        QCOMPARE(answerer.answered(), 1);
        QCOMPARE(caption, QStringLiteral("Error!"));
        QCOMPARE(text, QStringLiteral("That File Could Not Be Opened...Please Try Again!"));
        QCOMPARE(icon, QMessageBox::Warning);
        QVERIFY(ok_only);
        QCOMPARE(run_flag.load(), 0u);
        // The run ended by itself: the title stays as Load ROM left it.
        QCOMPARE(frame_->windowTitle(), QStringLiteral("Tarnwick 0.04 - missing.nes"));
    }

    // A close served inside the box's modal loop must not wait there for a
    // thread that waits for the box: the box goes, then the window.
    void closingUnderALoaderMessageEndsEverything() {
        // If window and loader ended up waiting for each other, no check below would ever be
        // reached; the watchdog puts a limit of 30 seconds on that.
        Watchdog watchdog(std::chrono::seconds(30));
        // QPointer turns null when the box is deleted, so it can be tested afterwards without
        // touching freed memory.
        QPointer<QWidget> box_seen;
        ModalAnswerer answerer([&](QWidget* modal) {
            // The box can come up before frame_ has been assigned. Returning false then leaves it
            // open, to be offered again once there is a window to close.
            if (qobject_cast<QMessageBox*>(modal) == nullptr || !frame_) return false;
            box_seen = modal;
            // No button is pressed, so the box can only go away as a result of this close.
            frame_->close();
            return true;
        });
        // The box comes up during start-up: the answerer must see the window first.
        frame_ = std::make_unique<CMainFrame>(QStringLiteral("/nonexistent/missing.nes"));
        frame_->show();
        QVERIFY(wait_until([&] { return frame_->torn_down(); }));
        // A null pointer could also mean that no box ever came; the answer count tells the two
        // apart.
        QVERIFY(!box_seen.isNull() || answerer.answered() == 1);
        QVERIFY(box_seen.isNull() || !box_seen->isVisible());
        QVERIFY(!frame_->emulation_thread().running());
        QVERIFY(!frame_->isVisible());
        QVERIFY(!window_channel_attached());
    }

    void pauseTwiceReturnsToTheRunningTitle() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        trigger(*frame_, ID_NES_PAUSE);
        QCOMPARE(frame_->windowTitle(), PAUSED_DEMO_TITLE);
        QCOMPARE(pause_flag.load(), 1u);
        // The flag alone would not prove that the emulation thread obeys it.
        QVERIFY(frames_stand_still());
        trigger(*frame_, ID_NES_PAUSE);
        QCOMPARE(frame_->windowTitle(), DEMO_TITLE);
        QCOMPARE(pause_flag.load(), 0u);
        QVERIFY(frames_advance());
    }

    void pauseWithoutCartridgeChangesNothing() {
        frame_ = open_frame();
        QVERIFY(frame_);
        trigger(*frame_, ID_NES_PAUSE);
        QCOMPARE(frame_->windowTitle(), NO_CARTRIDGE_TITLE);
        // The flag must stay clear too, or a cartridge loaded later could start out paused.
        QCOMPARE(pause_flag.load(), 0u);
    }

    // Every dialog runs with the pause set and resumes the emulation when it
    // closes, even after Pause; the title keeps " - Paused" until Pause again.
    void dialogCommandsPauseAroundTheDialog_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("needs_cartridge");
        QTest::newRow("Video") << ID_CONFIG_VIDEO << false;
        QTest::newRow("Joystick Config") << ID_CONFIG_JOYSTICK << false;
        QTest::newRow("Options") << ID_CONFIG_OPTIONS << false;
        QTest::newRow("ROM Info") << ID_GOODIES_ROM_INFO << true;
        QTest::newRow("Debug Window") << ID_DEBUG_WINDOW << true;
        QTest::newRow("Help") << ID_HELP_QUICKIE << false;
        QTest::newRow("About") << ID_APP_ABOUT << false;
    }
    void dialogCommandsPauseAroundTheDialog() {
        QFETCH(int, command);
        std::vector<std::uint32_t> pause_while_open;
        ModalAnswerer answerer([&](QWidget* modal) {
            // Recorded before the close, since closing the dialog clears the flag.
            pause_while_open.push_back(pause_flag.load());
            modal->close();
            return true;
        });
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        // Starting from a paused cartridge shows that the dialog does not restore the earlier
        // pause: the flag goes from 1 to 0 when it closes.
        trigger(*frame_, ID_NES_PAUSE);
        trigger(*frame_, command);
        QVERIFY(wait_until([] { return QApplication::activeModalWidget() == nullptr; }));
        QCOMPARE(pause_flag.load(), 0u);
        QCOMPARE(frame_->windowTitle(), PAUSED_DEMO_TITLE);
        QVERIFY(frames_advance());
        for (std::uint32_t pause : pause_while_open) QCOMPARE(pause, 1u);
        // Pause goes by the flag and not by the title. The flag went 1, then 0 after the dialog,
        // and now becomes 1 again, while the title reads " - Paused" all along.
        trigger(*frame_, ID_NES_PAUSE);
        QCOMPARE(pause_flag.load(), 1u);
        QCOMPARE(frame_->windowTitle(), PAUSED_DEMO_TITLE);
    }

    // The icons of About and Help are the program's, not a stand-in.
    void aboutAndHelpShowTheProgramIcon_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("About") << ID_APP_ABOUT;
        QTest::newRow("Help") << ID_HELP_QUICKIE;
    }
    void aboutAndHelpShowTheProgramIcon() {
        QFETCH(int, command);
        // Expected and shown images are brought to the same size and format, so comparing them
        // compares pixels.
        const QImage expected = QIcon(QStringLiteral(":/tarnwick.png"))
                                    .pixmap(QSize(32, 32))
                                    .toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        QList<QImage> shown;
        ModalAnswerer answerer([&](QWidget* modal) {
            // Collected before the close, while the labels still exist. Labels without a picture
            // are passed over.
            for (auto* label : modal->findChildren<QLabel*>())
                if (!label->pixmap().isNull())
                    shown << label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            modal->close();
            return true;
        });
        frame_ = open_frame();
        QVERIFY(frame_);
        trigger(*frame_, command);
        QVERIFY(wait_until([&] { return answerer.answered() == 1; }));
        // Without the count, a dialog showing no picture at all would pass the loop below.
        QCOMPARE(shown.size(), 2);
        for (const QImage& icon : shown) QCOMPARE(icon, expected);
    }

    void cartridgeDialogsOpenNothingWithoutCartridge_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("ROM Info") << ID_GOODIES_ROM_INFO;
        QTest::newRow("Debug Window") << ID_DEBUG_WINDOW;
    }
    void cartridgeDialogsOpenNothingWithoutCartridge() {
        QFETCH(int, command);
        // Closes whatever opens, so an unwanted dialog shows up as a count and does not block the
        // test.
        ModalAnswerer answerer([](QWidget* modal) {
            modal->close();
            return true;
        });
        frame_ = open_frame();
        QVERIFY(frame_);
        trigger(*frame_, command);
        // There is no event to wait for when nothing should happen, so a dialog gets 50 ms to
        // appear.
        QTest::qWait(50);
        QCOMPARE(answerer.answered(), 0);
        QCOMPARE(pause_flag.load(), 0u);
    }

    void freeRomStopsTheRunAndStaysPaused() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        trigger(*frame_, ID_NES_FREE_ROM);
        QCOMPARE(frame_->windowTitle(), NO_CARTRIDGE_TITLE);
        QCOMPARE(run_flag.load(), 0u);
        // Unlike closing a dialog, Free ROM leaves the pause set.
        QCOMPARE(pause_flag.load(), 1u);
        // The flags change at once, but the thread needs time to notice and leave its loop.
        QVERIFY(wait_until([&] { return !frame_->emulation_thread().running(); }));
        // Pause and Reset need a cartridge now.
        trigger(*frame_, ID_NES_PAUSE);
        trigger(*frame_, ID_NES_RESET);
        QCOMPARE(frame_->windowTitle(), NO_CARTRIDGE_TITLE);
        QCOMPARE(pause_flag.load(), 1u);
    }

    void resetRestartsTheProgramBetweenInstructions() {
        // The count has to start from zero: power-on makes it 1 and the Reset command 2.
        cpu_ram[0x302] = 0;
        frame_ = open_frame(reset_counting_rom());
        QVERIFY(frame_);
        QVERIFY(wait_until([&] { return resets_counted(*frame_) == 1; }));
        trigger(*frame_, ID_NES_PAUSE);
        // Reset is given while paused, so the case also shows that it clears the pause.
        trigger(*frame_, ID_NES_RESET);
        QCOMPARE(resets_counted(*frame_), std::uint8_t{2});
        QCOMPARE(pause_flag.load(), 0u);
        QCOMPARE(run_flag.load(), 1u);
        QVERIFY(frames_advance());
    }

    void fullScreenSwitchesAtTheNextFrameEnd() {
        frame_ = open_frame();
        QVERIFY(frame_);
        // The switch is made at a frame end, and without a cartridge no frame ends, so the request
        // has no effect here.
        trigger(*frame_, ID_NES_FULL_SCREEN);
        QTest::qWait(50);
        QCOMPARE(full_screen.load(), 0);
        // Needed before the next line: assigning directly would build the new window while the old
        // one still held the shared display and channel.
        frame_.reset();
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        QVERIFY(frames_advance());
        trigger(*frame_, ID_NES_PAUSE);
        trigger(*frame_, ID_NES_FULL_SCREEN);
        // The command has to lift the pause, as a paused cartridge would never reach the frame end
        // that makes the switch.
        QCOMPARE(pause_flag.load(), 0u);
        QVERIFY(wait_until([] { return full_screen.load() != 0; }));
        QVERIFY(frames_advance());
        trigger(*frame_, ID_NES_FULL_SCREEN);
        QVERIFY(wait_until([] { return full_screen.load() == 0; }));
        QVERIFY(frames_advance());
    }

    void exitEndsTheRunAndClosesTheWindow() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        trigger(*frame_, ID_APP_EXIT);
        QCOMPARE(run_flag.load(), 0u);
        // Exit clears run_flag right away, but the teardown may finish later, so the window is
        // watched until it reports the end.
        QVERIFY(wait_until([&] { return frame_->torn_down(); }));
        QVERIFY(!frame_->isVisible());
        QVERIFY(!frame_->emulation_thread().running());
        // Surfaces, frame buffer, command event and channel are globals; anything left set would
        // be carried into the next window.
        QVERIFY(primary_surface == nullptr);
        QVERIFY(back_surface == nullptr);
        QVERIFY(frame_buffer == nullptr);
        QVERIFY(!command_event.is_open());
        QVERIFY(!window_channel_attached());
    }

    void closingWhilePausedEndsTheRun() {
        frame_ = open_frame(demo_rom());
        QVERIFY(frame_);
        trigger(*frame_, ID_NES_PAUSE);
        // Here the teardown must be complete when close() returns, so nothing is waited for. A
        // thread held by the pause must still come to its end.
        QVERIFY(frame_->close());
        QVERIFY(frame_->torn_down());
        QVERIFY(!frame_->emulation_thread().running());
        QCOMPARE(run_flag.load(), 0u);
        QVERIFY(!window_channel_attached());
    }

   private:
    // Owned by the fixture, so cleanup() destroys the window even when a check ends a case early.
    std::unique_ptr<CMainFrame> frame_;
};

}  // namespace tarnwick::shell_test

QTEST_MAIN(tarnwick::shell_test::MainWindowTest)
#include "main_window_test.moc"
