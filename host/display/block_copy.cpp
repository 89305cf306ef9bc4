// The 8-byte block copy, the processor test that picks its variant, and
// the one place every processor-dependent variant is chosen.
#include <cstring>

#include "host/display/presenter.h"
#include "host/display/row_compare.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif
#if defined(__MMX__)
#include <mmintrin.h>
#endif

namespace tarnwick {

namespace {
void copy_blocks_integer(void* destination, const void* source, std::size_t count);
}  // namespace
bool has_mmx = false;
BlockCopy copy_blocks = copy_blocks_integer;

namespace {

void copy_blocks_integer(void* destination, const void* source, std::size_t count) {
    auto* to = static_cast<std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (std::size_t block = 0; block < count / 8; ++block) {
        std::uint64_t value;
        std::memcpy(&value, from + block * 8, 8);
        std::memcpy(to + block * 8, &value, 8);
    }
}

#if defined(__MMX__)
void copy_blocks_mmx(void* destination, const void* source, std::size_t count) {
    auto* to = static_cast<std::uint8_t*>(destination);
    const auto* from = static_cast<const std::uint8_t*>(source);
    for (std::size_t block = 0; block < count / 8; ++block) {
        __m64 value;
        std::memcpy(&value, from + block * 8, 8);
        std::memcpy(to + block * 8, &value, 8);
    }
    // The MMX registers alias the x87 stack: hand it back before any floating point.
    _mm_empty();
}
#endif

}  // namespace

bool processor_has_mmx() {
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid_max first checks that the ID flag can be toggled (CPUID exists).
    if (__get_cpuid_max(0, nullptr) < 1) return false;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

void copy_blocks_select(bool mmx) {
#if defined(__MMX__)
    copy_blocks = mmx ? copy_blocks_mmx : copy_blocks_integer;
#else
    (void)mmx;
    copy_blocks = copy_blocks_integer;
#endif
}

void choose_processor_variants() {
    has_mmx = processor_has_mmx();
    copy_blocks_select(has_mmx);
    row_compare_select(processor_has_avx2());
}

}  // namespace tarnwick
