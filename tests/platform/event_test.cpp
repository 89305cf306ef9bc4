/*
 * Checks an event that hands one wake-up to one wait, and a millisecond clock whose source can be
 * replaced. An event must be opened before it takes signals; a successful wait uses the signal up,
 * and closing drops a pending signal and ends a wait in progress. Waits without a limit run on a
 * second thread under a 5 s limit, so a lost signal fails the test instead of hanging it.
 */
#include "platform/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/clock.h"

namespace tarnwick {
namespace {

// Runs `work` on its own thread; false when it has not returned within 5 s,
// in which case the thread is left behind rather than hanging the test.
template <class Work>
bool returns_in_time(Work work) {
    std::packaged_task<void()> task(std::move(work));
    // The future has to be taken before the task is moved into the thread. Unlike one from
    // std::async, it does not block when destroyed, so a stuck thread cannot hold up the return.
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

TEST(AutoResetEvent, ClosedEventIgnoresSignalsAndNeverWaits) {
    // Static, because a thread left behind may use the event after the test has ended.
    static AutoResetEvent event;
    event.signal();
    EXPECT_FALSE(event.is_open());
    EXPECT_FALSE(event.wait(0));
    EXPECT_TRUE(returns_in_time([] { EXPECT_FALSE(event.wait(WAIT_FOREVER)); }));
}

TEST(AutoResetEvent, OpensUnsignalled) {
    AutoResetEvent event;
    event.open();
    EXPECT_TRUE(event.is_open());
    EXPECT_FALSE(event.wait(0));
    event.close();
}

TEST(AutoResetEvent, AWaitTakesTheSignal) {
    AutoResetEvent event;
    event.open();
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
    event.close();
}

TEST(AutoResetEvent, SignalsBeforeAWaitCountOnce) {
    AutoResetEvent event;
    event.open();
    event.signal();
    event.signal();
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(10));
    event.close();
}

TEST(AutoResetEvent, CloseDropsAPendingSignalAndReopenStartsClear) {
    AutoResetEvent event;
    event.open();
    event.signal();
    event.close();
    EXPECT_FALSE(event.wait(0));
    event.open();
    // This second check tells a dropped signal from one merely hidden while the event was closed.
    EXPECT_FALSE(event.wait(0));
    event.close();
}

TEST(AutoResetEvent, SignalFromAnotherThreadEndsAnUnlimitedWait) {
    static AutoResetEvent event;
    // Opened before the signaller starts, since a closed event would ignore its signal.
    event.open();
    std::thread signaller([] { event.signal(); });
    EXPECT_TRUE(returns_in_time([] { EXPECT_TRUE(event.wait(WAIT_FOREVER)); }));
    signaller.join();
    event.close();
}

TEST(AutoResetEvent, CloseReleasesAWaiterEmptyHanded) {
    static AutoResetEvent event;
    std::promise<void> waiting;
    event.open();
    std::packaged_task<bool()> task([&waiting] {
        waiting.set_value();
        return event.wait(WAIT_FOREVER);
    });
    std::future<bool> taken = task.get_future();
    std::thread waiter(std::move(task));
    waiting.get_future().wait();
    // Closing may come before or during the wait; either way it must end unsignalled.
    event.close();
    ASSERT_EQ(taken.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(taken.get());
    waiter.join();
}

std::uint32_t fake_now = 0;
std::uint32_t fake_clock() { return fake_now; }

TEST(Clock, AFakeSourceAnswersUntilRemoved) {
    set_clock_source(fake_clock);
    fake_now = 0xFFFFFFF0;
    EXPECT_EQ(clock_milliseconds(), 0xFFFFFFF0u);
    fake_now = 5;
    EXPECT_EQ(clock_milliseconds(), 5u);
    set_clock_source(nullptr);
    const std::uint32_t first = clock_milliseconds();
    const std::uint32_t second = clock_milliseconds();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 5 is 21.
    EXPECT_LE(static_cast<std::uint32_t>(second - first), 1000u);
}

}  // namespace
}  // namespace tarnwick
