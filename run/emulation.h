// The emulation run: the thread body, its resources, machine reset, the
// frame-end poll and the handshake with the window thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/event.h"
#include "platform/window_channel.h"

namespace tarnwick {

struct Cpu6502;

constexpr std::uint32_t CMD_QUIT = 0x01;
constexpr std::uint32_t CMD_TOGGLE_DISPLAY = 0x08;

// CPU cycles between two scanline hook calls.
extern std::int32_t cycles_per_scanline;
// Window thread to emulation thread, read at the next frame end.
extern std::atomic<std::uint32_t> command_word;
// Signalled by the window thread after it stores command_word; open during a run.
extern AutoResetEvent command_event;
// Signalled by the window thread when a display switch is done; open during a run.
extern AutoResetEvent reply_event;

// Observers for the headless runner and tests (null in the desktop program).
// Called on the emulation thread at the start of each frame-end poll.
extern void (*frame_end_observer)();
// Called on the emulation thread right after the machine reset of a run.
extern void (*after_reset_observer)(Cpu6502& cpu);

// emulation.cpp
void emulation_main(const char* path);
bool run_resources_create();
void run_resources_release();
void machine_reset(Cpu6502& cpu);
void run_machine();

// The thread and its start/stop, as the window thread sees them.
class EmulationThread {
public:
    // Sets run_flag and starts the thread procedure on `path` (kept unchanged).
    // A run still going is stopped and waited for first. False, with nothing
    // running, when the system refuses a new thread.
    bool start(const std::string& path);
    bool running() const { return running_.load(std::memory_order_acquire); }
    // Waits for the thread's end while serving the window channel with `handler`
    // (an empty one: answer_request_while_stopping).
    void wait(const WindowRequestHandler& handler);
    const std::string& rom_path() const { return rom_path_; }
    // Stops a run still going and waits for it.
    ~EmulationThread();

private:
    static void thread_proc(EmulationThread* self);
    std::string rom_path_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

// poll.cpp
std::uint32_t poll_frame_end();
// Forgets the keys the last poll saw held; at the start of each run.
void poll_reset();
// Window thread: store the word, then signal command_event (when it exists).
void send_command(std::uint32_t command);
// Window thread: the WM_APP_TOGGLE_DISPLAY answer.
void answer_toggle_display();

// handshake.cpp
// Window thread: run `change` on the emulation thread between two
// instructions and wait for it (serving the channel); runs it at once when no
// emulation runs. Returns whether it ran (false when the run ended first).
bool apply_between_instructions(EmulationThread& thread, const std::function<void(Cpu6502&)>& change,
                                const WindowRequestHandler& handler);
// A window-thread handler for waits that stop a run: a display switch is
// answered without switching, a message box with IDOK, a close is dropped.
int answer_request_while_stopping(const WindowRequest& request);

}  // namespace tarnwick
