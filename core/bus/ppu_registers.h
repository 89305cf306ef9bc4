// The CPU's side of the PPU: registers $2000-$2007, sprite memory and the
// rules of the 16 KB PPU address space.
#pragma once

#include <cstdint>

namespace tarnwick {

// Last byte written to $2000.
extern std::uint8_t ppu_ctrl;
// Last byte written to $2001.
extern std::uint8_t ppu_mask;
// Bit 7 VBlank, bit 6 sprite 0, bit 4 VRAM write lock.
extern std::uint8_t ppu_status;
// Address for $2004 writes.
extern std::uint8_t oam_addr;
// The two bytes of a $2005 pair.
extern std::uint8_t scroll_x;
extern std::uint8_t scroll_y;
// Which of the pair the next $2005 write sets.
extern std::uint8_t scroll_toggle;
// Set by every $2005 write; cleared when a drawing batch opens.
extern std::uint8_t scroll_dirty;
// PPU data address built by $2006.
extern std::uint16_t vram_addr;
// Set by $2006: the next $2007 read returns $FF.
extern std::uint8_t vram_read_pending;
// 64 sprites of Y, tile, attributes, X.
extern std::uint8_t oam[256];

// ppu_registers.cpp
std::uint8_t ppu_register_read(std::uint16_t address);
void ppu_register_write(std::uint16_t address, std::uint8_t value);

// A $2002 read clears VBlank and the sprite-0 flag. Inline, with the $2005
// write: split screens read the one and write the other all frame long.
constexpr std::uint8_t STATUS_VBLANK_AND_SPRITE0 = 0xC0;

inline std::uint8_t status_read() {
    const std::uint8_t value = ppu_status;
    ppu_status &= static_cast<std::uint8_t>(~STATUS_VBLANK_AND_SPRITE0);
    return value;
}

inline void scroll_write(std::uint8_t value) {
    if (scroll_toggle == 0)
        scroll_x = value;
    else
        scroll_y = value;
    scroll_toggle ^= 1;
    scroll_dirty = 1;
}

}  // namespace tarnwick
