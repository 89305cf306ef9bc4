/*
 * Builds a list of display modes and stands in for a desktop by recording state instead of
 * touching a screen. A mode request is tested against the refused mode and then against the list,
 * and becomes the current mode only if it passes both. Entering full screen saves the window's
 * state and leaving reads it back, so enter must come first.
 */
#include "host/display/headless_screen.h"

#include <algorithm>

namespace tarnwick {

namespace {

struct Size {
    int width, height;
};

constexpr Size classic_sizes[] = {{320, 200},  {320, 240},  {400, 300},  {512, 384},
                                  {640, 400},  {640, 480},  {800, 600},  {1024, 768},
                                  {1152, 864}, {1280, 960}, {1280, 1024}};
constexpr int classic_depths[] = {8, 16, 24, 32};
constexpr int classic_refresh = 60;

// Leaves refresh out, so a refused mode is refused at every rate; mode_offered tests the rate
// itself.
bool same_mode(const DisplayMode& a, const DisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

}  // namespace

std::vector<DisplayMode> classic_display_modes(int monitor_width, int monitor_height) {
    std::vector<Size> sizes(std::begin(classic_sizes), std::end(classic_sizes));
    const bool listed = std::any_of(sizes.begin(), sizes.end(), [&](const Size& size) {
        return size.width == monitor_width && size.height == monitor_height;
    });
    // Last, so the classic order (and its second entry) never moves.
    if (!listed && monitor_width > 0 && monitor_height > 0)
        sizes.push_back({monitor_width, monitor_height});
    std::vector<DisplayMode> modes;
    // Depth is the outer loop, so sizes stay together: a 1920x1080 monitor makes 12 sizes and 48
    // modes, with the 16-bit ones starting at index 12.
    for (const int bits : classic_depths)
        for (const Size& size : sizes)
            modes.push_back({size.width, size.height, bits, classic_refresh});
    return modes;
}

bool mode_offered(const std::vector<DisplayMode>& modes, const DisplayMode& mode) {
    return std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& listed) {
        return same_mode(listed, mode) && (mode.refresh == 0 || mode.refresh == listed.refresh);
    });
}

HeadlessScreen::HeadlessScreen(const PixelFormat& desktop, int monitor_width, int monitor_height)
    : desktop_(desktop), modes_(classic_display_modes(monitor_width, monitor_height)) {
    activate(true);
}

bool HeadlessScreen::set_display_mode(const DisplayMode& mode) {
    // Both refusals return before the store, so a failed request leaves the earlier current_mode_
    // in force.
    if (refused_ && same_mode(*refused_, mode)) return false;
    if (!mode_offered(modes_, mode)) return false;
    current_mode_ = mode;
    return true;
}

void HeadlessScreen::enter_full_screen_window() {
    saved_window_ = window_;
    window_.x = window_.y = 0;
    window_.framed = false;
    window_.has_menu = false;
}

// The frame is always put back, whatever was saved, and cursor_shown is left to show_cursor.
void HeadlessScreen::leave_full_screen_window() {
    window_.x = saved_window_.x;
    window_.y = saved_window_.y;
    window_.framed = true;
    window_.has_menu = saved_window_.has_menu;
}

void HeadlessScreen::activate(bool active) { app_active.store(active ? 1 : 0); }

}  // namespace tarnwick
