// The background's tiles as pixels: the palette words a tile row is looked
// up in, and runs of tiles drawn into the frame buffer or the wide layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/cartridge/cartridge.h"
#include "core/ppu/render_pixels.h"

namespace tarnwick {

constexpr std::uint32_t PALETTES = 0x3F00;
constexpr int TILES_PER_ROW = 33;
// The row stride of the wide layer: two name tables' rows of pixels.
constexpr int WIDE_PITCH = 512;

// The lines of one batch that fall within one row of tiles.
struct TileRow {
    int line;             // first frame-buffer row drawn
    int count;            // rows drawn, 1-8
    int pattern_row;      // pattern row shown on the first of them
    int tile_row;         // 0-30
    std::uint32_t table;  // name table the row starts in
};

// background_tiles.cpp
// Whether the background palettes' words have been built once.
extern bool palette_words_built;
// Moves on whenever a background palette in palette_seen changes.
extern std::uint64_t background_palettes_made;

// Whether the 32 palette bytes still hold what palette_seen holds; word by
// word, without a library call, since every batch asks.
inline bool palettes_as_seen(const std::uint8_t* palettes) {
    std::uint64_t differ = 0;
    for (std::size_t at = 0; at < palette_seen.size(); at += sizeof(PixelWord))
        differ |= load_pixels(palettes + at) ^ load_pixels(palette_seen.data() + at);
    return differ == 0;
}

// Builds the words of the palettes that differ from palette_seen.
void rebuild_palette_words(const std::uint8_t* palettes);

// The test inline, the rare rebuild apart.
inline void refresh_palette_words() {
    const std::uint8_t* palettes = vram + PALETTES;
    if (!palette_words_built || !palettes_as_seen(palettes)) rebuild_palette_words(palettes);
}

// The batch's 33 tiles of one row into the frame buffer, at the batch's scroll.
void draw_tile_row(const TileRow& row, std::uint32_t pattern_base);
// The same place, cleared.
void clear_tile_row(const TileRow& row);
// Wide tiles in the bits of `tiles` for the lines of one row, from `start`,
// the row's first wide line; runs of them that cross into the adjacent
// table carry on there.
void draw_wide_tiles(std::uint8_t* start, const TileRow& row, std::uint32_t pattern_base,
                     std::uint64_t tiles);

}  // namespace tarnwick
