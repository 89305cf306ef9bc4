// Konami VRC boards: one register per bank at exact addresses; any other
// address changes nothing. $E000-$FFFF keeps the last 8 KB on all four.
//
//   22 VRC2a (traced; every value is shifted right once first)
//      $8000, $A000                    8 KB PRG at $8000, $A000
//      $B000 $B001 $C000 $C001 $D000 $D001 $E000 $E001   1 KB CHR pages 0-7
//   23 VRC2b   $8000, $A000            8 KB PRG at $8000, $A000; no CHR
//   24 VRC6    $8000                   16 KB PRG at $8000 ($C000 keeps the last 16 KB)
//              $B003                   name tables by value: $20 vertical, $24 and $2C
//                                      horizontal, $28 each table on its own
//              $D000-$D003, $E000-$E003  1 KB CHR pages 0-3, 4-7
//              $9000-$9002 $A000-$A002 $B000-$B002 $F000-$F002  sound, timer: no effect
//   85 VRC7    $8000 $8010 $9000       8 KB PRG at $8000, $A000, $C000
//              $A000 $A010 $B000 $B010 $C000 $C010 $D000 $D010  1 KB CHR pages 0-7
//              $E000                   name tables, bits 0-1: 0 vertical, 1 horizontal,
//                                      2 and 3 one screen
//              $E010, $F000            timer: no effect
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

namespace {

// The page a VRC2 CHR register fills: $B000 page 0, $B001 page 1, ... $E001 page 7; -1 for others.
int vrc2_chr_page(int a) {
    const int high = a & 0xF000;
    const int low = a & 0x0FFF;
    if (high < 0xB000 || high > 0xE000 || low > 1) return -1;
    return ((high - 0xB000) >> 11) + low;
}

// VRC2a and VRC2b share the PRG registers; only the VRC2a wiring reaches CHR.
void vrc2_write(int a, int v, bool with_chr) {
    switch (a) {
        case 0x8000: map_prg_8k(4, v); return;
        case 0xA000: map_prg_8k(5, v); return;
    }
    const int page = with_chr ? vrc2_chr_page(a) : -1;
    if (page >= 0) map_chr_1k(page, v);
}

// One screen cannot be shown with one mirror distance; each table keeps what is written to it.
constexpr std::int32_t vrc7_arrangement[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_SEPARATE,
                                               MIRROR_SEPARATE};

}  // namespace

void mapper22_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    mapper_trace("$%04x:$%02x\n", a, value & 0xFF);
    vrc2_write(a, (value & 0xFF) >> 1, true);
}

void mapper23_write(std::int32_t address, std::int32_t value) { vrc2_write(address & 0xFFFF, value & 0xFF, false); }

void mapper24_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x8000: map_prg_16k(0, v); break;
        case 0xB003:
            switch (v) {
                case 0x20: nametable_mirror_xor = MIRROR_VERTICAL; break;
                case 0x24:
                case 0x2C: nametable_mirror_xor = MIRROR_HORIZONTAL; break;
                case 0x28: nametable_mirror_xor = MIRROR_SEPARATE; break;
            }
            break;
        case 0xD000:
        case 0xD001:
        case 0xD002:
        case 0xD003: map_chr_1k(a - 0xD000, v); break;
        case 0xE000:
        case 0xE001:
        case 0xE002:
        case 0xE003: map_chr_1k(4 + a - 0xE000, v); break;
    }
}

void mapper85_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x8000: map_prg_8k(4, v); break;
        case 0x8010: map_prg_8k(5, v); break;
        case 0x9000: map_prg_8k(6, v); break;
        case 0xA000:
        case 0xA010:
        case 0xB000:
        case 0xB010:
        case 0xC000:
        case 0xC010:
        case 0xD000:
        case 0xD010: map_chr_1k(((a - 0xA000) >> 11) + ((a >> 4) & 1), v); break;
        case 0xE000: nametable_mirror_xor = vrc7_arrangement[v & 3]; break;
    }
}

}  // namespace tarnwick
