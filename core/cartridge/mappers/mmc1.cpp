// MMC1 (mapper 1): four five-bit registers loaded one bit per write.
//
//   $8000-$FFFF, bit 7 set   abandon the bits collected; control |= $0C
//   $8000-$FFFF, bit 0       the next bit, lowest first; the fifth write stores
//                            all five in the register its own address selects:
//   $8000-$9FFF  control     bits 0-1 name tables: 0, 1 one screen, 2 vertical,
//                            3 horizontal; bit 3 set: 16 KB PRG switching,
//                            with bit 2 set at $8000 ($C000 stays), with bit 2
//                            clear at $C000 ($8000 holds the first bank);
//                            bit 3 clear: 32 KB; bit 4 set: two 4 KB CHR
//                            banks, clear: one 8 KB bank
//   $A000-$BFFF  CHR bank 0  4 KB at $0000, or 8 KB bank (value >> 1)
//   $C000-$DFFF  CHR bank 1  4 KB at $1000 (4 KB mode only)
//   $E000-$FFFF  PRG bank    16 KB at $8000 or $C000, or 32 KB from the even unit (value & $1E)
//
// The set-up leaves control at 0 (32 KB PRG, 8 KB CHR), not in the state a
// reset write gives, and keeps the default layout.
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

std::uint8_t mmc1_shift_value = 0;
std::uint8_t mmc1_shift_count = 0;
std::uint8_t mmc1_registers[4] = {};

namespace {

constexpr int REGISTER_CONTROL = 0, REGISTER_CHR_0 = 1, REGISTER_CHR_1 = 2, REGISTER_PRG = 3;
constexpr std::uint8_t CONTROL_PRG_LOW_HALF = 0x04, CONTROL_PRG_16K = 0x08, CONTROL_CHR_4K = 0x10;

// The two one-screen settings cannot be shown with one mirror distance; each
// table then keeps only what is written to it, which at least never shows a
// copy the game did not ask for.
constexpr std::int32_t control_arrangement[4] = {MIRROR_SEPARATE, MIRROR_SEPARATE, MIRROR_VERTICAL,
                                                  MIRROR_HORIZONTAL};

// Applied at the moment a register is stored, with the control value then in
// force: a mode change alone moves nothing until the next bank write.
void apply_register(int index, int v) {
    const std::uint8_t control = mmc1_registers[REGISTER_CONTROL];
    switch (index) {
        case REGISTER_CONTROL: nametable_mirror_xor = control_arrangement[v & 3]; break;
        case REGISTER_CHR_0:
            if ((control & CONTROL_CHR_4K) != 0)
                map_chr_4k(0, v);
            else
                map_chr_8k(v >> 1);
            break;
        case REGISTER_CHR_1:
            if ((control & CONTROL_CHR_4K) != 0) map_chr_4k(1, v);
            break;
        case REGISTER_PRG:
            if ((control & CONTROL_PRG_16K) == 0) {
                map_prg_32k(v & 0x1E);
            } else if ((control & CONTROL_PRG_LOW_HALF) != 0) {
                map_prg_16k(0, v);
            } else {
                map_prg_16k(0, 0);
                map_prg_16k(1, v);
            }
            break;
    }
}

}  // namespace

void mapper1_init() {
    for (std::uint8_t& reg : mmc1_registers) reg = 0;
    mmc1_shift_value = 0;
    mmc1_shift_count = 0;
}

void mapper1_write(std::int32_t address, std::int32_t value) {
    if ((value & 0x80) != 0) {
        mmc1_registers[REGISTER_CONTROL] |= 0x0C;
        mmc1_shift_value = 0;
        mmc1_shift_count = 0;
        return;
    }
    mmc1_shift_value = static_cast<std::uint8_t>(mmc1_shift_value | ((value & 1) << mmc1_shift_count));
    if (++mmc1_shift_count < 5) return;
    const int v = mmc1_shift_value;
    // Bits 13-14 name the register; masking keeps any address a caller passes in range.
    const int index = (address >> 13) & 3;
    mmc1_registers[index] = static_cast<std::uint8_t>(v);
    mmc1_shift_value = 0;
    mmc1_shift_count = 0;
    apply_register(index, v);
}

}  // namespace tarnwick
