// The row comparison's variants and the processor test that picks one.
#include "host/display/row_compare.h"

namespace tarnwick {

namespace {

std::uint64_t compare_32_chunks_16(const std::uint8_t* from, std::uint8_t* seen) {
    return compare_chunks_in_lanes<Lanes16>(from, seen, 16);
}

#if defined(__x86_64__) || defined(__i386__)
// Half the steps of the 16-byte variant; built for AVX2 whatever the target.
[[gnu::target("avx2")]] std::uint64_t compare_32_chunks_32(const std::uint8_t* from,
                                                           std::uint8_t* seen) {
    return compare_chunks_in_lanes<Lanes32>(from, seen, 8);
}
#endif

}  // namespace

RowCompare compare_32_chunks = compare_32_chunks_16;

bool processor_has_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    // Also checks that the system saves the 32-byte registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

void row_compare_select(bool avx2) {
#if defined(__x86_64__) || defined(__i386__)
    compare_32_chunks = avx2 ? compare_32_chunks_32 : compare_32_chunks_16;
#else
    (void)avx2;
    compare_32_chunks = compare_32_chunks_16;
#endif
}

}  // namespace tarnwick
