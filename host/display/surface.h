// Our DirectDraw-like surfaces: memory pixels of one format, lock and unlock,
// lost and restore, colour fill, blit, flip of a two-surface chain, an
// optional 256-entry palette and the FPS text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {

constexpr std::uint32_t DDPF_PALETTEINDEXED8 = 0x20;
constexpr std::uint32_t DDPF_RGB = 0x40;

struct PixelFormat {
    std::uint32_t flags = DDPF_RGB;
    std::uint32_t bit_count = 32;
    std::uint32_t red_mask = 0xFF0000;
    std::uint32_t green_mask = 0x00FF00;
    std::uint32_t blue_mask = 0x0000FF;

    bool operator==(const PixelFormat&) const = default;
};

// surface.cpp
// 8 (palettized), 15 (5-5-5), 16 (5-6-5), 24 or 32 bits; false for other counts.
bool pixel_format_for_bits(int bits, PixelFormat& format);
// Bytes one pixel takes in memory (at least 1).
int bytes_per_pixel(const PixelFormat& format);

struct PaletteEntry {
    std::uint8_t red, green, blue, flags;
};
using Palette = std::array<PaletteEntry, 256>;

// The index of the entry nearest to (red, green, blue); the lowest index on a tie.
int nearest_palette_index(const Palette& palette, int red, int green, int blue);

// The cell of one character of the built-in font.
constexpr int FONT_CELL_WIDTH = 8;
constexpr int FONT_CELL_HEIGHT = 8;

struct SurfaceLock {
    std::uint8_t* start = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    PixelFormat format;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

class Surface {
   public:
    // surface.cpp
    // Sizes below 1 make an empty surface; rows are padded to 4 bytes.
    Surface(int width, int height, const PixelFormat& format);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return pitch_; }
    const PixelFormat& format() const { return format_; }

    // Fails while the surface is lost or already locked.
    bool lock(SurfaceLock& lock);
    void unlock();
    bool is_lost() const { return lost_; }
    // The screen backend (or a test) loses it; an unrestorable one stays lost.
    void set_lost(bool restorable = true) {
        lost_ = true;
        restorable_ = restorable;
    }
    bool restore();
    // Colour fill of the whole surface, or of `area` (cut to the surface) when given.
    bool fill(std::uint32_t colour, const Rect* area = nullptr);
    // Copies `source` (same format) to the top left of `destination`, cut to
    // that rectangle and to this surface; no stretching.
    bool blit_from(const Surface& source, const Rect& destination);
    // Swaps the pixels of this front buffer with its attached back buffer.
    bool flip();
    Surface* back_buffer() { return back_; }
    void attach_back_buffer(Surface* back) { back_ = back; }

    // Only palettized surfaces take a palette.
    bool set_palette(const Palette& palette);
    bool has_palette() const { return has_palette_; }
    const Palette& palette() const { return palette_; }

    // font.cpp
    // Writes `text` at (x, y), white on black, in the built-in font, cut to
    // the surface. On a palettized surface white and black are the nearest
    // entries of `palette` (this surface's own when null; 255 and 0 without one).
    bool text_out(int x, int y, std::string_view text, const Palette* palette = nullptr);

    // surface.cpp
    const std::uint8_t* pixels() const { return pixels_.data(); }
    std::uint8_t* pixels() { return pixels_.data(); }
    // The raw pixel value at (x, y), 0 outside the surface.
    std::uint32_t pixel(int x, int y) const;
    // Writes the low bytes of `value` at (x, y); nothing outside the surface.
    void set_pixel(int x, int y, std::uint32_t value);
    // The pixel at (x, y) as 8-bit red, green, blue (through `palette`, or
    // this surface's own, when palettized); black outside the surface.
    void pixel_rgb(int x, int y, const Palette* palette, std::uint8_t rgb[3]) const;

   private:
    int width_, height_, pitch_;
    PixelFormat format_;
    std::vector<std::uint8_t> pixels_;
    bool locked_ = false;
    bool lost_ = false;
    bool restorable_ = true;
    bool has_palette_ = false;
    Palette palette_{};
    Surface* back_ = nullptr;
};

}  // namespace tarnwick
