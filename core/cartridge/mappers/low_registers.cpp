// Boards with their registers below $8000. The bus hands these handlers its
// $4020-$5FFF writes with the value (low_write_handler) as well as its
// $8000-$FFFF writes; v is the value.
//
//   5  MMC5   $5100  PRG bank size: 0 32 KB, 1 16 KB, 2-3 8 KB; recorded only
//             $5115  16 KB at $8000: 8 KB banks v & $FE and v | 1
//             $5116  8 KB at $C000
//             $5010, $5011, $5104, $5105  nothing
//             any other address, $8000-$FFFF included: traced
//   17 FFE    $42FE, $42FF  name tables: v = 2 horizontal, 3 vertical, others no change
//             $4501-$4503   timer: no effect
//             $4504-$4507   8 KB PRG at $8000, $A000, $C000, $E000
//             $4510-$4517   1 KB CHR pages 0-7
//             any other address, $8000-$FFFF included: nothing
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

std::int32_t mmc5_prg_bank_size = 0;

void mapper5_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x5100:
            if (v <= 3) {
                constexpr std::int32_t size_kb[4] = {32, 16, 8, 8};
                mmc5_prg_bank_size = size_kb[v];
            }
            break;
        case 0x5115:
            // One 16 KB bank from an 8 KB bank number: the board ignores bit 0
            // here, so $8000 and $A000 always show two consecutive halves.
            map_prg_8k(4, v & 0xFE);
            map_prg_8k(5, v | 1);
            break;
        case 0x5116: map_prg_8k(6, v); break;
        case 0x5010:
        case 0x5011:
        case 0x5104:
        case 0x5105: break;
        default: mapper_trace("$%04x:$%02x\n", a, v); break;
    }
}

void mapper17_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    if (a == 0x42FE || a == 0x42FF) {
        if (v == 2) nametable_mirror_xor = MIRROR_HORIZONTAL;
        if (v == 3) nametable_mirror_xor = MIRROR_VERTICAL;
    } else if (a >= 0x4504 && a <= 0x4507) {
        map_prg_8k(4 + a - 0x4504, v);
    } else if (a >= 0x4510 && a <= 0x4517) {
        map_chr_1k(a - 0x4510, v);
    }
}

}  // namespace tarnwick
