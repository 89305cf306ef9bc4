#include "host/display/surface.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace tarnwick {

namespace {

std::uint32_t read_pixel(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

void write_pixel(std::uint8_t* at, int bytes, std::uint32_t value) {
    for (int i = 0; i < bytes; ++i) at[i] = i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0;
}

std::uint8_t channel_level(std::uint32_t pixel, std::uint32_t mask) {
    if (mask == 0) return 0;
    const std::uint32_t maximum = mask >> std::countr_zero(mask);
    const std::uint32_t level = (pixel & mask) >> std::countr_zero(mask);
    return static_cast<std::uint8_t>(level * 255 / maximum);
}

// The part of `area` that lies on a width x height surface.
Rect cut_to(const Rect& area, int width, int height) {
    Rect cut{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, width),
             std::min(area.bottom, height)};
    if (cut.right < cut.left) cut.right = cut.left;
    if (cut.bottom < cut.top) cut.bottom = cut.top;
    return cut;
}

}  // namespace

bool pixel_format_for_bits(int bits, PixelFormat& format) {
    switch (bits) {
        case 8: format = {DDPF_PALETTEINDEXED8, 8, 0, 0, 0}; return true;
        // DirectDraw reports 5-5-5 as a 16-bit format; only the masks tell it from 5-6-5.
        case 15: format = {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F}; return true;
        case 16: format = {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F}; return true;
        case 24: format = {DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF}; return true;
        case 32: format = {DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF}; return true;
        default: return false;
    }
}

int bytes_per_pixel(const PixelFormat& format) {
    return std::max(1, static_cast<int>((format.bit_count + 7) / 8));
}

int nearest_palette_index(const Palette& palette, int red, int green, int blue) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 256; ++i) {
        const long dr = palette[i].red - red, dg = palette[i].green - green,
                   db = palette[i].blue - blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

Surface::Surface(int width, int height, const PixelFormat& format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pitch_(0), format_(format) {
    if (width_ == 0 || height_ == 0) width_ = height_ = 0;
    pitch_ = (width_ * bytes_per_pixel(format_) + 3) / 4 * 4;
    pixels_.assign(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(height_), 0);
}

bool Surface::lock(SurfaceLock& lock) {
    if (lost_ || locked_) return false;
    locked_ = true;
    lock = {pixels_.data(), width_, height_, pitch_, format_};
    return true;
}

void Surface::unlock() { locked_ = false; }

bool Surface::restore() {
    if (lost_ && !restorable_) return false;
    lost_ = false;
    return true;
}

bool Surface::fill(std::uint32_t colour, const Rect* area) {
    if (lost_ || locked_) return false;
    const Rect cut = cut_to(area != nullptr ? *area : Rect{0, 0, width_, height_}, width_, height_);
    const int bytes = bytes_per_pixel(format_);
    for (int y = cut.top; y < cut.bottom; ++y) {
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * pitch_;
        for (int x = cut.left; x < cut.right; ++x) write_pixel(row + x * bytes, bytes, colour);
    }
    return true;
}

bool Surface::blit_from(const Surface& source, const Rect& destination) {
    if (lost_ || locked_ || source.lost_ || source.locked_ || !(source.format_ == format_))
        return false;
    Rect reach = destination;
    reach.right = std::min(reach.right, reach.left + source.width_);
    reach.bottom = std::min(reach.bottom, reach.top + source.height_);
    const Rect cut = cut_to(reach, width_, height_);
    if (cut.left == cut.right || cut.top == cut.bottom) return true;
    const int bytes = bytes_per_pixel(format_);
    const std::size_t row_bytes = static_cast<std::size_t>(cut.right - cut.left) * bytes;
    for (int y = cut.top; y < cut.bottom; ++y) {
        const int source_y = y - destination.top;
        const int source_x = cut.left - destination.left;
        const std::uint8_t* from = source.pixels_.data() +
                                   static_cast<std::size_t>(source_y) * source.pitch_ +
                                   static_cast<std::size_t>(source_x) * bytes;
        std::uint8_t* to = pixels_.data() + static_cast<std::size_t>(y) * pitch_ +
                           static_cast<std::size_t>(cut.left) * bytes;
        // A surface may be blitted onto itself.
        std::memmove(to, from, row_bytes);
    }
    return true;
}

bool Surface::flip() {
    if (back_ == nullptr || lost_ || locked_ || back_->lost_ || back_->locked_) return false;
    if (back_->width_ != width_ || back_->height_ != height_ || !(back_->format_ == format_))
        return false;
    pixels_.swap(back_->pixels_);
    return true;
}

bool Surface::set_palette(const Palette& palette) {
    if ((format_.flags & DDPF_PALETTEINDEXED8) == 0) return false;
    palette_ = palette;
    has_palette_ = true;
    return true;
}

std::uint32_t Surface::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const int bytes = bytes_per_pixel(format_);
    return read_pixel(pixels_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes, bytes);
}

void Surface::set_pixel(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const int bytes = bytes_per_pixel(format_);
    write_pixel(pixels_.data() + static_cast<std::size_t>(y) * pitch_ + x * bytes, bytes, value);
}

void Surface::pixel_rgb(int x, int y, const Palette* palette, std::uint8_t rgb[3]) const {
    const std::uint32_t value = pixel(x, y);
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if ((format_.flags & DDPF_PALETTEINDEXED8) != 0) {
        const Palette& colours = palette != nullptr ? *palette : palette_;
        const PaletteEntry& entry = colours[value & 0xFF];
        rgb[0] = entry.red;
        rgb[1] = entry.green;
        rgb[2] = entry.blue;
        return;
    }
    rgb[0] = channel_level(value, format_.red_mask);
    rgb[1] = channel_level(value, format_.green_mask);
    rgb[2] = channel_level(value, format_.blue_mask);
}

}  // namespace tarnwick
