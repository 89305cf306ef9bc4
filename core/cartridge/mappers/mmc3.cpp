// MMC3 (mapper 4): registers at these exact addresses only.
//
//   $8000  bank select  bits 0-2 the register $8001 fills next; bit 6 PRG
//                       layout (clear: switchable bank at $8000, set: at $C000);
//                       bit 7 CHR layout (set: the 2 KB banks move to $1000)
//   $8001  bank data    r0, r1: 2 KB CHR (low bit ignored); r2-r5: 1 KB CHR;
//                       r6: 8 KB PRG at $8000 or $C000; r7: 8 KB PRG at $A000
//   $A000  name tables  bit 0: 0 vertical, 1 horizontal
//   $C000-$C002, $E000-$E003  interrupt counter: accepted, no effect
//   other                     traced as unknown
//
// $E000-$FFFF always shows the last 8 KB; the second-to-last 8 KB sits at
// whichever of $8000 and $C000 the bank select's bit 6 leaves free.
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

std::uint8_t mmc3_bank_select = 0;
std::int32_t mmc3_chr_invert = 0;

namespace {

constexpr std::uint8_t SELECT_PRG_SWAP = 0x40;

// Number of the second-to-last 8 KB PRG bank.
int fixed_prg_bank() { return 2 * prg_count - 2; }

// Direct stores per write, not a layout rebuilt from registers: a layout bit
// changes nothing until the bank registers are written again.
void bank_data(int v) {
    const int invert = mmc3_chr_invert >> 10;
    const bool prg_swap = (mmc3_bank_select & SELECT_PRG_SWAP) != 0;
    const int r = mmc3_bank_select & 7;
    switch (r) {
        case 0:
        case 1: {
            const int first_page = r * 2;
            map_chr_1k(first_page ^ invert, v & 0xFE);
            map_chr_1k((first_page + 1) ^ invert, (v & 0xFE) + 1);
            break;
        }
        case 2:
        case 3:
        case 4:
        case 5: map_chr_1k((r + 2) ^ invert, v); break;
        case 6:
            map_prg_8k(prg_swap ? 6 : 4, v);
            map_prg_8k(prg_swap ? 4 : 6, fixed_prg_bank());
            break;
        case 7:
            map_prg_8k(5, v);
            map_prg_8k(prg_swap ? 4 : 6, fixed_prg_bank());
            break;
    }
}

}  // namespace

void mapper4_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x8000:
            mmc3_bank_select = static_cast<std::uint8_t>(v);
            mmc3_chr_invert = (v & 0x80) << 5;
            break;
        case 0x8001: bank_data(v); break;
        case 0xA000: nametable_mirror_xor = (v & 1) != 0 ? MIRROR_HORIZONTAL : MIRROR_VERTICAL; break;
        case 0xC000:
        case 0xC001:
        case 0xC002:
        case 0xE000:
        case 0xE001:
        case 0xE002:
        case 0xE003: break;
        default: mapper_trace("unknown mmc3!\n $%04x:$%02x", a, v); break;
    }
}

}  // namespace tarnwick
