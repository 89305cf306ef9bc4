#include "platform/window_channel.h"

#include <condition_variable>
#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_box.h"

namespace tarnwick {

namespace {

// Where a waiting message-box caller finds its answer.
struct BoxAnswer {
    int value = IDOK;
    bool ready = false;
};

struct QueuedRequest {
    WindowRequest request;
    BoxAnswer* answer = nullptr;  // message boxes only
};

// Guards every variable below.
std::mutex channel_mutex;
// Wakes the window thread's waits: a request arrived, or a nudge.
std::condition_variable request_arrived;
// Wakes message-box callers once the window thread has answered.
std::condition_variable answer_ready;
// Requests not yet taken by the window thread, oldest first.
std::deque<QueuedRequest> queued;
// Kinds of the requests the window thread is handling right now; more than
// one when a handler's modal loop serves the channel again.
std::vector<WindowRequestKind> kinds_in_service;
// Set by window_nudge, consumed by the next wait.
bool nudged = false;
// Whether a window thread is registered, and which one.
bool attached = false;
std::thread::id window_thread;
// The registered thread's event-loop wake-up.
WindowWakeup wakeup;

// Queues a request, with channel_mutex held by the caller; returns the
// wake-up to give once the lock is released.
WindowWakeup queue_locked(QueuedRequest request) {
    queued.push_back(std::move(request));
    return wakeup;
}

void wake_window(const WindowWakeup& wake) {
    request_arrived.notify_all();
    if (wake) wake();
}

void enqueue(QueuedRequest request) {
    WindowWakeup wake;
    {
        std::lock_guard lock(channel_mutex);
        wake = queue_locked(std::move(request));
    }
    wake_window(wake);
}

void answer_box(BoxAnswer* answer, int value) {
    answer->value = value;
    answer->ready = true;
    answer_ready.notify_all();
}

}  // namespace

void window_post(WindowRequestKind kind) { enqueue({WindowRequest{kind, {}, {}, 0}, nullptr}); }

int window_message_box(const std::string& text, const std::string& caption, int flags) {
    // Waiting here for the window thread to serve itself would never end.
    if (on_window_thread()) return IDOK;
    BoxAnswer answer;
    WindowWakeup wake;
    {
        // Tested and queued under one lock: a detach between the two would
        // leave the box queued with no one to answer it.
        std::lock_guard lock(channel_mutex);
        if (!attached) return IDOK;
        wake = queue_locked({WindowRequest{WINDOW_MESSAGE_BOX, text, caption, flags}, &answer});
    }
    wake_window(wake);
    std::unique_lock lock(channel_mutex);
    answer_ready.wait(lock, [&answer] { return answer.ready; });
    return answer.value;
}

int window_serve(const WindowRequestHandler& handler) {
    std::unique_lock lock(channel_mutex);
    // Only what is queued now: a poster that keeps posting must not hold the
    // window thread here for ever.
    const std::size_t limit = queued.size();
    int served = 0;
    while (static_cast<std::size_t>(served) < limit && !queued.empty()) {
        QueuedRequest item = std::move(queued.front());
        queued.pop_front();
        kinds_in_service.push_back(item.request.kind);
        lock.unlock();
        const int result = handler ? handler(item.request) : IDOK;
        lock.lock();
        kinds_in_service.erase(std::find(kinds_in_service.begin(), kinds_in_service.end(), item.request.kind));
        if (item.answer != nullptr) answer_box(item.answer, result);
        ++served;
    }
    return served;
}

bool window_wait_for_request(long milliseconds) {
    std::unique_lock lock(channel_mutex);
    const auto ready = [] { return !queued.empty() || nudged; };
    if (milliseconds < 0)
        request_arrived.wait(lock, ready);
    else
        request_arrived.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
    nudged = false;
    return !queued.empty();
}

void window_nudge() {
    {
        std::lock_guard lock(channel_mutex);
        nudged = true;
    }
    request_arrived.notify_all();
}

bool window_withdraw(WindowRequestKind kind) {
    std::lock_guard lock(channel_mutex);
    std::erase_if(queued, [kind](const QueuedRequest& item) {
        return item.request.kind == kind && item.answer == nullptr;
    });
    return std::find(kinds_in_service.begin(), kinds_in_service.end(), kind) == kinds_in_service.end();
}

void window_channel_attach(WindowWakeup wake) {
    std::lock_guard lock(channel_mutex);
    attached = true;
    window_thread = std::this_thread::get_id();
    wakeup = std::move(wake);
}

void window_channel_detach() {
    std::lock_guard lock(channel_mutex);
    attached = false;
    window_thread = {};
    wakeup = nullptr;
    for (QueuedRequest& item : queued)
        if (item.answer != nullptr) answer_box(item.answer, IDOK);
    queued.clear();
}

bool on_window_thread() {
    std::lock_guard lock(channel_mutex);
    return attached && window_thread == std::this_thread::get_id();
}

bool window_channel_attached() {
    std::lock_guard lock(channel_mutex);
    return attached;
}

}  // namespace tarnwick
