// How the presenter converts picture rows into surface pixels and finds
// their changed 8-byte chunks. Inline, for the presenter's row loop alone:
// each converter and comparison is folded into it for its pixel format.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/display/display.h"
#include "host/display/presenter.h"
#include "host/display/row_compare.h"
#include "host/display/surface.h"

namespace tarnwick::picture_rows {

template <typename Value>
inline void store_little_endian(std::uint8_t* at, Value value) {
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

inline std::uint64_t pixel_pair_32(const std::uint8_t* from) {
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
inline void store_pairs_24(std::uint8_t* to, const std::uint8_t* from) {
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
inline void convert_row_other(std::uint8_t* to, const std::uint8_t* from, int width, int bytes) {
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

inline std::uint64_t eight_bytes(const std::uint8_t* at) {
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
inline std::uint64_t picture_pieces(std::uint64_t frame_pieces, int source) {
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
inline void convert_changes(const PictureRow& row, std::uint64_t changed, Convert convert,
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

// Two pixels a lookup, a whole chunk of a 32-bit row.
[[gnu::always_inline]] inline void convert_chunk_pairs(std::uint8_t* to, const std::uint8_t* from,
                                                       const std::uint64_t* pairs) {
#pragma GCC unroll 4
    for (int i = 0; i < 8; i += 2)
        store_little_endian(to + 4 * i, pairs[from[i] | std::size_t{from[i + 1]} << 8]);
}

}  // namespace tarnwick::picture_rows
