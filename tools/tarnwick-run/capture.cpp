/*
 * Turns what a run leaves on screen into results that can be saved or compared: a clipped RGB copy
 * of a surface, and a hash over the visible frame buffer with its text form.
 */
#include "tools/tarnwick-run/capture.h"

#include <algorithm>
#include <cstdio>

namespace tarnwick {

namespace {

constexpr std::uint64_t fnv_offset_basis = 0xCBF29CE484222325ULL;
constexpr std::uint64_t fnv_prime = 0x100000001B3ULL;

// The rows and columns the presenter shows; the margins and line 231 hold
// drawing leftovers that no one sees.
constexpr int first_row = 8, last_row = 230;
constexpr int first_column = 8, last_column = 263;

}  // namespace

RgbPicture surface_picture(const Surface& surface, const Rect& area, const Palette* palette) {
    const int left = std::clamp(area.left, 0, surface.width());
    const int top = std::clamp(area.top, 0, surface.height());
    // The lower bound is `left`, not 0, so an inverted area gives an empty picture instead of a
    // negative size. With width 256, left 300 and right 400 both become 256.
    const int right = std::clamp(area.right, left, surface.width());
    const int bottom = std::clamp(area.bottom, top, surface.height());
    RgbPicture picture;
    picture.width = right - left;
    picture.height = bottom - top;
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
    std::uint8_t* out = picture.pixels.data();
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, out += 3) surface.pixel_rgb(x, y, palette, out);
    return picture;
}

std::uint64_t frame_hash(const FrameBuffer& frame) {
    std::uint64_t hash = fnv_offset_basis;
    for (int row = first_row; row <= last_row; ++row)
        for (int column = first_column; column <= last_column; ++column) {
            // Xor before multiply makes this FNV-1a; swapping the two steps changes every hash.
            hash ^= frame.rows[row][column];
            hash *= fnv_prime;
        }
    return hash;
}

std::string frame_hash_text(std::uint64_t hash) {
    // Sixteen digits plus the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace tarnwick
