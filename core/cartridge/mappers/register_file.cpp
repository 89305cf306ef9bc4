// Register-file boards: every bank has its own register. v is the value;
// $E000-$FFFF keeps the last 8 KB throughout.
//
//   16 Bandai      address & $0F, repeating through $8000-$FFFF:
//                  0-7 1 KB CHR page n; 8 16 KB PRG at $8000; 9 name tables by
//                  v & 3: 0, 3 vertical, 1, 2 horizontal; A-C timer: no effect
//   19 Namco 106   traced; address & $F800:
//                  $8000-$B800 1 KB CHR pages 0-7; $C000-$D800 name-table banks of
//                  $2000-$2C00; $E000, $E800, $F000 8 KB PRG at $8000, $A000, $C000
//   32 Irem G-101  $8FFF 8 KB PRG at $8000 (mode 0) or $C000 (mode 1)
//                  $9FFF bit 1 PRG mode; bit 0 name tables: 0 vertical, 1 horizontal
//                  $AFFF 8 KB PRG at $A000; $BFF0-$BFF7 1 KB CHR pages 0-7
//   65 Irem H3001  $8000, $A000, $C000 8 KB PRG; $B000-$B007 1 KB CHR pages 0-7;
//      (and 13)    $9005, $9006 timer: no effect
//   69 FME-7       traced; $A000 command; $8000 its parameter: commands 0-7 1 KB CHR
//                  page n, 9-11 8 KB PRG at $8000, $A000, $C000, others nothing
//   99             $8008 16 KB PRG at $8000; $800A, $800B timer: no effect; $800C
//                  nothing; any other address traced
#include <algorithm>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

std::int32_t irem_prg_mode = 0;
std::uint8_t fme7_command = 0;
std::uint8_t namco_nametable_banks[4] = {};

namespace {

// Namco 106 name-table values from $E0 up select the console's own two tables
// (bit 0 which one); below that they ask for CHR ROM as a name table, which
// this machine's fixed name tables cannot show. When all four pick console
// tables, the pairs they form are the usual arrangements.
void namco_nametables(int table, int v) {
    namco_nametable_banks[table] = static_cast<std::uint8_t>(v);
    const std::uint8_t* b = namco_nametable_banks;
    if (!std::all_of(b, b + 4, [](std::uint8_t bank) { return bank >= 0xE0; })) return;
    const int t0 = b[0] & 1, t1 = b[1] & 1, t2 = b[2] & 1, t3 = b[3] & 1;
    if (t0 == t1 && t2 == t3 && t0 != t2)
        nametable_mirror_xor = MIRROR_HORIZONTAL;
    else if (t0 == t2 && t1 == t3 && t0 != t1)
        nametable_mirror_xor = MIRROR_VERTICAL;
    else
        nametable_mirror_xor = MIRROR_SEPARATE;
}

}  // namespace

void mapper16_write(std::int32_t address, std::int32_t value) {
    const int v = value & 0xFF;
    const int r = address & 0x0F;
    if (r < 8) {
        map_chr_1k(r, v);
    } else if (r == 8) {
        map_prg_16k(0, v);
    } else if (r == 9) {
        constexpr std::int32_t arrangement[4] = {MIRROR_VERTICAL, MIRROR_HORIZONTAL, MIRROR_HORIZONTAL,
                                                 MIRROR_VERTICAL};
        nametable_mirror_xor = arrangement[v & 3];
    }
}

void mapper19_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    mapper_trace("$%04x", a);
    const int r = a & 0xF800;
    if (r >= 0x8000 && r < 0xC000)
        map_chr_1k((r - 0x8000) / 0x800, v);
    else if (r >= 0xC000 && r < 0xE000)
        namco_nametables((r - 0xC000) / 0x800, v);
    else if (r >= 0xE000 && r < 0xF800)
        map_prg_8k(4 + (r - 0xE000) / 0x800, v);
}

// The set-up clears the pattern memory page 0 shows, but only when that is
// pattern RAM in vram: CHR ROM is the cartridge's data and is never written.
void mapper32_init() {
    if (chr_count == 0 && vram != nullptr) std::fill(vram, vram + 8192, std::uint8_t{0});
}

void mapper32_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    if (a == 0x8FFF) {
        map_prg_8k(irem_prg_mode != 0 ? 6 : 4, v);
    } else if (a == 0x9FFF) {
        irem_prg_mode = (v >> 1) & 1;
        nametable_mirror_xor = (v & 1) != 0 ? MIRROR_HORIZONTAL : MIRROR_VERTICAL;
    } else if (a == 0xAFFF) {
        map_prg_8k(5, v);
    } else if (a >= 0xBFF0 && a <= 0xBFF7) {
        map_chr_1k(a - 0xBFF0, v);
    }
}

void mapper65_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x8000: map_prg_8k(4, v); break;
        case 0xA000: map_prg_8k(5, v); break;
        case 0xC000: map_prg_8k(6, v); break;
        default:
            if (a >= 0xB000 && a <= 0xB007) map_chr_1k(a - 0xB000, v);
            break;
    }
}

void mapper69_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    mapper_trace("$%04x:$%02x\n", a, v);
    if (a == 0xA000) {
        fme7_command = static_cast<std::uint8_t>(v);
    } else if (a == 0x8000) {
        const int command = fme7_command & 0x0F;
        if (command < 8)
            map_chr_1k(command, v);
        else if (command >= 9 && command <= 11)
            map_prg_8k(4 + command - 9, v);
    }
}

void mapper99_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    switch (a) {
        case 0x8008: map_prg_16k(0, v); break;
        case 0x800A:
        case 0x800B:
        case 0x800C: break;
        default: mapper_trace("$%04x:$%02x\n", a, v); break;
    }
}

}  // namespace tarnwick
