// The display: the two set-ups (window and full screen), the switch between
// them, the palettes and the surfaces the presenter draws into.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/display/surface.h"

namespace tarnwick {

struct DisplayMode {
    int width, height, bits, refresh;
};

// What a screen backend gives the display: the desktop's format, the mode
// list, mode changes, the window's full-screen styling and showing the primary.
class ScreenBackend {
public:
    virtual ~ScreenBackend() = default;
    virtual PixelFormat desktop_format() = 0;
    virtual std::vector<DisplayMode> display_modes() = 0;
    virtual bool set_display_mode(const DisplayMode& mode) = 0;
    virtual void restore_display_mode() = 0;
    // Window styling of the switch: pop-up without menu, or the framed window back.
    virtual void enter_full_screen_window() = 0;
    virtual void leave_full_screen_window() = 0;
    virtual void show_cursor(bool shown) = 0;
    // The primary (or the front of the flip chain) changed: show it.
    virtual void primary_changed() = 0;
};

constexpr int view_width = 320;
constexpr int view_height = 240;

extern Surface* primary_surface;
extern Surface* back_surface;
extern std::atomic<std::int32_t> full_screen;
extern std::atomic<std::int32_t> app_active;
extern Rect blit_rect;
extern std::int32_t fullscreen_width, fullscreen_height, fullscreen_bpp, fullscreen_refresh;
// 256 host colours: the 64 NES colours, repeated, then black.
extern const Palette nes_palette;

// display.cpp
int display_create(ScreenBackend* backend);
int display_setup(int full);
void palette_setup();
int restore_surfaces();
void release_surfaces();
void display_shutdown();
int clear_back_surface();
void toggle_display_mode();
ScreenBackend* display_backend();
// The primary as shown: the front buffer in full screen.
const Surface* shown_surface();

}  // namespace tarnwick
