// Placeholder until the desktop screen is built: a blank view of the right size.
#include "host/display/qt/screen_view.h"

#include "host/display/headless_screen.h"

namespace tarnwick {

ScreenView::ScreenView(QWidget* parent) : QWidget(parent) { setFixedSize(view_width, view_height); }
ScreenView::~ScreenView() = default;
PixelFormat ScreenView::desktop_format() { return {}; }
std::vector<DisplayMode> ScreenView::display_modes() { return classic_display_modes(1920, 1080); }
bool ScreenView::set_display_mode(const DisplayMode&) { return true; }
void ScreenView::restore_display_mode() {}
void ScreenView::enter_full_screen_window() {}
void ScreenView::leave_full_screen_window() {}
void ScreenView::show_cursor(bool) {}
void ScreenView::primary_changed() {}

}  // namespace tarnwick
