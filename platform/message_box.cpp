#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

#include "platform/window_channel.h"

namespace tarnwick {

namespace {

// The backend that shows boxes on the window thread; null: headless.
std::atomic<MessageBoxBackend> message_box_backend{nullptr};

}  // namespace

int message_box(const std::string& text, const std::string& caption, int flags) {
    // Without a window thread (tests, a runner that serves nothing) the caller
    // shows the box itself rather than waiting for a server that never comes.
    if (window_channel_attached() && !on_window_thread()) return window_message_box(text, caption, flags);
    const MessageBoxBackend backend = message_box_backend.load(std::memory_order_acquire);
    return (backend != nullptr ? backend : headless_message_box)(text, caption, flags);
}

void set_message_box_backend(MessageBoxBackend backend) {
    message_box_backend.store(backend, std::memory_order_release);
}

int headless_message_box(const std::string& text, const std::string& caption, int) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return IDOK;
}

}  // namespace tarnwick
