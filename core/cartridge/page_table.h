// The biased page tables through which the CPU and the PPU reach cartridge
// memory. Invariant: entry + full address is the address of the byte seen
// there. Entries are plain integers so that the bias never forms an
// out-of-block pointer; nothing outside this header does arithmetic on them.
#pragma once

#include <cstdint>

namespace tarnwick {

using PageEntry = std::uintptr_t;

// CPU space in eight 8 KB slots; only slots 4-7 ($8000-$FFFF) are read.
extern PageEntry cpu_pages[8];
// PPU pattern space $0000-$1FFF in eight 1 KB pages.
extern PageEntry chr_pages[8];

// The entry that shows the bytes from `start` at the page beginning at `page_base`.
inline PageEntry page_entry(const std::uint8_t* start, std::uint32_t page_base) {
    return reinterpret_cast<std::uintptr_t>(start) - page_base;
}

// The first byte of the page beginning at `page_base`, as its entry shows it.
inline const std::uint8_t* page_start(PageEntry entry, std::uint32_t page_base) {
    return reinterpret_cast<const std::uint8_t*>(entry + page_base);
}

// The byte at `address` through the entry of its page.
inline std::uint8_t page_byte(PageEntry entry, std::uint32_t address) {
    return *reinterpret_cast<const std::uint8_t*>(entry + address);
}

// The little-endian word at `address` through the entry of its page, which
// holds both bytes.
inline std::uint16_t page_word(PageEntry entry, std::uint32_t address) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(entry + address);
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// The byte at CPU address $8000-$FFFF.
inline std::uint8_t prg_byte(std::uint16_t address) {
    const unsigned at = address;
    return page_byte(cpu_pages[at >> 13], at);
}

// The byte at PPU pattern address $0000-$1FFF.
inline std::uint8_t chr_byte(std::uint16_t address) {
    return *reinterpret_cast<const std::uint8_t*>(chr_pages[address >> 10] + address);
}

// Where an entry points, as (block offset / bank size); -1 when outside the block.
inline long page_bank(PageEntry entry, std::uint32_t page_base, const std::uint8_t* block,
                      std::uint32_t block_size, std::uint32_t bank_size) {
    const std::uintptr_t start = entry + page_base;
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(block);
    if (block == nullptr || start < origin || start >= origin + block_size) return -1;
    return static_cast<long>((start - origin) / bank_size);
}

}  // namespace tarnwick
