#include "core/ppu/background_tiles.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/page_table.h"
#include "core/ppu/scanline.h"

namespace tarnwick {

bool palette_words_built = false;
std::uint64_t background_palettes_made = 0;

namespace {

// For each interleaved byte, the pixel values of the four pixels it holds.
using PaletteWords = std::array<PixelWord, 256>;

// Background palettes 0-3, resolved against the palette bytes last seen
// (sprites take their three colours from palette_seen). Kept between calls
// because a split screen draws many small batches per frame, and palettes
// rarely change within one.
std::array<PaletteWords, 4> palette_words;

constexpr std::uint8_t OPAQUE_BACKGROUND = 0x80;
constexpr int ATTRIBUTES = 0x3C0;

// Moves every pixel of a word one place to the right on screen.
constexpr PixelWord one_pixel_right(PixelWord word) {
    if constexpr (std::endian::native == std::endian::little) return word << 8;
    return word >> 8;
}

void build_palette_words(int palette, const std::uint8_t* colours) {
    for (int interleaved = 0; interleaved < 256; ++interleaved) {
        PixelWord word = 0;
        for (int pair = 0; pair < 4; ++pair) {
            const int colour = (interleaved >> (6 - 2 * pair)) & 3;
            std::uint8_t value = colours[colour];
            if (colour != 0) value |= OPAQUE_BACKGROUND;
            word |= PixelWord{value} << pixel_shift(2 * pair);
        }
        palette_words[palette][interleaved] = word;
    }
}

// The planes are interleaved so that one lookup yields four pixels: the even
// pairs hold the two-bit colours of pixels 0, 2, 4, 6, the odd ones of 1, 3, 5, 7.
// Applied to eight rows in one word, the masks drop the bits a shift carries
// into the neighbouring row.
constexpr PixelWord LOW_OF_PAIRS = 0x5555555555555555;
constexpr PixelWord HIGH_OF_PAIRS = 0xAAAAAAAAAAAAAAAA;

constexpr PixelWord even_pairs(PixelWord low, PixelWord high) {
    return ((low >> 1) & LOW_OF_PAIRS) | (high & HIGH_OF_PAIRS);
}

constexpr PixelWord odd_pairs(PixelWord low, PixelWord high) {
    return (low & LOW_OF_PAIRS) | ((high << 1) & HIGH_OF_PAIRS);
}

PixelWord row_pixels(const PaletteWords& words, unsigned even, unsigned odd) {
    return words[even] | one_pixel_right(words[odd]);
}

// The interleaved pairs of all eight rows of a tile.
struct TilePairs {
    std::uint8_t even[8];
    std::uint8_t odd[8];
};

TilePairs tile_pairs(const std::uint8_t* tile) {
    PixelWord low;
    PixelWord high;
    std::memcpy(&low, tile, sizeof low);
    std::memcpy(&high, tile + 8, sizeof high);
    const PixelWord even = even_pairs(low, high);
    const PixelWord odd = odd_pairs(low, high);
    TilePairs pairs;
    std::memcpy(pairs.even, &even, sizeof even);
    std::memcpy(pairs.odd, &odd, sizeof odd);
    return pairs;
}

// The tile drawn whole just left of the next one. A background is mostly
// the same few tiles side by side, and a repeat is copied from its
// neighbour's pixels rather than looked up again.
struct LeftTile {
    PixelWord low = 0, high = 0;
    const PaletteWords* words = nullptr;
};

// All eight rows of a tile, written out: whole tiles are nearly every tile
// drawn. `Pitch` is the row stride of the frame buffer or the wide layer.
template <int Pitch, std::size_t... Rows>
void store_tile_rows(std::uint8_t* out, const PaletteWords& words, const TilePairs& pairs,
                     std::index_sequence<Rows...>) {
    (store_pixels(out + Rows * Pitch, row_pixels(words, pairs.even[Rows], pairs.odd[Rows])), ...);
}

template <int Pitch, std::size_t... Rows>
void repeat_tile_rows(std::uint8_t* out, std::index_sequence<Rows...>) {
    (store_pixels(out + Rows * Pitch, load_pixels(out - 8 + Rows * Pitch)), ...);
}

template <int Pitch>
void draw_whole_tile(LeftTile& left, const std::uint8_t* tile, const PaletteWords& words,
                     std::uint8_t* out) {
    const PixelWord low = load_pixels(tile);
    const PixelWord high = load_pixels(tile + 8);
    if (low == left.low && high == left.high && &words == left.words) {
        repeat_tile_rows<Pitch>(out, std::make_index_sequence<8>());
        return;
    }
    left = {low, high, &words};
    store_tile_rows<Pitch>(out, words, tile_pairs(tile), std::make_index_sequence<8>());
}

// Rows first_row to first_row + count - 1 of a tile; a repeat of the tile
// on its left, drawn over the same rows, is copied as whole tiles are.
template <int Pitch>
void draw_part_tile(LeftTile& left, const std::uint8_t* tile, const PaletteWords& words,
                    std::uint8_t* out, int first_row, int count) {
    const PixelWord low = load_pixels(tile);
    const PixelWord high = load_pixels(tile + 8);
    if (low == left.low && high == left.high && &words == left.words) {
        for (int line = 0; line < count; ++line)
            store_pixels(out + line * Pitch, load_pixels(out - 8 + line * Pitch));
        return;
    }
    left = {low, high, &words};
    const TilePairs pairs = tile_pairs(tile);
    for (int line = 0; line < count; ++line) {
        const int pattern_row = first_row + line;
        store_pixels(out + line * Pitch,
                     row_pixels(words, pairs.even[pattern_row], pairs.odd[pattern_row]));
    }
}

// Tiles `from` to `to` - 1 of one name-table row, drawn from `out` on.
template <int Pitch>
std::uint8_t* draw_tile_span(const TileRow& row, LeftTile& left, std::uint32_t pattern_base,
                             std::uint32_t table, int from, int to, std::uint8_t* out) {
    // Taken once: a pixel store may alias any global, which would then be reloaded.
    const std::uint8_t* const names = vram + table + row.tile_row * 32;
    const std::uint8_t* const attributes = vram + table + ATTRIBUTES + (row.tile_row >> 2) * 8;
    const int attribute_shift = (row.tile_row & 2) * 2;
    const int count = row.count;
    const int first_pattern_row = row.pattern_row;
    for (int column = from; column < to; ++column, out += 8) {
        const int palette = (attributes[column >> 2] >> ((column & 2) + attribute_shift)) & 3;
        const PaletteWords& words = palette_words[palette];
        const std::uint8_t* tile = pattern_bytes(pattern_base + names[column] * 16u);
        if (count == 8) {
            draw_whole_tile<Pitch>(left, tile, words, out);
            continue;
        }
        draw_part_tile<Pitch>(left, tile, words, out, first_pattern_row, count);
    }
    return out;
}

}  // namespace

void rebuild_palette_words(const std::uint8_t* palettes) {
    for (int palette = 0; palette < 8; ++palette) {
        std::uint8_t* seen = &palette_seen[4 * palette];
        const std::uint8_t* colours = palettes + 4 * palette;
        if (palette_words_built && std::memcmp(seen, colours, 4) == 0) continue;
        std::memcpy(seen, colours, 4);
        if (palette >= 4) continue;
        build_palette_words(palette, colours);
        ++background_palettes_made;
    }
    palette_words_built = true;
}

// The row's 33 tiles run to the end of the table's row, then on in the horizontally adjacent table.
void draw_tile_row(const TileRow& row, std::uint32_t pattern_base) {
    LeftTile left;
    const int column = batch_scroll_x >> 3;
    const int rest = TILES_PER_ROW - (32 - column);
    std::uint8_t* out = frame_pixel(row.line, 8 - (batch_scroll_x & 7));
    out = draw_tile_span<FRAME_PITCH>(row, left, pattern_base, row.table, column, 32, out);
    draw_tile_span<FRAME_PITCH>(row, left, pattern_base, row.table ^ 0x400, 0, rest, out);
}

void clear_tile_row(const TileRow& row) {
    for (int line = row.line; line < row.line + row.count; ++line)
        std::memset(frame_pixel(line, 8 - (batch_scroll_x & 7)), 0, TILES_PER_ROW * 8);
}

void draw_wide_tiles(std::uint8_t* start, const TileRow& row, std::uint32_t pattern_base,
                     std::uint64_t tiles) {
    while (tiles != 0) {
        int from = std::countr_zero(tiles);
        const int to = from + std::countr_one(tiles >> from);
        tiles = to < 64 ? tiles & (~std::uint64_t{0} << to) : 0;
        LeftTile left;
        if (from < 32) {
            const int end = std::min(to, 32);
            draw_tile_span<WIDE_PITCH>(row, left, pattern_base, row.table, from, end,
                                       start + from * 8);
            from = end;
        }
        if (from < to)
            draw_tile_span<WIDE_PITCH>(row, left, pattern_base, row.table ^ 0x400, from - 32,
                                       to - 32, start + from * 8);
    }
}

}  // namespace tarnwick
