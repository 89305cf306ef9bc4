// Simple bank-latch boards: a write anywhere in $8000-$FFFF loads the latch
// with the value v (mapper 15 alone decodes four exact addresses).
//
//   0   NROM         no register; writes are dropped
//   2   UxROM        v: 16 KB at $8000; $C000 keeps the last 16 KB
//   3   CNROM        v & (CHR 8 KB banks - 1): 8 KB CHR
//   6   FFE F4xxx    accepted, no effect
//   7   AxROM        bits 0-3: 32 KB PRG; the name tables are left as they are
//   8   FFE F3xxx    bits 3-7: 16 KB at $8000; bits 0-2: 8 KB CHR
//   11  Color Dreams bits 0-3: 32 KB PRG; bits 4-7: 8 KB CHR (traced)
//   15  100-in-1     $8000  bits 0-5: 32 KB from 16 KB unit (odd allowed); bit 6 name tables
//                    $8001  bits 0-5: 16 KB at $C000
//                    $8002  one 8 KB bank, (v << 1) | bit 7, in all four slots
//                    $8003  bits 0-5: 16 KB at $C000; bit 6 name tables
//   66  GxROM        bits 0-1: 8 KB CHR; bits 4-7: 32 KB PRG
//   78  Irem 74161   only when v equals the address's low byte: v is the 16 KB at $8000 (traced)
//   79  NINA-03      bits 0-3: 8 KB CHR (traced); PRG stays
//
// Mappers 7, 8, 11, 15 and 66 start with the first 32 KB mapped.
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

namespace {

// 32 KB banks counted in 16 KB units, as the board's bank number times two.
void map_32k_bank(int bank) { map_prg_32k(2 * bank); }

// Mapper 15's bit 6, as on its board: clear for vertical, set for horizontal.
void set_arrangement_from_bit6(int v) {
    nametable_mirror_xor = (v & 0x40) != 0 ? MIRROR_HORIZONTAL : MIRROR_VERTICAL;
}

}  // namespace

void mapper2_write(std::int32_t, std::int32_t value) { map_prg_16k(0, value & 0xFF); }

void mapper3_write(std::int32_t, std::int32_t value) { map_chr_8k(value & 0xFF & chr_bank_mask); }

void mapper6_write(std::int32_t, std::int32_t) {}

void mapper7_write(std::int32_t, std::int32_t value) { map_32k_bank(value & 0x0F); }

void mapper8_write(std::int32_t, std::int32_t value) {
    const int v = value & 0xFF;
    map_prg_16k(0, v >> 3);
    map_chr_8k(v & 7);
}

void mapper11_write(std::int32_t address, std::int32_t value) {
    const int v = value & 0xFF;
    mapper_trace("$%04x:$%02x\n", address & 0xFFFF, v);
    map_32k_bank(v & 0x0F);
    map_chr_8k(v >> 4);
}

void mapper15_write(std::int32_t address, std::int32_t value) {
    const int v = value & 0xFF;
    switch (address & 0xFFFF) {
        case 0x8000:
            set_arrangement_from_bit6(v);
            map_prg_32k(v & 0x3F);
            break;
        case 0x8001: map_prg_16k(1, v & 0x3F); break;
        case 0x8002: {
            const int bank = ((v * 2) & 0xFF) + (v >> 7);
            for (int slot = 4; slot <= 7; ++slot) map_prg_8k(slot, bank);
            break;
        }
        case 0x8003:
            set_arrangement_from_bit6(v);
            map_prg_16k(1, v & 0x3F);
            break;
    }
}

// GxROM boards have no name-table control; the arrangement soldered on the
// board, which the header records, stays whatever the value.
void mapper66_write(std::int32_t, std::int32_t value) {
    const int v = value & 0xFF;
    map_chr_8k(v & 3);
    map_32k_bank(v >> 4);
}

void mapper78_write(std::int32_t address, std::int32_t value) {
    const int v = value & 0xFF;
    if ((address & 0xFF) != v) return;
    map_prg_16k(0, v);
    mapper_trace("$%04x:$%02x\n", address & 0xFFFF, v);
}

void mapper79_write(std::int32_t address, std::int32_t value) {
    const int v = value & 0xFF;
    mapper_trace("$%04x:$%02x\n", address & 0xFFFF, v);
    map_chr_8k(v & 0x0F);
}

}  // namespace tarnwick
