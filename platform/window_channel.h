// The one channel from the emulation thread to the window thread: display
// switch, close and message-box requests. The window thread serves it from
// its event loop and whenever it waits for the emulation thread.
#pragma once

#include <functional>
#include <string>

namespace tarnwick {

enum WindowRequestKind { WM_APP_TOGGLE_DISPLAY = 0x8005, WM_CLOSE = 0x0010, WINDOW_MESSAGE_BOX = 1 };

struct WindowRequest {
    WindowRequestKind kind;
    std::string text;     // message box only
    std::string caption;  // message box only
    int flags = 0;        // message box only
};

// Handles one request on the window thread; the result answers a message box.
using WindowRequestHandler = std::function<int(const WindowRequest&)>;
// Wakes the window thread's event loop so it serves the channel soon.
using WindowWakeup = std::function<void()>;

// window_channel.cpp
// Emulation thread: queue a request without waiting (toggle, close).
void window_post(WindowRequestKind kind);
// Any thread but the window thread: queue a message box and wait for its
// answer; IDOK at once when no window thread is attached.
int window_message_box(const std::string& text, const std::string& caption, int flags);
// Window thread: serve the requests queued when it is called; returns how many were served.
int window_serve(const WindowRequestHandler& handler);
// Window thread: wait up to `milliseconds` for a request to arrive (or a
// window_nudge); true when a request is queued.
bool window_wait_for_request(long milliseconds);
// Any thread: end a window_wait_for_request early, e.g. because what the
// window thread waits for has happened.
void window_nudge();
// Poster: take back queued requests of `kind` that the window thread has not
// taken yet. True when none of that kind is queued or being served any more,
// so the window thread will not act on it.
bool window_withdraw(WindowRequestKind kind);
// Registers the window thread (the caller) and its wake-up.
void window_channel_attach(WindowWakeup wakeup);
// Forgets the window thread; message boxes still queued are answered IDOK
// and queued posts are dropped.
void window_channel_detach();
bool on_window_thread();
// Whether a window thread is registered.
bool window_channel_attached();

}  // namespace tarnwick
