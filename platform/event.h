// Auto-reset events. Each event object lives for the whole program; "creating"
// and "closing" one opens and closes it, so a sender on another thread can
// always test it safely.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tarnwick {

constexpr long WAIT_FOREVER = -1;

class AutoResetEvent {
public:
    // event.cpp
    void open();                 // not signalled, usable
    void close();                // no longer usable; a pending signal is dropped
    bool is_open() const { return open_.load(std::memory_order_acquire); }
    void signal();               // ignored when closed
    // Waits up to `milliseconds` (WAIT_FOREVER or any negative: no limit);
    // true when the signal was taken. Zero tests without waiting; a closed
    // event answers false at once.
    bool wait(long milliseconds);

private:
    std::atomic<bool> open_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};

}  // namespace tarnwick
