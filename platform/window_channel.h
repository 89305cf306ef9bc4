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
// Any thread but the window thread: queue a message box and wait for its answer.
int window_message_box(const std::string& text, const std::string& caption, int flags);
// Window thread: serve every queued request; returns how many were served.
int window_serve(const WindowRequestHandler& handler);
// Window thread: wait up to `milliseconds` for a request to arrive.
bool window_wait_for_request(long milliseconds);
// Registers the window thread (the caller) and its wake-up.
void window_channel_attach(WindowWakeup wakeup);
bool on_window_thread();

}  // namespace tarnwick
