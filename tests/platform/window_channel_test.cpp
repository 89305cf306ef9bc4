/*
 * Checks the queue through which other threads ask the window thread for work, and the message
 * boxes built on it. Posts return at once, while a message box from another thread blocks until a
 * handler in window_serve answers it or the channel is detached. The thread that attaches becomes
 * the window thread, and its own boxes skip the queue and go to the backend. The tests play both
 * sides, using std::async for the other thread and time limits where an answer might not come.
 */
#include "platform/window_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/message_box.h"

namespace tarnwick {
namespace {

struct Box {
    std::string text, caption;
    int flags;
};
std::vector<Box> shown_boxes;

int recording_backend(const std::string& text, const std::string& caption, int flags) {
    shown_boxes.push_back({text, caption, flags});
    // IDCANCEL differs from the IDOK of a detached or headless box, so the answer shows that the
    // backend was asked.
    return IDCANCEL;
}

// The test's thread is the window thread; every test starts with an empty channel.
class WindowChannel : public ::testing::Test {
protected:
    void SetUp() override {
        window_channel_attach([this] { ++wakeups; });
        // Serving without a handler empties the queue of whatever an earlier test left.
        window_serve(nullptr);
        shown_boxes.clear();
    }
    void TearDown() override {
        // The wake-up callback holds a pointer to this fixture, so it has to be detached before
        // the fixture is destroyed.
        window_channel_detach();
        set_message_box_backend(nullptr);
    }

    // Serves once with a handler that records each kind and answers `answer`.
    std::vector<WindowRequestKind> serve_kinds(int answer = IDOK) {
        std::vector<WindowRequestKind> kinds;
        window_serve([&](const WindowRequest& request) {
            kinds.push_back(request.kind);
            return answer;
        });
        return kinds;
    }

    // Atomic, because the callback may run on whichever thread makes a request.
    std::atomic<int> wakeups{0};
};

TEST_F(WindowChannel, PostsAreServedInOrderOnce) {
    window_post(WM_APP_TOGGLE_DISPLAY);
    window_post(WM_CLOSE);
    EXPECT_EQ(wakeups, 2);
    EXPECT_EQ(serve_kinds(), (std::vector<WindowRequestKind>{WM_APP_TOGGLE_DISPLAY, WM_CLOSE}));
    EXPECT_TRUE(serve_kinds().empty());
}

TEST_F(WindowChannel, ServeTakesOnlyWhatWasQueuedWhenCalled) {
    window_post(WM_APP_TOGGLE_DISPLAY);
    // The handler posts again on each call, so serving until the queue was empty would never end.
    // One call serves 1 request, and the new one waits for the next call.
    const int served = window_serve([](const WindowRequest&) {
        window_post(WM_APP_TOGGLE_DISPLAY);
        return 0;
    });
    EXPECT_EQ(served, 1);
    EXPECT_EQ(serve_kinds().size(), 1u);
}

TEST_F(WindowChannel, AMessageBoxFromAnotherThreadWaitsForTheWindowThreadsAnswer) {
    std::future<int> answer = std::async(std::launch::async, [] {
        return message_box("Cannot open file.", "Error!", MB_OK | MB_ICONEXCLAMATION);
    });
    ASSERT_TRUE(window_wait_for_request(5000));
    // Starts with a kind other than the expected one, so the checks below fail if the handler was
    // not called.
    WindowRequest seen{WM_CLOSE, {}, {}, 0};
    window_serve([&seen](const WindowRequest& request) {
        seen = request;
        return IDCANCEL;
    });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), IDCANCEL);
    EXPECT_EQ(seen.kind, WINDOW_MESSAGE_BOX);
    EXPECT_EQ(seen.text, "Cannot open file.");
    EXPECT_EQ(seen.caption, "Error!");
    EXPECT_EQ(seen.flags, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(WindowChannel, AMessageBoxOnTheWindowThreadGoesStraightToTheBackend) {
    set_message_box_backend(recording_backend);
    EXPECT_EQ(message_box("text", "Alert!", MB_OKCANCEL), IDCANCEL);
    ASSERT_EQ(shown_boxes.size(), 1u);
    EXPECT_EQ(shown_boxes[0].caption, "Alert!");
    // Nothing may have been queued: a window thread that waited for its own answer would block for
    // ever.
    EXPECT_FALSE(window_wait_for_request(0));
}

TEST_F(WindowChannel, WithoutAWindowThreadAnyThreadShowsItsOwnBox) {
    window_channel_detach();
    set_message_box_backend(recording_backend);
    std::future<int> answer = std::async(std::launch::async, [] { return message_box("text", "Error!", MB_OK); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), IDCANCEL);
    EXPECT_EQ(shown_boxes.size(), 1u);
}

TEST_F(WindowChannel, DetachAnswersWaitingBoxesWithOk) {
    std::future<int> answer = std::async(std::launch::async, [] { return message_box("text", "Error!", MB_OK); });
    // The box must be in the queue before the detach; otherwise this would test a box that comes
    // too late, which is the next test's case.
    ASSERT_TRUE(window_wait_for_request(5000));
    window_channel_detach();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), IDOK);
}

// A box asked for just as the window thread detaches finds no one to serve
// it: it must be answered at once, not wait for ever.
TEST_F(WindowChannel, AMessageBoxAfterTheDetachIsAnsweredWithOk) {
    window_channel_detach();
    auto answer = std::async(std::launch::async, [] { return window_message_box("late", "Error!", 0); });
    const bool answered = answer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!answered) {
        // Release the stuck caller so that the test can end.
        window_channel_attach({});
        while (answer.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) window_serve(nullptr);
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer.get(), IDOK);
    // Attached again only to look into the queue: the late request must have been answered without
    // being stored.
    window_channel_attach({});
    EXPECT_EQ(window_serve(nullptr), 0) << "nothing was left queued";
}

TEST_F(WindowChannel, WithdrawTakesBackOnlyUntakenRequestsOfItsKind) {
    window_post(WM_APP_TOGGLE_DISPLAY);
    window_post(WM_CLOSE);
    EXPECT_TRUE(window_withdraw(WM_APP_TOGGLE_DISPLAY));
    EXPECT_EQ(serve_kinds(), (std::vector<WindowRequestKind>{WM_CLOSE}));
}

TEST_F(WindowChannel, WithdrawReportsARequestBeingServed) {
    window_post(WM_APP_TOGGLE_DISPLAY);
    bool withdrawn_during_service = true;
    window_serve([&](const WindowRequest&) {
        withdrawn_during_service =
            std::async(std::launch::async, [] { return window_withdraw(WM_APP_TOGGLE_DISPLAY); }).get();
        return 0;
    });
    EXPECT_FALSE(withdrawn_during_service);
    // Once the handler has returned, nothing of this kind is queued or in service, and the answer
    // is true again.
    EXPECT_TRUE(window_withdraw(WM_APP_TOGGLE_DISPLAY));
}

TEST_F(WindowChannel, ANestedServeDoesNotHideTheOuterRequest) {
    window_post(WM_APP_TOGGLE_DISPLAY);
    bool withdrawn_after_nested_serve = true;
    window_serve([&](const WindowRequest& outer) {
        // Only the outer request runs the nested part; the request posted below goes to the inner
        // handler.
        if (outer.kind != WM_APP_TOGGLE_DISPLAY) return 0;
        // As a modal loop inside the handler would.
        window_post(WM_CLOSE);
        // Finishing the inner request must not clear the mark that the outer one is still in
        // service, as a single shared mark would.
        window_serve([](const WindowRequest&) { return 0; });
        withdrawn_after_nested_serve =
            std::async(std::launch::async, [] { return window_withdraw(WM_APP_TOGGLE_DISPLAY); }).get();
        return 0;
    });
    EXPECT_FALSE(withdrawn_after_nested_serve);
}

TEST_F(WindowChannel, WaitForRequestSeesQueuedRequestsAndNudges) {
    EXPECT_FALSE(window_wait_for_request(0));
    window_post(WM_CLOSE);
    EXPECT_TRUE(window_wait_for_request(0));
    serve_kinds();
    // The nudge comes before the wait and must be remembered, or the unlimited wait would not end.
    // It returns false because it was woken with no request queued.
    window_nudge();
    std::future<bool> woken = std::async(std::launch::async, [] { return window_wait_for_request(-1); });
    ASSERT_EQ(woken.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(woken.get());
}

TEST_F(WindowChannel, OnlyTheAttachedThreadIsTheWindowThread) {
    EXPECT_TRUE(on_window_thread());
    EXPECT_FALSE(std::async(std::launch::async, [] { return on_window_thread(); }).get());
    window_channel_detach();
    EXPECT_FALSE(on_window_thread());
}

TEST(HeadlessMessageBox, PrintsCaptionAndTextAndAnswersOk) {
    ::testing::internal::CaptureStderr();
    const int answer = headless_message_box("Unsupported mapper.", "Error!", MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error!: Unsupported mapper.\n");
    EXPECT_EQ(answer, IDOK);
}

}  // namespace
}  // namespace tarnwick
