#include "core/ppu/renderer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "core/ppu/background_tiles.h"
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

// Each drawn line's row of tiles, 64 wide: the 32 of its name table, then
// the 32 of the horizontally adjacent one. A batch at any horizontal scroll
// takes its 33 tiles from there, so a row that only moves sideways from one
// frame to the next is drawn once, not on every line of every frame.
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

constexpr std::uint32_t NAME_TABLES = 0x2000;
constexpr int TILE_ROWS = 30;

// Rows first to last were written outside any layer copy, from end to end.
void rows_written(int first, int last) {
    for (int line = first; line <= last; ++line) {
        frame_changes.rows[static_cast<std::size_t>(line)] |= WHOLE_ROW;
        last_copies[static_cast<std::size_t>(line)] = 0;
    }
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
    draw_wide_tiles(wide_layer.rows[row.line], row, pattern_base, missing);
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
