// The headless screen: nothing is shown, the surfaces stay in memory for
// PNG output and tests. It keeps the state a desktop would show (display
// mode, window styling, cursor) so tests can read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/display/display.h"

namespace tarnwick {

// The classic modes 320x200 up to 1280x1024, then the monitor's own size when
// it is not one of them, at 8, 16, 24 and 32 bits (all sizes of one depth
// together), refresh 60. The second entry is 320x240x8.
std::vector<DisplayMode> classic_display_modes(int monitor_width, int monitor_height);
// Whether `modes` offers `mode`; a refresh of 0 asks for the mode's own rate.
bool mode_offered(const std::vector<DisplayMode>& modes, const DisplayMode& mode);

// What the desktop would show of our window.
struct HeadlessWindow {
    int x = 0, y = 0;    // top-left corner on the desktop
    bool framed = true;  // caption and border; false = the full-screen pop-up
    bool has_menu = true;
    bool cursor_shown = true;
};

class HeadlessScreen final : public ScreenBackend {
   public:
    // The desktop format picks the window's surfaces (the runner's --surface).
    explicit HeadlessScreen(const PixelFormat& desktop = {}, int monitor_width = 1920,
                            int monitor_height = 1080);

    PixelFormat desktop_format() override { return desktop_; }
    std::vector<DisplayMode> display_modes() override { return modes_; }
    bool set_display_mode(const DisplayMode& mode) override;
    void restore_display_mode() override { current_mode_.reset(); }
    void enter_full_screen_window() override;
    void leave_full_screen_window() override;
    void show_cursor(bool shown) override { window_.cursor_shown = shown; }
    void primary_changed() override { frames_shown_.fetch_add(1, std::memory_order_relaxed); }

    // Test controls: another mode list, a mode the "driver" refuses, activation
    // by another application (WM_ACTIVATEAPP; a new screen starts active).
    void set_modes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    void refuse_mode(const DisplayMode& mode) { refused_ = mode; }
    void activate(bool active);

    // The mode set full screen; none while the desktop's own is in force.
    const std::optional<DisplayMode>& current_mode() const { return current_mode_; }
    HeadlessWindow& window() { return window_; }
    std::uint64_t frames_shown() const { return frames_shown_.load(std::memory_order_relaxed); }

   private:
    PixelFormat desktop_;
    std::vector<DisplayMode> modes_;
    std::optional<DisplayMode> refused_;
    std::optional<DisplayMode> current_mode_;
    HeadlessWindow window_;
    HeadlessWindow saved_window_;
    std::atomic<std::uint64_t> frames_shown_{0};
};

}  // namespace tarnwick
