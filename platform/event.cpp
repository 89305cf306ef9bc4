/*
 * Passes a single pending signal from a sender to one waiter through a flag and a condition
 * variable under one mutex; closing changes the open state under that mutex too, so a waiter
 * cannot miss it between its test and its sleep.
 */
#include "platform/event.h"

namespace tarnwick {

void AutoResetEvent::open() {
    std::lock_guard lock(mutex_);
    signalled_ = false;
    open_.store(true, std::memory_order_release);
}

void AutoResetEvent::close() {
    {
        std::lock_guard lock(mutex_);
        open_.store(false, std::memory_order_release);
        signalled_ = false;
    }
    // A waiter must not sleep on an event that can no longer be signalled.
    changed_.notify_all();
}

void AutoResetEvent::signal() {
    {
        std::lock_guard lock(mutex_);
        if (!open_.load(std::memory_order_relaxed)) return;
        // Signals do not add up: after two in a row, one wait returns true and the next wait(0)
        // false.
        signalled_ = true;
    }
    changed_.notify_one();
}

bool AutoResetEvent::wait(long milliseconds) {
    std::unique_lock lock(mutex_);
    const auto ready = [this] { return signalled_ || !open_.load(std::memory_order_relaxed); };
    if (milliseconds < 0)
        changed_.wait(lock, ready);
    else if (milliseconds > 0)
        changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    if (!signalled_) return false;
    signalled_ = false;
    return true;
}

}  // namespace tarnwick
