// iNES loader and cartridge memory.
#pragma once

#include <cstdint>

namespace tarnwick {

struct InesHeader {
    std::uint8_t magic[4];
    std::uint8_t prg_units;  // 16 KB units
    std::uint8_t chr_units;  // 8 KB units
    std::uint8_t flags6;
    std::uint8_t flags7;
    std::uint8_t reserved[8];
};
static_assert(sizeof(InesHeader) == 16);

constexpr std::uint32_t PRG_UNIT = 16384;
constexpr std::uint32_t CHR_UNIT = 8192;
constexpr std::uint32_t VRAM_SIZE = 16384;
constexpr std::uint32_t SRAM_SIZE = 8192;
constexpr std::uint32_t TRAINER_SIZE = 512;

// PRG ROM, prg_count x 16 KB; null when unloaded.
extern std::uint8_t* prg_rom;
// CHR ROM, chr_count x 8 KB; null when the image has none.
extern std::uint8_t* chr_rom;
// The whole 16 KB PPU address space.
extern std::uint8_t* vram;
// Moves on with every write that changes a byte of the PPU address space and
// with every load or release of a cartridge: while it holds, vram holds
// what it held.
extern std::uint64_t vram_epoch;
// 8 KB cartridge RAM at $6000-$7FFF; null when the header asks for none.
extern std::uint8_t* sram;
// Header byte 4.
extern std::int32_t prg_count;
// Header byte 5.
extern std::int32_t chr_count;
// iNES mapper number, 0-255.
extern std::int32_t mapper_number;
// Header byte 6 bit 0: 1 = vertical arrangement.
extern std::int32_t mirroring_flag;
// Header byte 6, whole; non-zero asks for cartridge RAM.
extern std::uint8_t sram_flag;
// Distance between a name-table byte and its mirror copy: 1024, 2048 or 0.
extern std::int32_t nametable_mirror_xor;
// The 512-byte trainer of the image being loaded, bound for $7000-$71FF.
extern std::uint8_t trainer[TRAINER_SIZE];
// Whether the image being loaded has a trainer.
extern bool trainer_present;

// ines.cpp
int ines_load(const char* path);
int cartridge_load(const char* path);
void cartridge_free();

}  // namespace tarnwick
