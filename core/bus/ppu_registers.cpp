#include "core/bus/ppu_registers.h"

#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"

namespace tarnwick {

std::uint8_t ppu_ctrl = 0;
std::uint8_t ppu_mask = 0;
std::uint8_t ppu_status = 0;
std::uint8_t oam_addr = 0;
std::uint8_t scroll_x = 0;
std::uint8_t scroll_y = 0;
std::uint8_t scroll_toggle = 0;
std::uint8_t scroll_dirty = 0;
std::uint16_t vram_addr = 0;
std::uint8_t vram_read_pending = 0;
std::uint8_t oam[256] = {};

namespace {

constexpr std::uint8_t CTRL_INCREMENT_32 = 0x04;
constexpr std::uint8_t STATUS_WRITE_LOCK = 0x10;
constexpr std::uint16_t PPU_ADDRESS_MASK = 0x3FFF;

// Only a +1 step clears the pending flag; +32 leaves it as it was.
void advance_vram_addr() {
    if ((ppu_ctrl & CTRL_INCREMENT_32) != 0) {
        vram_addr = static_cast<std::uint16_t>(vram_addr + 32);
    } else {
        vram_addr = static_cast<std::uint16_t>(vram_addr + 1);
        vram_read_pending = 0;
    }
}

// Only a change moves the epoch on: many programs write the same bytes again every frame.
void put_vram(std::uint32_t address, std::uint8_t value) {
    if (vram[address] == value) return;
    vram[address] = value;
    ++vram_epoch;
}

void store_vram(std::uint16_t address, std::uint8_t value) {
    put_vram(address, value);
    if ((address & 0x3000) == 0x2000) {
        // Masked so that a stray mirror distance from a mapper stays inside VRAM.
        put_vram((address ^ nametable_mirror_xor) & PPU_ADDRESS_MASK, value);
    } else if (address == 0x3F00 || address == 0x3F10) {
        // Colour 0 of every palette is one colour: the backdrop.
        for (std::uint16_t entry = 0x3F00; entry < 0x3F20; entry += 4) put_vram(entry, value);
    }
}

void data_write(std::uint8_t value) {
    if ((ppu_status & STATUS_WRITE_LOCK) != 0) return;
    // No cartridge, no VRAM: the address still moves as on any write.
    if (vram != nullptr) store_vram(vram_addr & PPU_ADDRESS_MASK, value);
    advance_vram_addr();
}

std::uint8_t data_read() {
    // The first read after a new address has no byte ready yet.
    if (vram_read_pending != 0) {
        vram_read_pending = 0;
        return 0xFF;
    }
    vram_addr &= PPU_ADDRESS_MASK;
    std::uint8_t value = 0xFF;
    if (vram != nullptr) value = vram_addr < 0x2000 ? chr_byte(vram_addr) : vram[vram_addr];
    advance_vram_addr();
    return value;
}

}  // namespace

std::uint8_t ppu_register_read(std::uint16_t address) {
    switch (address) {
        case 0x2000: return ppu_ctrl;
        case 0x2001: return ppu_mask;
        case 0x2002: return status_read();
        case 0x2007: return data_read();
        default: return 0xFF;
    }
}

void ppu_register_write(std::uint16_t address, std::uint8_t value) {
    switch (address) {
        case 0x2000: ppu_ctrl = value; break;
        case 0x2001: ppu_mask = value; break;
        // The whole byte lands, which is how a game sets or clears the write lock.
        case 0x2002: ppu_status = value; break;
        case 0x2003: oam_addr = value; break;
        case 0x2004: oam[oam_addr++] = value; break;
        case 0x2005: scroll_write(value); break;
        case 0x2006:
            vram_addr = static_cast<std::uint16_t>((vram_addr << 8) | value);
            vram_read_pending = 1;
            break;
        case 0x2007: data_write(value); break;
        default: break;
    }
}

}  // namespace tarnwick
