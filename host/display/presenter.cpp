#include "host/display/presenter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/row_compare.h"
#include "platform/clock.h"

namespace tarnwick {

namespace {
void sleep_milliseconds(std::uint32_t milliseconds);
}  // namespace

std::uint32_t colour_table[256] = {};
PixelFormat colour_table_format{DDPF_RGB, 0, 0, 0, 0};
std::atomic<std::int32_t> show_fps{1};
std::atomic<bool> pacing_enabled{true};
PacingState present_pacing;
ClearingState present_clearing;
std::uint32_t fps_frames = 0, fps_start = 0, fps_value = 0;
PacingSleep pacing_sleep = sleep_milliseconds;

namespace {

// One axis of the picture on the surface: where it lands, how much of it, from where.
struct Span {
    int offset;
    int size;
    int source;

    bool operator==(const Span&) const = default;
};

// What the last present left on the back surface: where and how it drew,
// and each row's stamp just after. A row whose stamp is unchanged still
// holds those pixels, so only its changed frame bytes need converting.
struct PictureMemo {
    bool valid = false;
    const std::uint8_t* start = nullptr;
    int width = 0, height = 0, pitch = 0;
    PixelFormat format;
    Span across{}, down{};
    std::array<std::uint32_t, 256> colours{};
    std::vector<std::uint64_t> row_stamps;
    // Per row, non-zero when its last comparison found nothing changed.
    std::vector<std::uint8_t> row_repeats;
    // On 32-bit surfaces, the two pixels of each pair of frame bytes (index:
    // first byte + 256 * second), and the colours they were built from.
    std::vector<std::uint64_t> colour_pairs;
    std::array<std::uint32_t, 256> pair_colours{};
    // The pairs hold `colours`; they are built only where the shortcuts run.
    bool pairs_ready = false;
};

PictureMemo picture_memo;
// The frame bytes as last converted; only the picture's part is kept.
FrameBuffer shown_frame;

// The blank that hides the counter, as last drawn: while no write has
// reached its rows since, drawing it again would change no pixel.
struct BlankMemo {
    bool valid = false;
    const Surface* surface = nullptr;
    std::array<std::uint64_t, FONT_CELL_HEIGHT> row_stamps{};
    Palette palette{};  // the colours it was drawn in, on 8-bit surfaces
};

BlankMemo blank_memo;

constexpr double SLOT_LENGTH = 1000.0 / 60.0;

void sleep_milliseconds(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The start of the 1000/60 ms slot holding t.
std::int64_t slot_of(std::int64_t t) {
    return t - static_cast<std::int64_t>(std::fmod(static_cast<double>(t), SLOT_LENGTH));
}

std::int64_t pacing_clock() {
    PacingState& pacing = present_pacing;
    const std::uint32_t reading = clock_milliseconds();
    if (reading < pacing.last_reading) pacing.clock_base += std::int64_t{1} << 32;
    pacing.last_reading = reading;
    return pacing.clock_base + reading;
}

// False when this frame is dropped to catch up.
bool pace_frame() {
    PacingState& pacing = present_pacing;
    while (pacing.pace_now - pacing.slot_start < 8 && pacing.late_count == 0) {
        pacing.pace_now = pacing_clock();
        // Sleep through the wait rather than spin; the clock is read again on waking.
        const std::int64_t early = 8 - (pacing.pace_now - pacing.slot_start);
        if (early > 0) pacing_sleep(static_cast<std::uint32_t>(std::min<std::int64_t>(early, 16)));
    }
    if (pacing.pace_now - pacing.slot_start >= 22) {
        pacing.late_count += 1;
        if (pacing.late_count <= 4) {
            pacing.slot_start = slot_of(pacing.pace_now);
            return false;
        }
    }
    pacing.late_count = 0;
    pacing.slot_start = slot_of(pacing.pace_now);
    while (pacing.slot_start == pacing.last_slot_start) {
        pacing.pace_now += 16;
        pacing.slot_start = slot_of(pacing.pace_now);
    }
    pacing.last_slot_start = pacing.slot_start;
    return true;
}

void clear_when_due(const SurfaceLock& lock, int width, int height) {
    ClearingState& clearing = present_clearing;
    if (width == clearing.last_width && height == clearing.last_height &&
        clearing.erase_pending == 0)
        return;
    clearing.last_width = width;
    clearing.last_height = height;
    clearing.erase_count += 1;
    if (clearing.erase_count == 2) clearing.erase_count = clearing.erase_pending = 0;
    std::fill_n(lock.start,
                static_cast<std::size_t>(lock.pitch) * static_cast<std::size_t>(lock.height),
                static_cast<std::uint8_t>(black_pixel(lock.format)));
    for (int y = 0; y < lock.height; ++y) back_surface->mark_row(y, 0, lock.width);
}

int highest_bit(std::uint32_t mask) { return 31 - std::countl_zero(mask); }

std::uint32_t place_level(std::uint32_t level, int shift, std::uint32_t mask) {
    if (mask == 0) return 0;
    return (shift >= 0 ? level << shift : level >> -shift) & mask;
}

void build_colour_table(const PixelFormat& format) {
    const int red_shift = highest_bit(format.red_mask) - 2;
    const int green_shift = highest_bit(format.green_mask) - 2;
    const int blue_shift = highest_bit(format.blue_mask) - 1;
    // 8 levels of red and green, 4 of blue, in the top bits of each channel.
    for (int i = 0; i <= 190; ++i) {
        const PaletteEntry& colour = nes_palette[static_cast<std::size_t>(i)];
        colour_table[i] = place_level(colour.red / 36u, red_shift, format.red_mask) |
                          place_level(colour.green / 36u, green_shift, format.green_mask) |
                          place_level(colour.blue / 83u, blue_shift, format.blue_mask);
    }
    // Keyed on the masks too: 5-5-5 and 5-6-5 both report 16 bits.
    colour_table_format = format;
}

Span place_span(int surface_size, int picture_size, int source_start) {
    if (surface_size >= picture_size)
        return {(surface_size - picture_size) / 2, picture_size, source_start};
    return {0, surface_size, source_start + (picture_size - surface_size) / 2};
}

template <typename Value>
void store_little_endian(std::uint8_t* at, Value value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, sizeof value);
    } else {
        for (std::size_t i = 0; i < sizeof value; ++i)
            at[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// One table lookup per pixel, four pixels a step joined into 64-bit stores:
// a plain loop spent as much on its own count and narrow stores as on lookups.
[[gnu::always_inline]] inline void convert_row_16(std::uint8_t* to, const std::uint8_t* from,
                                                  int width) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        const std::uint64_t first = colour_table[from[i]] & 0xFFFF;
        const std::uint64_t second = colour_table[from[i + 1]] & 0xFFFF;
        const std::uint64_t third = colour_table[from[i + 2]] & 0xFFFF;
        const std::uint64_t fourth = colour_table[from[i + 3]] & 0xFFFF;
        store_little_endian(to + 2 * i, first | second << 16 | third << 32 | fourth << 48);
    }
    for (; i < width; ++i)
        store_little_endian(to + 2 * i, static_cast<std::uint16_t>(colour_table[from[i]]));
}

std::uint64_t pixel_pair_32(const std::uint8_t* from) {
    return colour_table[from[0]] | std::uint64_t{colour_table[from[1]]} << 32;
}

[[gnu::always_inline]] inline void convert_row_32(std::uint8_t* to, const std::uint8_t* from,
                                                  int width) {
    int i = 0;
    for (; i + 4 <= width; i += 4) {
        store_little_endian(to + 4 * i, pixel_pair_32(from + i));
        store_little_endian(to + 4 * i + 8, pixel_pair_32(from + i + 2));
    }
    for (; i < width; ++i) store_little_endian(to + 4 * i, colour_table[from[i]]);
}

// Two pairs, 12 bytes, in one 64-bit and one 32-bit store; each pixel gives
// its low 3 bytes.
void store_pairs_24(std::uint8_t* to, const std::uint8_t* from) {
    const std::uint64_t first = colour_table[from[0]] & 0xFFFFFF;
    const std::uint64_t second = colour_table[from[1]] & 0xFFFFFF;
    const std::uint64_t third = colour_table[from[2]] & 0xFFFFFF;
    const std::uint32_t fourth = colour_table[from[3]] & 0xFFFFFF;
    store_little_endian(to, first | second << 24 | third << 48);
    store_little_endian(to + 8, static_cast<std::uint32_t>(third >> 16) | fourth << 8);
}

[[gnu::always_inline]] inline void convert_row_24(std::uint8_t* to, const std::uint8_t* from,
                                                  int width) {
    const int pairs = width / 2;
    int pair = 0;
    for (; pair + 2 <= pairs; pair += 2, from += 4, to += 12) store_pairs_24(to, from);
    if (pair < pairs) {
        const std::uint32_t first = colour_table[from[0]], second = colour_table[from[1]];
        store_little_endian(to, (first & 0xFFFFFF) | second << 24);
        store_little_endian(to + 4, static_cast<std::uint16_t>(second >> 8));
    }
}

// Any other byte count: that many low bytes of the value (zeros past its four).
void convert_row_other(std::uint8_t* to, const std::uint8_t* from, int width, int bytes) {
    for (int i = 0; i < width; ++i)
        for (int k = 0; k < bytes; ++k)
            to[i * bytes + k] =
                k < 4 ? static_cast<std::uint8_t>(colour_table[from[i]] >> (8 * k)) : 0;
}

// One row of the picture on the locked surface.
struct PictureRow {
    int y;                     // surface row
    int x;                     // surface column of the first pixel
    int bytes;                 // per pixel on the surface
    std::uint8_t* to;          // the first pixel's bytes
    const std::uint8_t* from;  // the frame bytes
    std::uint8_t* seen;        // the same bytes as last converted
    int count;
    int whole;  // whole 8-byte chunks in count
};

std::uint64_t eight_bytes(const std::uint8_t* at) {
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Compares 8-byte chunks [first, end) of a row with those last converted,
// brings the kept ones up to date and returns the changed ones as bits.
[[gnu::always_inline]] inline std::uint64_t compare_chunks(const PictureRow& row, int first,
                                                           int end) {
    std::uint64_t chunks = 0;
    for (int j = first; j < end; ++j) {
        const std::uint64_t now = eight_bytes(row.from + 8 * j);
        chunks |= std::uint64_t{now != eight_bytes(row.seen + 8 * j)} << j;
        std::memcpy(row.seen + 8 * j, &now, sizeof now);
    }
    return chunks;
}

// Any other width than the usual 256: 16 bytes a step, then the chunks and
// bytes left.
[[gnu::always_inline]] inline std::uint64_t compare_other_row(const PictureRow& row) {
    const int whole = row.whole;
    const int pairs = std::min(whole / 2, 16);
    std::uint64_t chunks = compare_chunks_in_lanes<Lanes16>(row.from, row.seen, pairs) |
                           compare_chunks(row, 2 * pairs, whole);
    const int k = 8 * whole;
    const auto rest = static_cast<std::size_t>(row.count - k);
    if (rest != 0 && std::memcmp(row.from + k, row.seen + k, rest) != 0) {
        std::memcpy(row.seen + k, row.from + k, rest);
        chunks |= std::uint64_t{1} << whole;
    }
    return chunks;
}

// The changed 8-byte chunks of a row, as bits (a last, shorter one too).
// Every chunk is tested without a branch each, whose mispredictions would
// cost more than the comparisons. A row that repeated last time mostly
// repeats again, and one wide comparison settles that sooner.
[[gnu::always_inline]] inline std::uint64_t compare_row(const PictureRow& row,
                                                        std::uint8_t& repeats) {
    if (repeats != 0 && std::memcmp(row.from, row.seen, static_cast<std::size_t>(row.count)) == 0)
        return 0;
    // Nearly every row compared: 32 chunks, by the chosen variant.
    const std::uint64_t chunks =
        row.count == 256 ? compare_32_chunks(row.from, row.seen) : compare_other_row(row);
    repeats = chunks == 0;
    return chunks;
}

// Compares only the given chunks of a row, those the renderer may have
// changed; the others still hold what was last converted.
[[gnu::always_inline]] inline std::uint64_t compare_pieces(const PictureRow& row,
                                                           std::uint64_t pieces) {
    const int whole = row.whole;
    std::uint64_t chunks = 0;
    for (std::uint64_t left = pieces & ((std::uint64_t{1} << whole) - 1); left != 0;
         left &= left - 1) {
        const int j = std::countr_zero(left);
        chunks |= compare_chunks(row, j, j + 1);
    }
    const int k = 8 * whole;
    const auto rest = static_cast<std::size_t>(row.count - k);
    if (rest != 0 && (pieces >> whole & 1) != 0 &&
        std::memcmp(row.from + k, row.seen + k, rest) != 0) {
        std::memcpy(row.seen + k, row.from + k, rest);
        chunks |= std::uint64_t{1} << whole;
    }
    return chunks;
}

// The renderer's record of a frame-buffer row's changed pieces, as chunks
// of a picture row starting at column `source`: a chunk not 8-aligned in the
// frame buffer straddles two pieces.
std::uint64_t picture_pieces(std::uint64_t frame_pieces, int source) {
    const std::uint64_t from_first = frame_pieces >> (source >> 3);
    if ((source & 7) == 0) return from_first;
    return from_first | from_first >> 1;
}

// Pieces 1-32, which every copy of a whole background line covers: a row
// drawn or copied whole mostly comes out as it was, and one wide comparison
// settles it faster than piece by piece.
constexpr std::uint64_t WHOLE_LINE_PIECES = ((std::uint64_t{1} << 32) - 1) << 1;

[[gnu::always_inline]] inline std::uint64_t compare_recorded(const PictureRow& row,
                                                             std::uint64_t frame_pieces, int source,
                                                             std::uint8_t& repeats) {
    if (frame_pieces == 0) return 0;
    if ((frame_pieces & WHOLE_LINE_PIECES) == WHOLE_LINE_PIECES) return compare_row(row, repeats);
    return compare_pieces(row, picture_pieces(frame_pieces, source));
}

// One whole chunk of a 2- or 4-byte format: a store per pixel takes fewer
// steps than joining pixels into wider stores.
template <typename Value>
[[gnu::always_inline]] inline void convert_chunk(std::uint8_t* to, const std::uint8_t* from) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
        store_little_endian(to + sizeof(Value) * i, static_cast<Value>(colour_table[from[i]]));
}

// Converts each changed chunk of a row on its own: a chunk starts on a
// multiple of 8, so the converters' groups of 2 or 4 pixels fall as in a
// whole row (the dropped last pixel of an odd 24-bit row included). Whole
// chunks, nearly all of them, are converted with the length fixed. One mark
// covers them all, as the blit copies a row's changes in one piece.
template <typename Convert, typename ConvertChunk>
void convert_changes(const PictureRow& row, std::uint64_t changed, Convert convert,
                     ConvertChunk convert_chunk, const std::uint64_t* pairs) {
    if (changed == 0) return;
    const int whole = row.whole;
    const std::uint64_t whole_chunks = changed & ((std::uint64_t{1} << whole) - 1);
    for (std::uint64_t chunks = whole_chunks; chunks != 0; chunks &= chunks - 1) {
        // Unsigned all the way: no widening of the chunk's place on each pass.
        const std::size_t start = 8 * static_cast<unsigned>(std::countr_zero(chunks));
        convert_chunk(row.to + start * static_cast<unsigned>(row.bytes), row.from + start, pairs);
    }
    if (changed != whole_chunks) {
        const int start = 8 * whole;
        convert(row.to + static_cast<std::size_t>(start) * row.bytes, row.from + start,
                row.count - start);
    }
    const int first = 8 * std::countr_zero(changed);
    const int end = std::min(8 * (64 - std::countl_zero(changed)), row.count);
    back_surface->mark_row(row.y, row.x + first, row.x + end);
}

// 4-byte pixels: the changed chunks are converted through the colour pairs.
bool takes_pairs(const PixelFormat& format) { return format.bit_count / 8 == 4; }

bool memo_holds(const SurfaceLock& lock, const Span& across, const Span& down) {
    const PictureMemo& memo = picture_memo;
    return memo.valid && (memo.pairs_ready || !takes_pairs(lock.format)) &&
           memo.start == lock.start && memo.width == lock.width && memo.height == lock.height &&
           memo.pitch == lock.pitch && memo.format == lock.format && memo.across == across &&
           memo.down == down &&
           std::equal(std::begin(colour_table), std::end(colour_table), memo.colours.begin());
}

// Half the lookups of one per pixel; the 512 KiB are built once per set of colours.
void build_colour_pairs() {
    PictureMemo& memo = picture_memo;
    if (!memo.colour_pairs.empty() &&
        std::equal(std::begin(colour_table), std::end(colour_table), memo.pair_colours.begin()))
        return;
    memo.colour_pairs.resize(std::size_t{1} << 16);
    for (std::size_t second = 0; second < 256; ++second)
        for (std::size_t first = 0; first < 256; ++first)
            memo.colour_pairs[first | second << 8] =
                colour_table[first] | std::uint64_t{colour_table[second]} << 32;
    std::copy(std::begin(colour_table), std::end(colour_table), memo.pair_colours.begin());
}

// Two pixels a lookup, a whole chunk of a 32-bit row.
[[gnu::always_inline]] inline void convert_chunk_pairs(std::uint8_t* to, const std::uint8_t* from,
                                                       const std::uint64_t* pairs) {
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2)
        store_little_endian(to + 4 * i, pairs[from[i] | std::size_t{from[i + 1]} << 8]);
}

void remember_picture(const SurfaceLock& lock, const Span& across, const Span& down) {
    PictureMemo& memo = picture_memo;
    memo.start = lock.start;
    memo.width = lock.width;
    memo.height = lock.height;
    memo.pitch = lock.pitch;
    memo.format = lock.format;
    memo.across = across;
    memo.down = down;
    std::copy(std::begin(colour_table), std::end(colour_table), memo.colours.begin());
    memo.row_stamps.resize(static_cast<std::size_t>(lock.height));
    memo.row_repeats.assign(static_cast<std::size_t>(lock.height), 0);
    // Only the changed chunks of a known picture take pairs.
    memo.pairs_ready = fast_paths_enabled && takes_pairs(lock.format);
    if (memo.pairs_ready) build_colour_pairs();
    memo.valid = true;
}

// A row whose surface pixels are still those the previous frame left is
// converted only where its bytes changed; any other row is converted whole.
template <typename Convert, typename ConvertChunk>
void convert_picture(const SurfaceLock& lock, const Span& across, const Span& down, int x,
                     int bytes, Convert convert, ConvertChunk convert_chunk) {
    const bool known = fast_paths_enabled && memo_holds(lock, across, down);
    if (!known) remember_picture(lock, across, down);
    const std::uint64_t* const pairs = picture_memo.colour_pairs.data();
    const bool recorded = known && frame_changes.recorded;
    // Held here: the writes through the row pointers could reach any of them.
    const std::uint64_t* const surface_stamps = back_surface->row_stamps();
    const std::uint64_t* const memo_stamps = picture_memo.row_stamps.data();
    const std::uint64_t* const changes = frame_changes.rows.data() + down.source;
    for (int row = 0; row < down.size; ++row) {
        const int y = down.offset + row;
        // Most rows of most frames: nothing drawn there, nothing written over the surface row.
        if (recorded && changes[row] == 0 && surface_stamps[y] == memo_stamps[y]) continue;
        const PictureRow line{y,
                              x,
                              bytes,
                              lock.start + static_cast<std::size_t>(y) * lock.pitch +
                                  static_cast<std::size_t>(x) * bytes,
                              frame_buffer->rows[down.source + row] + across.source,
                              shown_frame.rows[down.source + row] + across.source,
                              across.size,
                              across.size / 8};
        std::uint64_t& stamp = picture_memo.row_stamps[static_cast<std::size_t>(y)];
        if (known && back_surface->row_stamp(y) == stamp) {
            std::uint8_t& repeats = picture_memo.row_repeats[static_cast<std::size_t>(y)];
            const std::uint64_t changed =
                recorded ? compare_recorded(line, changes[row], across.source, repeats)
                         : compare_row(line, repeats);
            convert_changes(line, changed, convert, convert_chunk, pairs);
        } else {
            convert(line.to, line.from, line.count);
            std::memcpy(line.seen, line.from, static_cast<std::size_t>(line.count));
            back_surface->mark_row(y, x, x + line.count);
        }
        stamp = back_surface->row_stamp(y);
    }
}

// Palettized rows are copied whole: comparing them would cost as much as
// the copy itself.
void copy_palettized(const SurfaceLock& lock, const Span& across, const Span& down) {
    picture_memo.valid = false;
    for (int row = 0; row < down.size; ++row) {
        const int y = down.offset + row;
        copy_blocks(lock.start + static_cast<std::size_t>(y) * lock.pitch + across.offset,
                    frame_buffer->rows[down.source + row] + across.source,
                    static_cast<std::size_t>(across.size));
        back_surface->mark_row(y, across.offset, across.offset + across.size);
    }
}

void copy_picture(const SurfaceLock& lock, const Span& across, const Span& down) {
    if ((lock.format.flags & DDPF_PALETTEINDEXED8) != 0) {
        copy_palettized(lock, across, down);
        return;
    }
    if ((lock.format.flags & DDPF_RGB) == 0) {
        picture_memo.valid = false;
        return;
    }
    // RGB pictures start on an even column, for the 24-bit pairs.
    const int x = across.offset & ~1;
    const int bytes = static_cast<int>(lock.format.bit_count / 8);
    switch (bytes) {
        case 2:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_16(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_chunk<std::uint16_t>(to, from);
                });
            break;
        case 3:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_24(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_row_24(to, from, 8);
                });
            break;
        case 4:
            convert_picture(
                lock, across, down, x, bytes,
                [](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_32(to, from, count);
                },
                [](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t* pairs) {
                    convert_chunk_pairs(to, from, pairs);
                });
            break;
        default:
            convert_picture(
                lock, across, down, x, bytes,
                [bytes](std::uint8_t* to, const std::uint8_t* from, int count) {
                    convert_row_other(to, from, count, bytes);
                },
                [bytes](std::uint8_t* to, const std::uint8_t* from, const std::uint64_t*) {
                    convert_row_other(to, from, 8, bytes);
                });
    }
}

int blank_rows() { return std::min(FONT_CELL_HEIGHT, back_surface->height()); }

bool blank_still_shown(const Palette* palette) {
    const BlankMemo& memo = blank_memo;
    if (!fast_paths_enabled || !memo.valid || memo.surface != back_surface) return false;
    if (palette != nullptr &&
        std::memcmp(palette->data(), memo.palette.data(), sizeof(Palette)) != 0)
        return false;
    for (int y = 0; y < blank_rows(); ++y)
        if (back_surface->row_stamp(y) != memo.row_stamps[static_cast<std::size_t>(y)])
            return false;
    return true;
}

void draw_blank(const Palette* palette) {
    if (blank_still_shown(palette)) return;
    BlankMemo& memo = blank_memo;
    memo.valid = back_surface->text_out(0, 0, "       ", palette);
    memo.surface = back_surface;
    if (palette != nullptr) memo.palette = *palette;
    for (int y = 0; y < blank_rows(); ++y)
        memo.row_stamps[static_cast<std::size_t>(y)] = back_surface->row_stamp(y);
}

void draw_counter() {
    // On 8-bit surfaces white and black are the nearest entries of the screen's palette.
    const Palette* palette = primary_surface->has_palette() ? &primary_surface->palette() : nullptr;
    if (show_fps.load() == 0) {
        draw_blank(palette);
        return;
    }
    blank_memo.valid = false;
    update_fps();
    char text[16] = {};
    const auto written =
        std::to_chars(text, text + sizeof text, static_cast<std::int32_t>(fps_value));
    const std::size_t figure =
        std::min<std::size_t>(static_cast<std::size_t>(written.ptr - text), 5);
    std::memcpy(text + figure, "     ", 5);
    back_surface->text_out(0, 0, std::string_view(text, figure + 5), palette);
}

bool source_fits(int x, int y, int width, int height) {
    return x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= FRAME_PITCH &&
           y + height <= FRAME_ROWS;
}

}  // namespace

void present(int x, int y, int width, int height) {
    if (!source_fits(x, y, width, height)) return;
    // Every frame takes its slot, shown or not, so that game time keeps
    // its pace while nothing can be shown.
    const bool due = !pacing_enabled.load() || pace_frame();
    if (full_screen.load() != 0 && app_active.load() == 0) return;
    if (frame_buffer == nullptr || primary_surface == nullptr || back_surface == nullptr) return;
    if (!due) return;
    if (primary_surface->is_lost() || back_surface->is_lost()) restore_surfaces();
    SurfaceLock lock;
    if (!back_surface->lock(lock, LockWrites::marked)) return;
    clear_when_due(lock, width, height);
    if ((lock.format.flags & DDPF_RGB) != 0 && !(lock.format == colour_table_format))
        build_colour_table(lock.format);
    copy_picture(lock, place_span(lock.width, width, x), place_span(lock.height, height, y));
    // What the picture shows now is the base the renderer's next changes count from.
    frame_changes.rows.fill(0);
    back_surface->unlock();
    draw_counter();
    flip_or_blit();
}

void present_frame() { present(8, 8, 256, 223); }

void update_fps() {
    fps_frames += 1;
    const std::uint32_t elapsed = clock_milliseconds() - fps_start;
    if (elapsed >= 1000) {
        fps_value = fps_frames * 1000 / elapsed;
        fps_start = clock_milliseconds();
        fps_frames = 0;
    }
}

void flip_or_blit() {
    if (primary_surface == nullptr || back_surface == nullptr) return;
    const bool flip = full_screen.load() != 0 && app_active.load() != 0;
    // A failed flip or blit shows nothing new; the next frame tries again.
    const bool shown =
        flip ? primary_surface->flip() : primary_surface->blit_from(*back_surface, blit_rect);
    if (shown && display_backend() != nullptr) display_backend()->primary_changed();
}

void presenter_reset() {
    std::fill(std::begin(colour_table), std::end(colour_table), 0u);
    colour_table_format = {DDPF_RGB, 0, 0, 0, 0};
    present_pacing = {};
    present_clearing = {};
    picture_memo.valid = false;
    blank_memo.valid = false;
    fps_frames = fps_start = fps_value = 0;
}

}  // namespace tarnwick
