// Set-ups, write handlers and hooks of every mapper family, one file each.
// Registers start at zero at program start; only a family's own set-up
// resets them, so a family without one keeps them from an earlier game.
#pragma once

#include <cstdint>

namespace tarnwick {

// The name-table arrangements a mapper can choose, as nametable_mirror_xor
// values; they affect later $2007 writes only, since each table byte is stored
// twice when written.
constexpr std::int32_t MIRROR_HORIZONTAL = 1024;  // $2000 with $2400, $2800 with $2C00
constexpr std::int32_t MIRROR_VERTICAL = 2048;    // $2000 with $2800, $2400 with $2C00
constexpr std::int32_t MIRROR_SEPARATE = 0;       // no second copy: each table on its own

// mmc1.cpp: mapper 1
// Bits collected so far; bit n is the bit of the n-th write.
extern std::uint8_t mmc1_shift_value;
// Number of bits collected, 0-4.
extern std::uint8_t mmc1_shift_count;
// Control, CHR bank 0, CHR bank 1 and PRG bank, five bits each.
extern std::uint8_t mmc1_registers[4];

void mapper1_init();
void mapper1_write(std::int32_t address, std::int32_t value);

// mmc3.cpp: mapper 4
// Last byte written to $8000: bank register number, PRG and CHR layout bits.
extern std::uint8_t mmc3_bank_select;
// 0 or 4096: bit 7 of the bank select, swapping the CHR halves.
extern std::int32_t mmc3_chr_invert;

void mapper4_write(std::int32_t address, std::int32_t value);

// bank_latch.cpp: mappers 0, 2, 3, 6, 7, 8, 11, 15, 66, 78, 79 (no state of their own)
void mapper2_write(std::int32_t address, std::int32_t value);
void mapper3_write(std::int32_t address, std::int32_t value);
void mapper6_write(std::int32_t address, std::int32_t value);
void mapper7_write(std::int32_t address, std::int32_t value);
void mapper8_write(std::int32_t address, std::int32_t value);
void mapper11_write(std::int32_t address, std::int32_t value);
void mapper15_write(std::int32_t address, std::int32_t value);
void mapper66_write(std::int32_t address, std::int32_t value);
void mapper78_write(std::int32_t address, std::int32_t value);
void mapper79_write(std::int32_t address, std::int32_t value);

// mmc2_mmc4.cpp: mappers 9 and 10
// Mapper 9: $FD or $FE for pattern half 0 ($0000) and half 1 ($1000).
extern std::uint8_t mmc2_latch[2];
// Mapper 9: FD and FE candidate 4 KB banks of half 0, then of half 1.
extern std::uint8_t mmc2_chr_banks[4];
// Mapper 10: the two latches, $FE from the set-up on.
extern std::uint8_t mmc4_latch[2];

void mapper9_init();
void mapper9_write(std::int32_t address, std::int32_t value);
void mapper9_latch_hook(std::int32_t address);
void mapper10_init();
void mapper10_write(std::int32_t address, std::int32_t value);

// konami_vrc.cpp: mappers 22, 23, 24, 85 (no state of their own)
void mapper22_write(std::int32_t address, std::int32_t value);
void mapper23_write(std::int32_t address, std::int32_t value);
void mapper24_write(std::int32_t address, std::int32_t value);
void mapper85_write(std::int32_t address, std::int32_t value);

// register_file.cpp: mappers 13/65, 16, 19, 32, 69, 99
// Mapper 32: 1 when its first PRG register fills $C000 instead of $8000.
extern std::int32_t irem_prg_mode;
// Mapper 69: the last byte written to $A000, naming what $8000 sets.
extern std::uint8_t fme7_command;
// Mapper 19: the four name-table bank registers for $2000, $2400, $2800, $2C00.
extern std::uint8_t namco_nametable_banks[4];

void mapper16_write(std::int32_t address, std::int32_t value);
void mapper19_write(std::int32_t address, std::int32_t value);
void mapper32_init();
void mapper32_write(std::int32_t address, std::int32_t value);
void mapper65_write(std::int32_t address, std::int32_t value);
void mapper69_write(std::int32_t address, std::int32_t value);
void mapper99_write(std::int32_t address, std::int32_t value);

// low_registers.cpp: mappers 5 and 17, whose registers sit in $4020-$5FFF
// Mapper 5: the PRG bank size in KB last chosen at $5100 (32, 16 or 8); recorded only.
extern std::int32_t mmc5_prg_bank_size;

void mapper5_write(std::int32_t address, std::int32_t value);
void mapper17_write(std::int32_t address, std::int32_t value);

}  // namespace tarnwick
