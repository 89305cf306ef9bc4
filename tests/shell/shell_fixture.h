// Helpers shared by the shell tests: the demo cartridge, a frame counter on
// the emulation thread, answering modal widgets from a timer, and a main
// window brought up to its start-up.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "run/emulation.h"
#include "shell/main_frame.h"

namespace tarnwick::shell_test {

// The bundled demo cartridge, as the build leaves it.
inline QString demo_rom() {
    const char* folder = std::getenv("TARNWICK_ROM_DIR");
    return QString::fromUtf8(folder != nullptr ? folder : "build/roms") +
           QStringLiteral("/tarnwick-demo.nes");
}

// Frame ends seen by the emulation thread since the counter was installed.
inline std::atomic<std::uint64_t> frames_seen{0};
inline void count_frame() { frames_seen.fetch_add(1, std::memory_order_relaxed); }

// Serves events until `done` holds or `milliseconds` have passed.
inline bool wait_until(const std::function<bool()>& done, int milliseconds = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        QTest::qWait(5);
    }
    return true;
}

// Whether the emulation presents frames now: the counter moves within a second.
inline bool frames_advance() {
    const std::uint64_t before = frames_seen.load();
    return wait_until([before] { return frames_seen.load() >= before + 3; }, 3000);
}

// Whether the counter stands still for a while (paused, or no emulation).
inline bool frames_stand_still() {
    const std::uint64_t before = frames_seen.load();
    QTest::qWait(200);
    return frames_seen.load() <= before + 1;
}

// Watches for modal widgets from a timer and hands each new one to `answer`,
// which closes it (or leaves it for the next tick by returning false).
class ModalAnswerer {
   public:
    using Answer = std::function<bool(QWidget* modal)>;
    explicit ModalAnswerer(Answer answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    int answered() const { return answered_; }
    const std::vector<QString>& classes() const { return classes_; }

   private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || answering_) return;
        answering_ = true;
        const QString name = QString::fromUtf8(modal->metaObject()->className());
        if (answer_(modal)) {
            ++answered_;
            classes_.push_back(name);
        }
        answering_ = false;
    }
    Answer answer_;
    QTimer timer_;
    int answered_ = 0;
    bool answering_ = false;
    std::vector<QString> classes_;
};

// Clicks `which` on a message box; false for any other widget.
inline bool click_box_button(QWidget* modal, QMessageBox::StandardButton which) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr || box->button(which) == nullptr) return false;
    box->button(which)->click();
    return true;
}

// Ends the process when `progress` stops moving for `limit`: a window thread
// caught in a deadlock serves no timer that could fail the test.
class Watchdog {
   public:
    explicit Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void progress(const char* step) {
        std::lock_guard lock(mutex_);
        ++count_;
        step_ = step;
    }

   private:
    void watch() {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = count_;
        while (!done_) {
            if (wake_.wait_for(lock, limit_, [this] { return done_; })) return;
            if (count_ == seen) {
                std::fprintf(stderr, "no progress for %lld s during \"%s\": deadlock\n",
                             static_cast<long long>(limit_.count()), step_);
                std::fflush(stderr);
                std::abort();
            }
            seen = count_;
        }
    }
    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t count_ = 0;
    const char* step_ = "start";
    bool done_ = false;
    std::thread thread_;
};

// A shown main window once its start-up step has run.
inline std::unique_ptr<CMainFrame> open_frame(const QString& start_rom = {}) {
    auto frame = std::make_unique<CMainFrame>(start_rom);
    frame->show();
    if (!wait_until([&frame] { return frame->started(); })) return nullptr;
    return frame;
}

inline void trigger(CMainFrame& frame, int command) { frame.command_action(command)->trigger(); }

// Reads machine state on the emulation thread between two instructions.
template <class Read>
bool read_machine(CMainFrame& frame, Read read) {
    return apply_between_instructions(frame.emulation_thread(), read,
                                      answer_request_while_stopping);
}

}  // namespace tarnwick::shell_test
