// The display: the two set-ups (window and full screen), the switch between
// them, the palettes and the surfaces the presenter draws into.
//
// The window's primary surface stands for the window's 320 x 240 picture
// area, not the whole desktop; full screen, the primary is the front of a
// flip chain of the display mode's size. A screen backend (headless, or a
// Qt view) shows shown_surface() whenever primary_changed() is called.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/display/surface.h"

namespace tarnwick {

struct DisplayMode {
    int width, height, bits, refresh;
};

// What a screen backend gives the display: the desktop's format, the mode
// list, mode changes, the window's full-screen styling and showing the primary.
// All calls come from the window thread except primary_changed, which the
// presenter makes on the emulation thread right after the flip or blit: a
// backend that paints on another thread copies shown_surface() there.
class ScreenBackend {
   public:
    virtual ~ScreenBackend() = default;
    virtual PixelFormat desktop_format() = 0;
    virtual std::vector<DisplayMode> display_modes() = 0;
    // False when the mode cannot be set; the display then falls back to a window.
    virtual bool set_display_mode(const DisplayMode& mode) = 0;
    virtual void restore_display_mode() = 0;
    // Window styling of the switch: enter saves the position and menu and makes
    // a menu-less pop-up over the screen; leave puts the framed window back.
    virtual void enter_full_screen_window() = 0;
    virtual void leave_full_screen_window() = 0;
    virtual void show_cursor(bool shown) = 0;
    // The primary (or the front of the flip chain) changed: show it.
    virtual void primary_changed() = 0;
};

constexpr int view_width = 320;
constexpr int view_height = 240;

// A logical palette record: version, entry count and the entries.
struct PaletteRecord {
    std::uint16_t version = 0;
    std::uint16_t count = 0;
    Palette entries{};
};

// The surface shown on screen (window picture area, or front buffer); null when not set up.
extern Surface* primary_surface;
// Where the presenter draws: off-screen in a window, the back buffer in full screen.
extern Surface* back_surface;
// Non-zero in full screen; the switch complements all bits.
extern std::atomic<std::int32_t> full_screen;
// Non-zero while our application is the active one; set by the screen backend.
extern std::atomic<std::int32_t> app_active;
// The window's picture area in primary coordinates: the whole primary.
extern Rect blit_rect;
// The full-screen display mode (refresh 0 = the default rate).
extern std::int32_t fullscreen_width, fullscreen_height, fullscreen_bpp, fullscreen_refresh;
// 256 host colours: the 64 NES colours, repeated, then black.
extern const Palette nes_palette;
// The entry of nes_palette that colour fills use on 8-bit surfaces: NES
// colour $0F, black. Index 0 is colour $00, a grey.
constexpr std::uint8_t BLACK_INDEX = 0x0F;
// The palette last installed full screen or read back from the system palette.
extern PaletteRecord palette_record;
// The window's palette, a copy of the system palette once the window set-up ran.
extern std::optional<Palette> window_palette;

// display.cpp
// Stores the backend (null fails); it must outlive the display.
int display_create(ScreenBackend* backend);
int display_setup(int full);
void palette_setup();
int restore_surfaces();
void release_surfaces();
void display_shutdown();
// Restores lost surfaces first; 0 when the back surface still cannot be filled.
int clear_back_surface();
// The pixel value that shows black on a surface of this format.
std::uint32_t black_pixel(const PixelFormat& format);
void toggle_display_mode();
// Selects and realizes window_palette (WM_QUERYNEWPALETTE); false without one.
bool realize_window_palette();
ScreenBackend* display_backend();
// The primary as shown: the front buffer in full screen.
const Surface* shown_surface();

}  // namespace tarnwick
