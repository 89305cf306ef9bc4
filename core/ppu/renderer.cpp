#include "core/ppu/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"

namespace tarnwick {

// On from program start, so a run without the Video dialog (the headless runner) draws everything.
std::atomic<std::int32_t> show_background{1};
std::atomic<std::int32_t> show_sprites{1};

namespace {

// Eight pixel bytes of one pattern row, stored and loaded with memcpy.
using PixelWord = std::uint64_t;
// For each interleaved byte, the pixel values of the four pixels it holds.
using PaletteWords = std::array<PixelWord, 256>;

// Background palettes 0-3 then sprite palettes 0-3, resolved against the palette
// bytes last seen. Kept between calls because a split screen draws many small
// batches per frame, and palettes rarely change within one.
std::array<PaletteWords, 8> palette_words;
std::array<std::uint8_t, 32> palette_seen;
bool palette_words_built = false;

// For each drawn line, the sprites with a row on it (bit n: entry n), as
// the sprite table and height last seen place them. A split screen draws
// many batches of a line or two; each then visits only its own sprites.
std::array<std::uint64_t, 240> line_sprites;
std::array<std::uint8_t, 256> line_sprites_oam;
int line_sprites_height = 0;

// What a line of the background layer was drawn from. A line drawn again
// from the same batch start, scroll, table bits, pattern pages and VRAM
// comes out the same, so it is copied from the layer instead.
struct LayerLine {
    std::uint64_t epoch = 0;  // vram_epoch when drawn; 0: never drawn
    int first = 0;            // the batch's first line
    std::uint8_t scroll_x = 0, scroll_y = 0, ctrl = 0, shown = 0;
    std::array<PageEntry, 4> patterns{};      // the background's four pattern pages
    std::array<std::uint8_t, 16> palettes{};  // the background palettes, as drawn

    bool operator==(const LayerLine&) const = default;
};

// The backgrounds last drawn, without the sprites drawn over them; each
// line with what it was drawn from and the number of the drawing, shared by
// the lines of one batch.
FrameBuffer background_layer;
std::array<LayerLine, FRAME_ROWS> layer_lines;
std::array<std::uint32_t, FRAME_ROWS> layer_drawings{};
std::uint32_t layer_drawings_made = 0;
// Where the background is being drawn: the frame buffer or the layer.
std::uint8_t* background_target = nullptr;

// For each frame-buffer row, the layer drawing last copied into it (0: none
// since the record began) and the pieces written over that copy since: a
// row copied again from the same drawing changes only there.
std::array<std::uint32_t, FRAME_ROWS> copied_drawings{};
std::array<std::uint64_t, FRAME_ROWS> written_over{};
constexpr std::uint64_t WHOLE_ROW = (std::uint64_t{1} << (FRAME_PITCH / 8)) - 1;
static_assert(FRAME_PITCH % 8 == 0 && FRAME_PITCH / 8 < 64);

constexpr std::uint8_t MASK_BACKGROUND = 0x08;
constexpr std::uint8_t MASK_SPRITES = 0x10;
constexpr std::uint8_t CTRL_NAME_TABLE = 0x03;
constexpr std::uint8_t CTRL_SPRITE_PATTERNS = 0x08;
constexpr std::uint8_t CTRL_BACKGROUND_PATTERNS = 0x10;
constexpr std::uint8_t CTRL_TALL_SPRITES = 0x20;
constexpr std::uint8_t SPRITE_PALETTE = 0x03;
constexpr std::uint8_t SPRITE_BEHIND = 0x20;
constexpr std::uint8_t SPRITE_FLIP_X = 0x40;
constexpr std::uint8_t SPRITE_FLIP_Y = 0x80;
constexpr std::uint8_t OPAQUE_BACKGROUND = 0x80;

constexpr std::uint32_t NAME_TABLES = 0x2000;
constexpr int ATTRIBUTES = 0x3C0;
constexpr std::uint32_t PALETTES = 0x3F00;
constexpr int TILES_PER_ROW = 33;
constexpr int TILE_ROWS = 30;
constexpr int SPRITE_COUNT = 64;
constexpr PixelWord EVERY_BYTE = 0x0101010101010101;

// The bit position, within a stored word, of the byte that lands on pixel `pixel`.
constexpr int pixel_shift(int pixel) {
    return 8 * (std::endian::native == std::endian::little ? pixel : 7 - pixel);
}

// Moves every pixel of a word one place to the right on screen.
constexpr PixelWord one_pixel_right(PixelWord word) {
    if constexpr (std::endian::native == std::endian::little) return word << 8;
    return word >> 8;
}

// $FF on each pixel whose bit is set in a pattern byte (bit 7 is pixel 0).
constexpr auto pixels_of_bits = [] {
    std::array<PixelWord, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int pixel = 0; pixel < 8; ++pixel)
            if ((bits & (0x80 >> pixel)) != 0) table[bits] |= PixelWord{0xFF} << pixel_shift(pixel);
    return table;
}();

// A pattern byte mirrored, for horizontally flipped sprites.
constexpr auto reversed_bits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int bit = 0; bit < 8; ++bit)
            if ((bits & (1 << bit)) != 0) table[bits] |= static_cast<std::uint8_t>(0x80 >> bit);
    return table;
}();

void build_palette_words(int palette, const std::uint8_t* colours) {
    const bool background = palette < 4;
    for (int interleaved = 0; interleaved < 256; ++interleaved) {
        PixelWord word = 0;
        for (int pair = 0; pair < 4; ++pair) {
            const int colour = (interleaved >> (6 - 2 * pair)) & 3;
            std::uint8_t value = colours[colour];
            if (background && colour != 0) value |= OPAQUE_BACKGROUND;
            word |= PixelWord{value} << pixel_shift(2 * pair);
        }
        palette_words[palette][interleaved] = word;
    }
}

void refresh_palette_words() {
    const std::uint8_t* palettes = vram + PALETTES;
    if (palette_words_built && std::memcmp(palette_seen.data(), palettes, palette_seen.size()) == 0)
        return;
    for (int palette = 0; palette < 8; ++palette) {
        std::uint8_t* seen = &palette_seen[4 * palette];
        const std::uint8_t* colours = palettes + 4 * palette;
        if (palette_words_built && std::memcmp(seen, colours, 4) == 0) continue;
        std::memcpy(seen, colours, 4);
        build_palette_words(palette, colours);
    }
    palette_words_built = true;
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

PixelWord load_pixels(const std::uint8_t* at) {
    PixelWord word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void store_pixels(std::uint8_t* at, PixelWord word) { std::memcpy(at, &word, sizeof word); }

// The pieces of a row that bytes [column, column + count) fall in.
constexpr std::uint64_t pieces_of(int column, int count) {
    const int first = column >> 3, last = (column + count - 1) >> 3;
    return (std::uint64_t{2} << last) - (std::uint64_t{1} << first);
}

// Rows first to last were written outside any layer copy, from end to end.
void rows_written(int first, int last) {
    for (int line = first; line <= last; ++line) {
        frame_changes.rows[static_cast<std::size_t>(line)] |= WHOLE_ROW;
        copied_drawings[static_cast<std::size_t>(line)] = 0;
    }
}

// Pixels are addressed within the whole frame, so that one pointer steps from row to row.
std::uint8_t* frame_pixel(int line, int column) {
    return reinterpret_cast<std::uint8_t*>(frame_buffer) + line * FRAME_PITCH + column;
}

std::uint8_t* background_pixel(int line, int column) {
    return background_target + line * FRAME_PITCH + column;
}

// A tile's 16 bytes never straddle a 1 KB page, so one page lookup serves them all.
const std::uint8_t* pattern_bytes(std::uint32_t address) {
    return page_start(chr_pages[address >> 10], address & 0x1C00) + (address & 0x3FF);
}

// The tile drawn whole just left of the next one. A background is mostly
// the same few tiles side by side, and a repeat is copied from its
// neighbour's pixels rather than looked up again.
struct LeftTile {
    PixelWord low = 0, high = 0;
    const PaletteWords* words = nullptr;
};

// All eight rows of a tile, written out: whole tiles are nearly every tile drawn.
template <std::size_t... Rows>
void store_tile_rows(std::uint8_t* out, const PaletteWords& words, const TilePairs& pairs,
                     std::index_sequence<Rows...>) {
    (store_pixels(out + Rows * FRAME_PITCH, row_pixels(words, pairs.even[Rows], pairs.odd[Rows])),
     ...);
}

template <std::size_t... Rows>
void repeat_tile_rows(std::uint8_t* out, std::index_sequence<Rows...>) {
    (store_pixels(out + Rows * FRAME_PITCH, load_pixels(out - 8 + Rows * FRAME_PITCH)), ...);
}

void draw_whole_tile(LeftTile& left, const std::uint8_t* tile, const PaletteWords& words,
                     std::uint8_t* out) {
    const PixelWord low = load_pixels(tile);
    const PixelWord high = load_pixels(tile + 8);
    if (low == left.low && high == left.high && &words == left.words) {
        repeat_tile_rows(out, std::make_index_sequence<8>());
        return;
    }
    left = {low, high, &words};
    store_tile_rows(out, words, tile_pairs(tile), std::make_index_sequence<8>());
}

// Rows first_row to first_row + count - 1 of a tile; a repeat of the tile
// on its left, drawn over the same rows, is copied as whole tiles are.
void draw_part_tile(LeftTile& left, const std::uint8_t* tile, const PaletteWords& words,
                    std::uint8_t* out, int first_row, int count) {
    const PixelWord low = load_pixels(tile);
    const PixelWord high = load_pixels(tile + 8);
    if (low == left.low && high == left.high && &words == left.words) {
        for (int line = 0; line < count; ++line)
            store_pixels(out + line * FRAME_PITCH, load_pixels(out - 8 + line * FRAME_PITCH));
        return;
    }
    left = {low, high, &words};
    const TilePairs pairs = tile_pairs(tile);
    for (int line = 0; line < count; ++line) {
        const int pattern_row = first_row + line;
        store_pixels(out + line * FRAME_PITCH,
                     row_pixels(words, pairs.even[pattern_row], pairs.odd[pattern_row]));
    }
}

// The lines of one batch that fall within one row of tiles.
struct TileRow {
    int line;             // first frame-buffer row drawn
    int count;            // rows drawn, 1-8
    int pattern_row;      // pattern row shown on the first of them
    int tile_row;         // 0-30
    std::uint32_t table;  // name table the row starts in
};

// Tiles `from` to `to` - 1 of one name-table row, drawn from `out` on.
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
            draw_whole_tile(left, tile, words, out);
            continue;
        }
        draw_part_tile(left, tile, words, out, first_pattern_row, count);
    }
    return out;
}

// The row's 33 tiles run to the end of the table's row, then on in the horizontally adjacent table.
void draw_tile_row(const TileRow& row, std::uint32_t pattern_base) {
    LeftTile left;
    const int column = batch_scroll_x >> 3;
    const int rest = TILES_PER_ROW - (32 - column);
    std::uint8_t* out = background_pixel(row.line, 8 - (batch_scroll_x & 7));
    out = draw_tile_span(row, left, pattern_base, row.table, column, 32, out);
    draw_tile_span(row, left, pattern_base, row.table ^ 0x400, 0, rest, out);
}

void clear_tile_row(const TileRow& row) {
    for (int line = row.line; line < row.line + row.count; ++line)
        std::memset(background_pixel(line, 8 - (batch_scroll_x & 7)), 0, TILES_PER_ROW * 8);
}

void paint_background(int first, int last, bool shown) {
    const std::uint32_t pattern_base = (ppu_ctrl & CTRL_BACKGROUND_PATTERNS) != 0 ? 0x1000 : 0;
    const int y = first + batch_scroll_y;
    TileRow row{first, 0, y & 7, y >> 3, NAME_TABLES + (ppu_ctrl & CTRL_NAME_TABLE) * 0x400u};
    while (row.line <= last) {
        row.count = std::min(8 - row.pattern_row, last - row.line + 1);
        // Tested once per row, so a row of 60 becomes 30: the attribute bytes
        // are drawn as tiles, still inside the table.
        if (row.tile_row >= TILE_ROWS) {
            row.tile_row -= TILE_ROWS;
            row.table ^= 0x800;
        }
        if (shown) {
            draw_tile_row(row, pattern_base);
        } else {
            clear_tile_row(row);
        }
        row.line += row.count;
        row.pattern_row = 0;
        ++row.tile_row;
    }
}

LayerLine layer_key(int first, bool shown) {
    LayerLine key{
        vram_epoch,
        first,
        batch_scroll_x,
        batch_scroll_y,
        static_cast<std::uint8_t>(ppu_ctrl & (CTRL_BACKGROUND_PATTERNS | CTRL_NAME_TABLE)),
        static_cast<std::uint8_t>(shown ? 1 : 0)};
    const int half = (ppu_ctrl & CTRL_BACKGROUND_PATTERNS) != 0 ? 4 : 0;
    for (int page = 0; page < 4; ++page) key.patterns[page] = chr_pages[half + page];
    std::memcpy(key.palettes.data(), palette_seen.data(), key.palettes.size());
    return key;
}

// A copy of the line's drawing into its frame-buffer row puts back what was
// written over the same drawing's last copy; any other changes all it covers.
void copied_into(int line, int left) {
    const auto at = static_cast<std::size_t>(line);
    std::uint64_t changed = written_over[at];
    if (copied_drawings[at] != layer_drawings[at]) {
        changed = pieces_of(left, TILES_PER_ROW * 8);
        copied_drawings[at] = layer_drawings[at];
    }
    frame_changes.rows[at] |= changed;
    written_over[at] = 0;
}

// Whether the line's frame-buffer row holds its drawing's last copy with
// nothing written over it; known only while the renderer alone writes there.
bool still_holds_copy(int line) {
    const auto at = static_cast<std::size_t>(line);
    return frame_changes.recorded && copied_drawings[at] == layer_drawings[at] &&
           written_over[at] == 0;
}

// The batch's background, drawn into the layer unless the layer already
// holds it, then copied under the sprites.
void draw_background(int first, int last) {
    const bool shown = show_background.load(std::memory_order_relaxed) != 0;
    if (!fast_paths_enabled) {
        background_target = reinterpret_cast<std::uint8_t*>(frame_buffer);
        paint_background(first, last, shown);
        rows_written(first, last);
        return;
    }
    const LayerLine key = layer_key(first, shown);
    const auto at = [](int line) { return static_cast<std::size_t>(line); };
    // The lines of one drawing share its key, so one comparison serves them all.
    bool kept = layer_lines[at(first)] == key;
    for (int line = first + 1; line <= last && kept; ++line)
        kept = layer_drawings[at(line)] == layer_drawings[at(first)];
    if (!kept) {
        background_target = reinterpret_cast<std::uint8_t*>(&background_layer);
        paint_background(first, last, shown);
        ++layer_drawings_made;
        for (int line = first; line <= last; ++line) {
            layer_lines[at(line)] = key;
            layer_drawings[at(line)] = layer_drawings_made;
        }
    }
    const int left = 8 - (batch_scroll_x & 7);
    for (int line = first; line <= last; ++line) {
        if (still_holds_copy(line)) continue;
        std::memcpy(&frame_buffer->rows[line][left], &background_layer.rows[line][left],
                    TILES_PER_ROW * 8);
        copied_into(line, left);
    }
}

// The drawn pixels of a mirrored pattern byte, for horizontally flipped sprites.
constexpr auto mirrored_pixels_of_bits = [] {
    std::array<PixelWord, 256> table{};
    for (int bits = 0; bits < 256; ++bits) table[bits] = pixels_of_bits[reversed_bits[bits]];
    return table;
}();

// A sprite palette's three drawn colours, each on every pixel of a word.
struct SpriteColours {
    PixelWord one, two, two_to_three;  // the last: the bits that differ between 2 and 3
};

// Rows `row`, `row + step`, ... of a sprite, one frame row apart. Each
// pixel's colour is picked from its two plane bits, spread to whole bytes.
template <bool FlipX, bool Behind>
void draw_sprite_rows(std::uint8_t* out, const std::uint8_t* tiles, int row, int step, int count,
                      const SpriteColours colours) {
    const auto& pixels_of = FlipX ? mirrored_pixels_of_bits : pixels_of_bits;
    for (int i = 0; i < count; ++i, row += step, out += FRAME_PITCH) {
        // Rows 8-15 of a tall sprite come from the following tile, 16 bytes on.
        const std::uint8_t* pattern = tiles + (row & 7) + (row & 8) * 2;
        const PixelWord low = pixels_of[pattern[0]];
        const PixelWord high = pixels_of[pattern[8]];
        PixelWord written = low | high;
        const PixelWord pixels = load_pixels(out);
        // Bit 7 of a pixel byte is set only where the background is opaque.
        if constexpr (Behind) written &= ~(((pixels >> 7) & EVERY_BYTE) * 0xFF);
        // Colour 2 or 3 by the low plane, then 1 or that by the high plane;
        // pixels with neither bit are left out by `written`.
        const PixelWord upper = colours.two ^ (colours.two_to_three & low);
        const PixelWord drawn = colours.one ^ ((colours.one ^ upper) & high);
        store_pixels(out, (pixels & ~written) | (drawn & written));
    }
}

void draw_sprite(const std::uint8_t* entry, int height, std::uint32_t small_base, int first,
                 int last) {
    const int top = entry[0];
    const int from = std::max(first, top);
    const int to = std::min(last, top + height - 1);
    if (to < from) return;
    const unsigned tile = entry[1];
    const unsigned attributes = entry[2];
    // A tall sprite's tile pair is 32-byte aligned, so it too lies within one page.
    const std::uint8_t* tiles = pattern_bytes(
        height == 16 ? (tile & 1) * 0x1000 + (tile & 0xFE) * 16 : small_base + tile * 16);
    // The colours palette_words was last built from.
    const std::uint8_t* palette = &palette_seen[16 + 4 * (attributes & SPRITE_PALETTE)];
    const SpriteColours colours{palette[1] * EVERY_BYTE, palette[2] * EVERY_BYTE,
                                (palette[2] ^ palette[3]) * EVERY_BYTE};
    const bool flip_y = (attributes & SPRITE_FLIP_Y) != 0;
    const int row = flip_y ? top + height - 1 - from : from - top;
    const int step = flip_y ? -1 : 1;
    const int count = to - from + 1;
    std::uint8_t* out = frame_pixel(from, 8 + entry[3]);
    switch (attributes & (SPRITE_FLIP_X | SPRITE_BEHIND)) {
        case 0: draw_sprite_rows<false, false>(out, tiles, row, step, count, colours); break;
        case SPRITE_BEHIND:
            draw_sprite_rows<false, true>(out, tiles, row, step, count, colours);
            break;
        case SPRITE_FLIP_X:
            draw_sprite_rows<true, false>(out, tiles, row, step, count, colours);
            break;
        default: draw_sprite_rows<true, true>(out, tiles, row, step, count, colours); break;
    }
    // Apart from the drawing, whose byte stores would have every mark reloaded.
    const std::uint64_t pieces = pieces_of(8 + entry[3], 8);
    for (int line = from; line <= to; ++line) {
        frame_changes.rows[static_cast<std::size_t>(line)] |= pieces;
        written_over[static_cast<std::size_t>(line)] |= pieces;
    }
}

void place_sprites_on_lines(int height) {
    line_sprites.fill(0);
    for (int entry = 0; entry < SPRITE_COUNT; ++entry) {
        const int top = oam[entry * 4];
        const int bottom = std::min(top + height - 1, LAST_DRAWN_LINE);
        for (int line = std::max(top, FIRST_DRAWN_LINE); line <= bottom; ++line)
            line_sprites[static_cast<std::size_t>(line)] |= std::uint64_t{1} << entry;
    }
    std::memcpy(line_sprites_oam.data(), oam, sizeof oam);
    line_sprites_height = height;
}

// The sprites with a row on lines first to last.
std::uint64_t sprites_on_lines(int first, int last, int height) {
    if (!fast_paths_enabled) return ~std::uint64_t{0};
    if (height != line_sprites_height || std::memcmp(line_sprites_oam.data(), oam, sizeof oam) != 0)
        place_sprites_on_lines(height);
    std::uint64_t sprites = 0;
    for (int line = first; line <= last; ++line)
        sprites |= line_sprites[static_cast<std::size_t>(line)];
    return sprites;
}

void draw_sprites(int first, int last) {
    const int height = (ppu_ctrl & CTRL_TALL_SPRITES) != 0 ? 16 : 8;
    const std::uint32_t small_base = (ppu_ctrl & CTRL_SPRITE_PATTERNS) != 0 ? 0x1000 : 0;
    // Lower entries are drawn later, so sprite 0 ends up in front of all others.
    for (std::uint64_t sprites = sprites_on_lines(first, last, height); sprites != 0;) {
        const int entry = 63 - std::countl_zero(sprites);
        sprites &= ~(std::uint64_t{1} << entry);
        draw_sprite(&oam[entry * 4], height, small_base, first, last);
    }
}

// Keeps every write inside rows 8-231, whatever a caller asks for.
bool clamp_lines(int& first, int& last) {
    first = std::max(first, FIRST_DRAWN_LINE);
    last = std::min(last, LAST_DRAWN_LINE);
    return first <= last && frame_buffer != nullptr && vram != nullptr;
}

}  // namespace

void render_lines(int first, int last) {
    if (!clamp_lines(first, last)) return;
    if ((ppu_mask & MASK_BACKGROUND) == 0) {
        for (int line = first; line <= last; ++line)
            std::memset(frame_buffer->rows[line], 0, FRAME_PITCH);
        rows_written(first, last);
        return;
    }
    refresh_palette_words();
    draw_background(first, last);
    if ((ppu_mask & MASK_SPRITES) != 0 && show_sprites.load(std::memory_order_relaxed) != 0)
        draw_sprites(first, last);
}

void render_sprites(int first, int last) {
    if (!clamp_lines(first, last)) return;
    refresh_palette_words();
    draw_sprites(first, last);
}

void frame_changes_begin() {
    frame_changes.rows.fill(WHOLE_ROW);
    copied_drawings.fill(0);
    written_over.fill(0);
    frame_changes.recorded = true;
}

void frame_changes_end() { frame_changes.recorded = false; }

}  // namespace tarnwick
