#include "host/display/display.h"

#include <algorithm>
#include <memory>

#include "host/display/presenter.h"

namespace tarnwick {

Surface* primary_surface = nullptr;
Surface* back_surface = nullptr;
std::atomic<std::int32_t> full_screen{0};
std::atomic<std::int32_t> app_active{0};
// The window's picture area is the whole primary, so it never moves.
Rect blit_rect{0, 0, view_width, view_height};
std::int32_t fullscreen_width = 320, fullscreen_height = 240, fullscreen_bpp = 8,
             fullscreen_refresh = 0;
PaletteRecord palette_record;
std::optional<Palette> window_palette;
namespace {
// Stands for the DirectDraw object: present from display_create to display_shutdown.
ScreenBackend* screen_backend = nullptr;
// The surfaces primary_surface and back_surface point at.
std::unique_ptr<Surface> primary_storage;
std::unique_ptr<Surface> back_storage;
}  // namespace

namespace {

void create_window_surfaces() {
    const PixelFormat desktop = screen_backend->desktop_format();
    primary_storage = std::make_unique<Surface>(view_width, view_height, desktop);
    primary_surface = primary_storage.get();
    back_storage = std::make_unique<Surface>(view_width, view_height, desktop);
    back_surface = back_storage.get();
}

bool create_flip_chain() {
    PixelFormat format;
    if (!pixel_format_for_bits(fullscreen_bpp, format) || fullscreen_width <= 0 ||
        fullscreen_height <= 0)
        return false;
    primary_storage = std::make_unique<Surface>(fullscreen_width, fullscreen_height, format);
    primary_surface = primary_storage.get();
    back_storage = std::make_unique<Surface>(fullscreen_width, fullscreen_height, format);
    back_surface = back_storage.get();
    primary_surface->attach_back_buffer(back_surface);
    return true;
}

void full_screen_palette() {
    copy_blocks(palette_record.entries.data(), nes_palette.data(), sizeof(Palette));
    // Fails, harmlessly, in a mode that is not palettized.
    primary_surface->set_palette(palette_record.entries);
}

void window_palette_steps() {
    // The system palette is the 8-bit screen's palette, our primary's. Realizing
    // the NES colours into it always (not only once a full-screen set-up has
    // filled the record) keeps a palettized window from showing wrong colours.
    primary_surface->set_palette(nes_palette);
    if (primary_surface->has_palette()) palette_record.entries = primary_surface->palette();
    palette_record.version = 0x300;
    palette_record.count = 256;
    window_palette = palette_record.entries;
    realize_window_palette();
}

void back_to_window() {
    release_surfaces();
    screen_backend->restore_display_mode();
    display_setup(0);
    screen_backend->leave_full_screen_window();
}

}  // namespace

int display_create(ScreenBackend* backend) {
    screen_backend = backend;
    return backend != nullptr ? 1 : 0;
}

ScreenBackend* display_backend() { return screen_backend; }

const Surface* shown_surface() { return primary_surface; }

int display_setup(int full) {
    if (screen_backend == nullptr) return 0;
    full_screen.store(full);
    if (full != 0) {
        const DisplayMode mode{fullscreen_width, fullscreen_height, fullscreen_bpp,
                               fullscreen_refresh};
        if (!screen_backend->set_display_mode(mode)) full_screen.store(0);
    }
    if (full_screen.load() != 0) {
        if (!create_flip_chain()) return 0;
    } else {
        create_window_surfaces();
    }
    // New surfaces start black, the front of a flip chain too.
    primary_surface->fill(black_pixel(primary_surface->format()));
    back_surface->fill(black_pixel(back_surface->format()));
    palette_setup();
    return 1;
}

void palette_setup() {
    if (primary_surface == nullptr) return;
    if (full_screen.load() != 0)
        full_screen_palette();
    else
        window_palette_steps();
}

bool realize_window_palette() {
    if (!window_palette || primary_surface == nullptr) return false;
    primary_surface->set_palette(*window_palette);
    return true;
}

int restore_surfaces() {
    if (primary_surface == nullptr || !primary_surface->restore()) return 0;
    return back_surface != nullptr && back_surface->restore() ? 1 : 0;
}

void release_surfaces() {
    if (screen_backend == nullptr) return;
    if (primary_surface != nullptr) primary_surface->attach_back_buffer(nullptr);
    back_surface = nullptr;
    back_storage.reset();
    primary_surface = nullptr;
    primary_storage.reset();
}

void display_shutdown() {
    if (screen_backend != nullptr) {
        if (full_screen.load() != 0) screen_backend->restore_display_mode();
        screen_backend = nullptr;
    }
    window_palette.reset();
}

int clear_back_surface() {
    if (back_surface == nullptr) return 0;
    // Lost while no run presented (which restores), it would fail every later run.
    if (primary_surface->is_lost() || back_surface->is_lost()) restore_surfaces();
    SurfaceLock lock;
    if (!back_surface->lock(lock)) return 0;
    std::fill_n(lock.start,
                static_cast<std::size_t>(lock.pitch) * static_cast<std::size_t>(lock.height),
                static_cast<std::uint8_t>(black_pixel(lock.format)));
    back_surface->unlock();
    return 1;
}

std::uint32_t black_pixel(const PixelFormat& format) {
    return (format.flags & DDPF_PALETTEINDEXED8) != 0 ? BLACK_INDEX : 0;
}

void toggle_display_mode() {
    if (screen_backend == nullptr) return;
    const std::int32_t toggled = ~full_screen.load();
    full_screen.store(toggled);
    release_surfaces();
    if (toggled != 0) {
        screen_backend->enter_full_screen_window();
        // A refused mode, or surfaces that cannot be made, leave a working
        // window instead, with full_screen saying so.
        if (display_setup(toggled) == 0 || full_screen.load() == 0) back_to_window();
    } else {
        back_to_window();
    }
    // Every path went through display_setup, whose new surfaces start black.
    screen_backend->show_cursor(full_screen.load() == 0);
}

}  // namespace tarnwick
