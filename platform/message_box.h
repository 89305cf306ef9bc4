// Modal message boxes owned by the main window. The backend decides how a
// box is shown; the headless one prints "Caption: text" to standard error.
#pragma once

#include <string>

namespace tarnwick {

constexpr int MB_OK = 0x00;
constexpr int MB_OKCANCEL = 0x01;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Shows the box and returns the button chosen (IDOK or IDCANCEL).
using MessageBoxBackend = int (*)(const std::string& text, const std::string& caption, int flags);

// message_box.cpp
// From any thread: a call off the window thread is carried to it through the
// window channel and waits for the answer; on the window thread, or when no
// window thread is attached, the backend is called directly.
int message_box(const std::string& text, const std::string& caption, int flags);
// Installs the backend that shows boxes on the window thread (null: headless).
void set_message_box_backend(MessageBoxBackend backend);
// The headless backend: "Caption: text" on standard error, answers IDOK.
int headless_message_box(const std::string& text, const std::string& caption, int flags);

}  // namespace tarnwick
