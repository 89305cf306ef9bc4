// The row comparison behind the changed-chunk conversion: each variant
// reports exactly the changed 8-byte chunks and leaves the row's bytes as seen.
#include "host/display/row_compare.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace tarnwick {
namespace {

// Bytes changed, by offset in the row, and the chunk bits they must give.
struct ChangeCase {
    std::vector<int> bytes;
    std::uint64_t chunks;
};

std::vector<bool> variants() {
    std::vector<bool> all{false};
    if (processor_has_avx2()) all.push_back(true);
    return all;
}

TEST(RowCompare, ReportsExactlyTheChangedChunksAndCopiesTheRow) {
    const ChangeCase cases[] = {
        {{}, 0},
        {{0}, 1},
        {{7}, 1},
        {{3, 4}, 1},
        {{8}, 2},
        {{15}, 2},
        {{16}, 4},
        {{31}, 8},
        {{248}, std::uint64_t{1} << 31},
        {{255}, std::uint64_t{1} << 31},
        {{0, 255}, 1 | std::uint64_t{1} << 31},
        {{127, 128}, std::uint64_t{3} << 15},
        {{4, 12, 20, 28}, 0xF},
        {{100, 140, 180, 220},
         (std::uint64_t{1} << 12) | (std::uint64_t{1} << 17) | (std::uint64_t{1} << 22) |
             (std::uint64_t{1} << 27)},
    };
    for (const bool avx2 : variants()) {
        row_compare_select(avx2);
        for (const ChangeCase& c : cases) {
            std::array<std::uint8_t, 256> from, seen;
            for (std::size_t i = 0; i < from.size(); ++i) from[i] = seen[i] = std::uint8_t(i * 13);
            for (const int at : c.bytes) from[static_cast<std::size_t>(at)] ^= 0x40;
            EXPECT_EQ(compare_32_chunks(from.data(), seen.data()), c.chunks)
                << "avx2 " << avx2 << ", first byte " << (c.bytes.empty() ? -1 : c.bytes[0]);
            EXPECT_EQ(seen, from) << "avx2 " << avx2;
        }
        // Every chunk on its own, changed in its last byte.
        for (int chunk = 0; chunk < 32; ++chunk) {
            std::array<std::uint8_t, 256> from{}, seen{};
            from[static_cast<std::size_t>(8 * chunk + 7)] = 1;
            ASSERT_EQ(compare_32_chunks(from.data(), seen.data()), std::uint64_t{1} << chunk)
                << "avx2 " << avx2 << ", chunk " << chunk;
        }
    }
    row_compare_select(false);
}

TEST(RowCompare, ProcessorTestIsStable) { EXPECT_EQ(processor_has_avx2(), processor_has_avx2()); }

}  // namespace
}  // namespace tarnwick
