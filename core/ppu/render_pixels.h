// What the renderer's background and sprite passes share: pixel words, the
// addressing of frame-buffer and pattern bytes, and the state both read.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/bus/ppu_registers.h"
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

constexpr std::uint8_t CTRL_TALL_SPRITES = 0x20;

// sprites.cpp
// For each drawn line, the sprites with a row on it (bit n: entry n), as
// the sprite table and height last placed them. A split screen draws many
// batches of a line or two; each then visits only its own sprites.
extern std::array<std::uint64_t, FRAME_ROWS> line_sprites;
// The sprite table and the sprite height they were placed from.
extern std::array<std::uint8_t, 256> line_sprites_oam;
extern int line_sprites_height;

// Apart from the test for it, which is inline: most batches find the table as they left it.
void place_sprites_on_lines(int height);
// The sprites in the bits of `sprites`, over lines first to last.
void draw_listed_sprites(std::uint64_t sprites, int first, int last, int height);

// The sprites over lines first to last, already clamped to the drawn lines.
inline void draw_sprites(int first, int last) {
    const int height = (ppu_ctrl & CTRL_TALL_SPRITES) != 0 ? 16 : 8;
    if (!fast_paths_enabled) {
        draw_listed_sprites(~std::uint64_t{0}, first, last, height);
        return;
    }
    if (height != line_sprites_height || std::memcmp(line_sprites_oam.data(), oam, sizeof oam) != 0)
        place_sprites_on_lines(height);
    // Most batches are a line or two: the first line is not a loop's.
    std::uint64_t sprites = line_sprites[static_cast<std::size_t>(first)];
    for (int line = first + 1; line <= last; ++line)
        sprites |= line_sprites[static_cast<std::size_t>(line)];
    if (sprites != 0) draw_listed_sprites(sprites, first, last, height);
}

}  // namespace tarnwick
