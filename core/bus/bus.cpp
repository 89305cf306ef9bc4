// Decoding follows the map in bus.h, in address order. Reads of RAM,
// cartridge RAM and ROM are inline in bus.h; this file holds the register
// window $2000-$5FFF and every write.
#include "core/bus/bus.h"

#include <cstring>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/mapper.h"

namespace tarnwick {

std::uint8_t cpu_ram[2048] = {};
std::uint8_t controller_state = 0;
std::uint8_t joypad_strobe = 0;
std::uint8_t joypad_shift = 0;

namespace {

constexpr std::uint8_t OPEN_BUS = 0xFF;

void joypad_write(std::uint8_t value) {
    // Only a falling edge restarts the sequence; 1,1 or 0,0 leaves it running.
    if ((joypad_strobe & 1) != 0 && (value & 1) == 0) joypad_shift = 0;
    joypad_strobe = value;
}

std::uint8_t ppu_window_read(std::uint16_t address) {
    switch (address - 0x2000) {
        case 0:
        case 1:
        case 2:
        case 7: return ppu_register_read(address);
        default: return OPEN_BUS;
    }
}

void io_write(std::uint16_t address, std::uint8_t value) {
    if (low_write_hook != nullptr) low_write_hook(address);
    // $2008-$3FFF do not mirror the PPU registers on this machine.
    if (address < 0x2008) {
        ppu_register_write(address, value);
    } else if (address == 0x4014) {
        sprite_dma(value);
    } else if (address == 0x4016) {
        joypad_write(value);
    } else if (address >= 0x4020 && low_write_handler != nullptr) {
        // Boards with registers below $8000 (MMC5, FFE) need the value as well.
        low_write_handler(address, value);
    }
}

}  // namespace

std::uint8_t io_read(std::uint16_t address) {
    if (address < 0x2008) return ppu_window_read(address);
    switch (address) {
        case 0x4015: return 0x00;
        case 0x4017: return PORT_HIGH_BITS;
        default: return OPEN_BUS;
    }
}

void bus_write(std::uint16_t address, std::uint8_t value) {
    switch (address >> 13) {
        case 0: cpu_ram[address & 0x07FF] = value; break;
        case 1:
        case 2: io_write(address, value); break;
        case 3:
            // Without cartridge RAM the write has nowhere to go and is dropped.
            if (sram != nullptr) sram[address & 0x1FFF] = value;
            break;
        default:
            if (mapper_write_handler != nullptr) mapper_write_handler(address, value);
            break;
    }
}

void sprite_dma(std::uint8_t page) {
    // Pages below $80 all read internal RAM (its mirrors included), never
    // registers or cartridge RAM; the rest read the ROM mapped there.
    const std::uint8_t* source =
        page < 0x80 ? cpu_ram + (page & 7) * 256
                    : page_start(cpu_pages[page >> 5], static_cast<std::uint32_t>(page) * 256);
    std::memcpy(oam, source, sizeof oam);
}

}  // namespace tarnwick
