// The presenter's comparison of a picture row with the bytes it last
// converted, many 8-byte chunks a step.
#pragma once

#include <cstdint>
#include <cstring>

namespace tarnwick {

// Compares chunks [0, 32) of `from` with `seen`, copies `from` over `seen`
// and returns the changed chunks as bits (bit j: bytes 8j to 8j + 7).
using RowCompare = std::uint64_t (*)(const std::uint8_t* from, std::uint8_t* seen);
// The variant is chosen by row_compare_select.
extern RowCompare compare_32_chunks;

// row_compare.cpp
// The processor and the system can run AVX2 code.
bool processor_has_avx2();
// The 32-byte variant where asked for and built in (x86), the 16-byte one otherwise.
void row_compare_select(bool avx2);

// 4-byte lanes of 16 and of 32 bytes.
using Lanes16 = std::int32_t __attribute__((vector_size(16)));
using Lanes32 = std::int32_t __attribute__((vector_size(32)));

// Compares the first `vectors` * sizeof(Lanes) / 8 chunks (at most 32) a
// vector at a time and brings them up to date; returns the changed ones as
// bits. Each lane's equality lands on its chunk's bit in its own lane, so a
// chunk is unchanged when both of its lanes hold its bit.
template <typename Lanes>
[[gnu::always_inline]] inline std::uint64_t compare_chunks_in_lanes(
    const std::uint8_t* __restrict from, std::uint8_t* __restrict seen, int vectors) {
    constexpr int BYTES = sizeof(Lanes), LANES = BYTES / 4;
    Lanes same{};
#pragma GCC unroll 16
    for (int k = 0; k < vectors; ++k) {
        Lanes before, now;
        std::memcpy(&before, seen + BYTES * k, sizeof before);
        std::memcpy(&now, from + BYTES * k, sizeof now);
        std::memcpy(seen + BYTES * k, &now, sizeof now);
        Lanes bits;
        for (int lane = 0; lane < LANES; ++lane)
            bits[lane] = static_cast<std::int32_t>(1u << (k * LANES / 2 + lane / 2));
        same |= (before == now) & bits;
    }
    std::uint32_t unchanged = 0;
    for (int lane = 0; lane < LANES; lane += 2)
        unchanged |= static_cast<std::uint32_t>(same[lane] & same[lane + 1]);
    const int chunks = vectors * LANES / 2;
    return ~std::uint64_t{unchanged} & ((std::uint64_t{1} << chunks) - 1);
}

}  // namespace tarnwick
