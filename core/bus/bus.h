// The CPU's view of the console.
//
//   $0000-$1FFF  internal RAM, 2 KB mirrored four times
//   $2000-$2007  PPU registers (not mirrored); $2008-$3FFF read $FF
//   $4000-$4013  sound registers: accepted, no effect, read $FF
//   $4014        sprite DMA (write)
//   $4015        reads $00
//   $4016        controller port 1; $4017 reads $40
//   $4018-$5FFF  nothing, read $FF
//   $6000-$7FFF  cartridge RAM (reads $FF, writes dropped when there is none)
//   $8000-$FFFF  PRG ROM through cpu_pages; writes go to the mapper
//
// Writes to $2000-$5FFF first call the mapper's low_write_hook with the address;
// writes to $4020-$5FFF also reach its low_write_handler with the value.
#pragma once

#include <cstdint>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"

namespace tarnwick {

// 2 KB internal RAM; never cleared after program start.
extern std::uint8_t cpu_ram[2048];
// Controller 1 buttons, replaced once per frame by the scanline hook.
extern std::uint8_t controller_state;
// Last byte written to $4016.
extern std::uint8_t joypad_strobe;
// Index 0-23 of the bit the next $4016 read returns.
extern std::uint8_t joypad_shift;

// bus.cpp
std::uint8_t io_read(std::uint16_t address);
void bus_write(std::uint16_t address, std::uint8_t value);
void sprite_dma(std::uint8_t page);

// Eight buttons, then sixteen bits of nothing, before the sequence repeats.
constexpr std::uint8_t JOYPAD_SEQUENCE = 24;
// Bit 6 of a controller port read is left over from the address high byte on the console.
constexpr std::uint8_t PORT_HIGH_BITS = 0x40;

// A $4016 read: the next button bit with the port's high bits. Inline, for
// programs poll the port in long loops.
inline std::uint8_t joypad_read() {
    const std::uint8_t bit = (controller_state >> joypad_shift) & 1;
    // The division only past the end of the sequence.
    const int next = joypad_shift + 1;
    joypad_shift =
        static_cast<std::uint8_t>(next < JOYPAD_SEQUENCE ? next : next % JOYPAD_SEQUENCE);
    return bit | PORT_HIGH_BITS;
}

inline std::uint8_t bus_read(std::uint16_t address) {
    // Internal RAM, the most read, with one test.
    if (address < 0x2000) return cpu_ram[address & 0x07FF];
    switch (address >> 13) {
        case 1: return address == 0x2002 ? status_read() : io_read(address);
        case 2: return address == 0x4016 ? joypad_read() : io_read(address);
        // Without cartridge RAM $6000-$7FFF has no device and reads $FF like any such address.
        case 3: return sram != nullptr ? sram[address & 0x1FFF] : 0xFF;
        default: return prg_byte(address);
    }
}

// bus_write with internal RAM, the most written device, and the scroll
// register, which split screens write all frame long, decoded inline.
inline void bus_store(std::uint16_t address, std::uint8_t value) {
    if (address < 0x2000) {
        cpu_ram[address & 0x07FF] = value;
        return;
    }
    if (address == 0x2005 && low_write_hook == nullptr) {
        scroll_write(value);
        return;
    }
    bus_write(address, value);
}

}  // namespace tarnwick
