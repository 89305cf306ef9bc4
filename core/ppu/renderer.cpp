#include "core/ppu/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "core/ppu/render_pixels.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"

namespace tarnwick {

// On from program start, so a run without the Video dialog (the headless runner) draws everything.
std::atomic<std::int32_t> show_background{1};
std::atomic<std::int32_t> show_sprites{1};

std::array<std::uint8_t, 32> palette_seen;
std::array<std::uint64_t, FRAME_ROWS> written_over{};

namespace {

// For each interleaved byte, the pixel values of the four pixels it holds.
using PaletteWords = std::array<PixelWord, 256>;

// Background palettes 0-3, resolved against the palette bytes last seen
// (sprites take their three colours from palette_seen). Kept between calls
// because a split screen draws many small batches per frame, and palettes
// rarely change within one.
std::array<PaletteWords, 4> palette_words;
bool palette_words_built = false;
// Moves on whenever a background palette in palette_seen changes.
std::uint64_t background_palettes_made = 0;

// Each drawn line's row of tiles, 64 wide: the 32 of its name table, then
// the 32 of the horizontally adjacent one. A batch at any horizontal scroll
// takes its 33 tiles from there, so a row that only moves sideways from one
// frame to the next is drawn once, not on every line of every frame.
constexpr int WIDE_PITCH = 512;
struct WideRows {
    std::uint8_t rows[FRAME_ROWS][WIDE_PITCH];
};
WideRows wide_layer;

// The pattern pages and palettes a background is drawn with. A split
// screen switches among a few; a line names the one it was drawn with by
// number, which no other one ever gets, so that its key stays small.
struct DrawnWith {
    std::array<PageEntry, 4> patterns{};      // the background's four pattern pages
    std::array<std::uint8_t, 16> palettes{};  // the background palettes, as drawn
    std::uint8_t pattern_half = 0;

    bool operator==(const DrawnWith&) const = default;
};
constexpr int KNOWN_DRAWN_WITH = 8;
std::array<DrawnWith, KNOWN_DRAWN_WITH> drawn_with;
std::array<std::uint64_t, KNOWN_DRAWN_WITH> drawn_with_numbers{};  // 0: unused
std::uint64_t drawn_with_made = 0;
int drawn_with_last = 0;
int drawn_with_replaced = 0;

// What the last number was found for; while it holds, the number holds,
// and a batch need not build and look up its DrawnWith again.
struct DrawnWithInputs {
    std::array<PageEntry, 4> patterns{};
    std::uint64_t palettes = 0;  // background_palettes_made
    std::uint64_t pattern_half = 0;
};
DrawnWithInputs drawn_with_inputs;
std::uint64_t drawn_with_found = 0;  // 0: none yet

// What a wide line's pixels are drawn from; the scroll is not in it.
struct WideKey {
    std::uint64_t epoch = 0;       // vram_epoch when drawn; 0: never drawn
    std::uint64_t drawn_with = 0;  // its number
    std::uint32_t table = 0;       // after the wrap past tile row 29
    std::uint8_t tile_row = 0, pattern_row = 0;

    bool operator==(const WideKey&) const = default;
};

struct WideLine {
    WideKey key;
    std::uint64_t drawn = 0;    // bit n: tile n holds what the key draws
    std::uint64_t drawing = 0;  // new with every new key, so that copies know it changed
};
std::array<WideLine, FRAME_ROWS> wide_lines;
// The drawing number of the cleared row shown in place of a hidden background; no wide line has it.
constexpr std::uint64_t CLEARED = 1;
std::uint64_t wide_drawings_made = CLEARED;

// A batch as last seen starting on its line, with the wide tiles all its
// lines held then. The same batch again, with no wide line given a new key
// since, finds every tile it needs drawn if they are among those: at any
// horizontal scroll they cover.
struct BatchSeen {
    std::uint64_t epoch = 0, drawn_with = 0, drawings = 0;
    // A byte each: the last line, the name-table bits and the vertical
    // scroll. 0: none seen, no batch ends on line 0.
    std::uint64_t shape = 0;
    std::uint64_t tiles = 0;
};

constexpr std::uint64_t batch_shape(int last, unsigned tables, unsigned scroll_y) {
    return static_cast<std::uint64_t>(last) | tables << 8 | scroll_y << 16;
}

// Word by word, without branches: every batch asks.
bool finds_its_tiles(const BatchSeen& seen, std::uint64_t drawn_with_number, std::uint64_t shape,
                     std::uint64_t needed) {
    return ((seen.epoch ^ vram_epoch) | (seen.drawn_with ^ drawn_with_number) |
            (seen.drawings ^ wide_drawings_made) | (seen.shape ^ shape) | (needed & ~seen.tiles)) ==
           0;
}
std::array<BatchSeen, FRAME_ROWS> batches_seen;

// For each frame-buffer row, the wide drawing and scroll it was last copied
// from (0: none since the record began). With the pieces written over it
// since, the same copy again changes the row only there.
std::array<std::uint64_t, FRAME_ROWS> last_copies{};
constexpr std::uint64_t WHOLE_ROW = (std::uint64_t{1} << (FRAME_PITCH / 8)) - 1;
static_assert(FRAME_PITCH % 8 == 0 && FRAME_PITCH / 8 < 64);

constexpr std::uint8_t MASK_BACKGROUND = 0x08;
constexpr std::uint8_t MASK_SPRITES = 0x10;
constexpr std::uint8_t CTRL_NAME_TABLE = 0x03;
constexpr std::uint8_t CTRL_BACKGROUND_PATTERNS = 0x10;
constexpr std::uint8_t OPAQUE_BACKGROUND = 0x80;

constexpr std::uint32_t NAME_TABLES = 0x2000;
constexpr int ATTRIBUTES = 0x3C0;
constexpr std::uint32_t PALETTES = 0x3F00;
constexpr int TILES_PER_ROW = 33;
constexpr int TILE_ROWS = 30;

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

// Whether the 32 palette bytes still hold what palette_seen holds; word by
// word, without a library call, since every batch asks.
bool palettes_as_seen(const std::uint8_t* palettes) {
    std::uint64_t differ = 0;
    for (std::size_t at = 0; at < palette_seen.size(); at += sizeof(PixelWord))
        differ |= load_pixels(palettes + at) ^ load_pixels(palette_seen.data() + at);
    return differ == 0;
}

[[gnu::noinline]] void rebuild_palette_words(const std::uint8_t* palettes) {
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

// The test inline, the rare rebuild apart.
inline void refresh_palette_words() {
    const std::uint8_t* palettes = vram + PALETTES;
    if (!palette_words_built || !palettes_as_seen(palettes)) rebuild_palette_words(palettes);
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

// Rows first to last were written outside any layer copy, from end to end.
void rows_written(int first, int last) {
    for (int line = first; line <= last; ++line) {
        frame_changes.rows[static_cast<std::size_t>(line)] |= WHOLE_ROW;
        last_copies[static_cast<std::size_t>(line)] = 0;
    }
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

// The lines of one batch that fall within one row of tiles.
struct TileRow {
    int line;             // first frame-buffer row drawn
    int count;            // rows drawn, 1-8
    int pattern_row;      // pattern row shown on the first of them
    int tile_row;         // 0-30
    std::uint32_t table;  // name table the row starts in
};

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

// Each row of tiles that lines first to last cross, with the table and tile row it is drawn from.
template <typename Paint>
void for_each_tile_row(int first, int last, Paint paint) {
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
        paint(row);
        row.line += row.count;
        row.pattern_row = 0;
        ++row.tile_row;
    }
}

std::uint32_t background_patterns() {
    return (ppu_ctrl & CTRL_BACKGROUND_PATTERNS) != 0 ? 0x1000 : 0;
}

// Straight into the frame buffer.
void paint_background(int first, int last, bool shown) {
    const std::uint32_t pattern_base = background_patterns();
    for_each_tile_row(first, last, [&](const TileRow& row) {
        if (shown) {
            draw_tile_row(row, pattern_base);
        } else {
            clear_tile_row(row);
        }
    });
}

// The number of the pattern pages and palettes the background is drawn with now.
[[gnu::noinline]] std::uint64_t look_up_drawn_with(const DrawnWithInputs& inputs) {
    DrawnWith now;
    now.pattern_half = static_cast<std::uint8_t>(inputs.pattern_half);
    now.patterns = inputs.patterns;
    std::memcpy(now.palettes.data(), palette_seen.data(), now.palettes.size());
    if (drawn_with_numbers[drawn_with_last] != 0 && drawn_with[drawn_with_last] == now)
        return drawn_with_numbers[drawn_with_last];
    for (int known = 0; known < KNOWN_DRAWN_WITH; ++known) {
        if (drawn_with_numbers[known] == 0 || !(drawn_with[known] == now)) continue;
        drawn_with_last = known;
        return drawn_with_numbers[known];
    }
    drawn_with_last = drawn_with_replaced;
    drawn_with_replaced = (drawn_with_replaced + 1) % KNOWN_DRAWN_WITH;
    drawn_with[drawn_with_last] = now;
    drawn_with_numbers[drawn_with_last] = ++drawn_with_made;
    return drawn_with_made;
}

[[gnu::noinline]] std::uint64_t find_drawn_with(std::uint64_t pattern_half) {
    DrawnWithInputs& inputs = drawn_with_inputs;
    inputs.pattern_half = pattern_half;
    for (std::size_t page = 0; page < 4; ++page)
        inputs.patterns[page] = chr_pages[pattern_half + page];
    inputs.palettes = background_palettes_made;
    drawn_with_found = look_up_drawn_with(inputs);
    return drawn_with_found;
}

// Compared with the inputs in place, word by word: every batch asks.
std::uint64_t drawn_with_now() {
    const std::uint64_t pattern_half = background_patterns() != 0 ? 4 : 0;
    const DrawnWithInputs& inputs = drawn_with_inputs;
    std::uint64_t differ =
        (pattern_half ^ inputs.pattern_half) | (background_palettes_made ^ inputs.palettes);
    for (std::size_t page = 0; page < 4; ++page)
        differ |= chr_pages[pattern_half + page] ^ inputs.patterns[page];
    if (drawn_with_found != 0 && differ == 0) return drawn_with_found;
    return find_drawn_with(pattern_half);
}

// Wide tiles in the bits of `tiles` for the lines of one row; runs of them
// that cross into the adjacent table carry on there.
void draw_wide_tiles(const TileRow& row, std::uint32_t pattern_base, std::uint64_t tiles) {
    std::uint8_t* const start = wide_layer.rows[row.line];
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

// Makes the `needed` tiles of the row's wide lines hold what they show now.
// The lines share one drawing pass, so a tile one of them lacks is drawn
// again for all: for a line that had it, the same pixels.
// Returns the tiles all the lines hold then.
std::uint64_t fill_wide_lines(const TileRow& row, WideKey key, std::uint32_t pattern_base,
                              std::uint64_t needed) {
    key.table = row.table;
    key.tile_row = static_cast<std::uint8_t>(row.tile_row);
    std::uint64_t missing = 0;
    std::uint64_t held = ~std::uint64_t{0};
    for (int i = 0; i < row.count; ++i) {
        key.pattern_row = static_cast<std::uint8_t>(row.pattern_row + i);
        WideLine& wide = wide_lines[static_cast<std::size_t>(row.line + i)];
        if (!(wide.key == key)) wide = {key, 0, ++wide_drawings_made};
        missing |= needed & ~wide.drawn;
        held &= wide.drawn;
    }
    if (missing == 0) return held;
    draw_wide_tiles(row, pattern_base, missing);
    for (int i = 0; i < row.count; ++i)
        wide_lines[static_cast<std::size_t>(row.line + i)].drawn |= missing;
    return held | missing;
}

// A copy into a frame-buffer row puts back what was written over the same
// copy's last time there; any other copy changes all it covers.
[[gnu::always_inline]] inline void copied_into(int line, int left, std::uint64_t copy) {
    const auto at = static_cast<std::size_t>(line);
    std::uint64_t changed = written_over[at];
    if (last_copies[at] != copy) {
        changed = pieces_of(left, TILES_PER_ROW * 8);
        last_copies[at] = copy;
    }
    frame_changes.rows[at] |= changed;
    written_over[at] = 0;
}

// A row's 33 tiles as words in registers: fewer host instructions than the
// string copy a library call or the compiler would make of it.
template <std::size_t... Words>
void copy_tile_row(std::uint8_t* out, const std::uint8_t* from, std::index_sequence<Words...>) {
    const PixelWord words[] = {load_pixels(from + Words * 8)...};
    (store_pixels(out + Words * 8, words[Words]), ...);
}

// Whether the row holds that very copy with nothing written over it; known
// only while the renderer alone writes there, which the caller has checked.
bool still_holds_copy(int line, std::uint64_t copy) {
    const auto at = static_cast<std::size_t>(line);
    return ((last_copies[at] ^ copy) | written_over[at]) == 0;
}

// The copy that the same drawing at the same scroll makes.
template <bool Shown>
std::uint64_t copy_of(int line, unsigned scroll_x) {
    const std::uint64_t drawing =
        Shown ? wide_lines[static_cast<std::size_t>(line)].drawing : CLEARED;
    return drawing << 8 | scroll_x;
}

// One line's copy and its record, for the two loops below.
template <bool Shown>
[[gnu::always_inline]] inline void copy_wide_line(int line, int left, int from,
                                                  std::uint64_t copy) {
    if constexpr (Shown) {
        copy_tile_row(&frame_buffer->rows[line][left], &wide_layer.rows[line][from],
                      std::make_index_sequence<TILES_PER_ROW>());
    } else {
        std::memset(&frame_buffer->rows[line][left], 0, TILES_PER_ROW * 8);
    }
    copied_into(line, left, copy);
}

// A batch of one line, as most of a split screen's are: a loop's set-up costs more there.
template <bool Shown>
[[gnu::noinline]] void copy_one_wide_line(int line, std::uint64_t copy) {
    const unsigned scroll_x = batch_scroll_x;
    copy_wide_line<Shown>(line, 8 - static_cast<int>(scroll_x & 7),
                          static_cast<int>(scroll_x >> 3) * 8, copy);
}

// Lines first to last, from the first, which does not hold its copy. Apart
// from the loop that finds it, which then keeps few values.
template <bool Shown>
[[gnu::noinline]] void copy_wide_lines_from(int first, int last) {
    // Taken once: the pixel stores may alias any global, which would then be reloaded.
    const unsigned scroll_x = batch_scroll_x;
    const bool recorded = frame_changes.recorded;
    const int left = 8 - static_cast<int>(scroll_x & 7);
    const int from = static_cast<int>(scroll_x >> 3) * 8;
    for (int line = first; line <= last; ++line) {
        const std::uint64_t copy = copy_of<Shown>(line, scroll_x);
        if (line != first && recorded && still_holds_copy(line, copy)) continue;
        copy_wide_line<Shown>(line, left, from, copy);
    }
}

// The lines' wide drawings, or cleared rows where the background is hidden.
// The lines that still hold their copies are passed over in a loop that
// keeps few values; on a still screen that is every line.
template <bool Shown>
void copy_wide_lines(int first, int last) {
    const unsigned scroll_x = batch_scroll_x;
    const bool recorded = frame_changes.recorded;
    for (int line = first; line <= last; ++line) {
        const std::uint64_t copy = copy_of<Shown>(line, scroll_x);
        if (recorded && still_holds_copy(line, copy)) continue;
        if (line == last) {
            copy_one_wide_line<Shown>(line, copy);
        } else {
            copy_wide_lines_from<Shown>(line, last);
        }
        return;
    }
}

// The tiles the batch's lines show that their wide lines lack. Kept out of
// line, as are the other rare paths, so that the usual batch, which finds
// all it needs, runs with few registers to save.
[[gnu::noinline]] void fill_batch(int first, int last, std::uint64_t drawn_with_number,
                                  std::uint64_t shape, std::uint64_t needed) {
    const WideKey key{vram_epoch, drawn_with_number};
    const std::uint32_t pattern_base = background_patterns();
    std::uint64_t held = ~std::uint64_t{0};
    for_each_tile_row(first, last, [&](const TileRow& row) {
        held &= fill_wide_lines(row, key, pattern_base, needed);
    });
    batches_seen[static_cast<std::size_t>(first)] = {key.epoch, drawn_with_number,
                                                     wide_drawings_made, shape, held};
}

[[gnu::noinline]] void draw_plain_background(int first, int last, bool shown) {
    paint_background(first, last, shown);
    rows_written(first, last);
}

// The batch's background: the tiles its lines show that their wide lines
// lack are drawn there, then the lines are copied under the sprites.
void draw_background(int first, int last) {
    const bool shown = show_background.load(std::memory_order_relaxed) != 0;
    if (!fast_paths_enabled) {
        draw_plain_background(first, last, shown);
        return;
    }
    if (!shown) {
        copy_wide_lines<false>(first, last);
        return;
    }
    const std::uint64_t drawn_with_number = drawn_with_now();
    const std::uint64_t shape = batch_shape(last, ppu_ctrl & CTRL_NAME_TABLE, batch_scroll_y);
    const std::uint64_t needed = ((std::uint64_t{1} << TILES_PER_ROW) - 1) << (batch_scroll_x >> 3);
    const BatchSeen& seen = batches_seen[static_cast<std::size_t>(first)];
    if (!finds_its_tiles(seen, drawn_with_number, shape, needed))
        fill_batch(first, last, drawn_with_number, shape, needed);
    copy_wide_lines<true>(first, last);
}

[[gnu::noinline]] void blank_lines(int first, int last) {
    for (int line = first; line <= last; ++line)
        std::memset(frame_buffer->rows[line], 0, FRAME_PITCH);
    rows_written(first, last);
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
        blank_lines(first, last);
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
    last_copies.fill(0);
    written_over.fill(0);
    frame_changes.recorded = true;
}

void frame_changes_end() { frame_changes.recorded = false; }

}  // namespace tarnwick
