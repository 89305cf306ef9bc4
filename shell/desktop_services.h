// The desktop backends of two platform services: message boxes shown as
// QMessageBox over the main window, and web pages opened through the
// desktop's URL handler. Window thread only.
#pragma once

#include <string>

class QWidget;

namespace tarnwick {

// desktop_services.cpp
// The window that owns the boxes (null: none, the box stands alone).
void set_message_box_owner(QWidget* owner);
// A modal box with the caption, the text, OK (or OK and Cancel) and the icon
// the flags ask for; IDOK or IDCANCEL.
int qt_message_box(const std::string& text, const std::string& caption, int flags);
// Hands a web address, already checked by open_url, to the desktop.
bool qt_open_url(const std::string& address);

}  // namespace tarnwick
