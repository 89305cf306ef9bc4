// What a run leaves behind: the picture on the screen and the frame buffer's hash.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ppu/frame_buffer.h"
#include "host/display/surface.h"

namespace tarnwick {

// 8-bit red, green, blue, row after row without padding.
struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// capture.cpp
// The `area` of `surface` (cut to it), palettized pixels through `palette`.
RgbPicture surface_picture(const Surface& surface, const Rect& area, const Palette* palette);
// 64-bit FNV-1a over the visible rows 8-230, columns 8-263.
std::uint64_t frame_hash(const FrameBuffer& frame);
// The hash as 16 lower-case hex digits.
std::string frame_hash_text(std::uint64_t hash);

// png.cpp
// Writes an 8-bit RGB PNG to `file`; false with `error` set when it cannot.
bool write_png(std::FILE* file, const RgbPicture& picture, std::string& error);

}  // namespace tarnwick
