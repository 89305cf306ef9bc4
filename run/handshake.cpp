#include <mutex>

#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "platform/message_box.h"
#include "run/emulation.h"

namespace tarnwick {

namespace {

// Guards the two variables below; hold_point runs the change while holding it.
std::mutex hold_mutex;
// The window thread's change waiting for an instruction boundary; null when none.
const std::function<void(Cpu6502&)>* pending_change = nullptr;
// Set by hold_point once it has run the pending change.
bool change_done = false;

// How long the window thread sleeps between two serves while it waits.
constexpr long HOLD_SLICE_MS = 20;

// Forgets the change when the run has ended without reaching a boundary.
bool settle_after_end() {
    std::lock_guard lock(hold_mutex);
    if (change_done) return true;
    pending_change = nullptr;
    hold_request.store(0);
    return false;
}

}  // namespace

void hold_point(Cpu6502& cpu) {
    {
        std::lock_guard lock(hold_mutex);
        if (pending_change != nullptr) {
            (*pending_change)(cpu);
            pending_change = nullptr;
            change_done = true;
        }
        hold_request.store(0);
    }
    window_nudge();
}

bool apply_between_instructions(EmulationThread& thread, const std::function<void(Cpu6502&)>& change,
                                const WindowRequestHandler& handler) {
    if (!thread.running()) {
        change(main_cpu);
        return true;
    }
    {
        std::lock_guard lock(hold_mutex);
        pending_change = &change;
        change_done = false;
        hold_request.store(1);
    }
    const WindowRequestHandler serve = handler ? handler : WindowRequestHandler(answer_request_while_stopping);
    while (thread.running()) {
        {
            std::lock_guard lock(hold_mutex);
            if (change_done) return true;
        }
        // The emulation thread may be waiting for us (a switch, a message box).
        window_serve(serve);
        window_wait_for_request(HOLD_SLICE_MS);
    }
    return settle_after_end();
}

int answer_request_while_stopping(const WindowRequest& request) {
    if (request.kind == WM_APP_TOGGLE_DISPLAY) reply_event.signal();
    return IDOK;
}

}  // namespace tarnwick
