// What the renderer's background and sprite passes share: pixel words, the
// addressing of frame-buffer and pattern bytes, and the state both read.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/cartridge/page_table.h"
#include "core/ppu/frame_buffer.h"
#include "core/seam.h"

namespace tarnwick {

// Eight pixel bytes of one pattern row, stored and loaded with memcpy.
using PixelWord = std::uint64_t;

// The bit position, within a stored word, of the byte that lands on pixel `pixel`.
constexpr int pixel_shift(int pixel) {
    return 8 * (std::endian::native == std::endian::little ? pixel : 7 - pixel);
}

inline PixelWord load_pixels(const std::uint8_t* at) {
    PixelWord word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

inline void store_pixels(std::uint8_t* at, PixelWord word) { std::memcpy(at, &word, sizeof word); }

// The pieces of a row that bytes [column, column + count) fall in.
constexpr std::uint64_t pieces_of(int column, int count) {
    const int first = column >> 3, last = (column + count - 1) >> 3;
    return (std::uint64_t{2} << last) - (std::uint64_t{1} << first);
}

// Pixels are addressed within the whole frame, so that one pointer steps from row to row.
inline std::uint8_t* frame_pixel(int line, int column) {
    return reinterpret_cast<std::uint8_t*>(frame_buffer) + line * FRAME_PITCH + column;
}

// A tile's 16 bytes never straddle a 1 KB page, so one page lookup serves them all.
inline const std::uint8_t* pattern_bytes(std::uint32_t address) {
    return page_start(chr_pages[address >> 10], address & 0x1C00) + (address & 0x3FF);
}

// renderer.cpp
// The palette bytes the renderer's colours were last built from.
extern std::array<std::uint8_t, 32> palette_seen;
// For each frame-buffer row, the pieces written over its last background copy since.
extern std::array<std::uint64_t, FRAME_ROWS> written_over;

// sprites.cpp
// The sprites over lines first to last, already clamped to the drawn lines.
void draw_sprites(int first, int last);

}  // namespace tarnwick
