// MMC2 (mapper 9) and MMC4 (mapper 10): each 4 KB pattern half has an FD and
// an FE candidate bank, and a latch per half says which one is shown.
// Decoded by address & $F000, v the value:
//
//   $8000-$9FFF  mapper 9: nothing; mapper 10: traced as unknown
//   $A000        mapper 9: 8 KB PRG at $8000; mapper 10: 16 KB PRG at $8000
//   $B000        FD candidate of half 0 ($0000-$0FFF)
//   $C000        FE candidate of half 0
//   $D000        FD candidate of half 1 ($1000-$1FFF)
//   $E000        FE candidate of half 1
//   $F000        name tables, bit 0: 0 vertical, 1 horizontal
//
// A candidate write shows its bank at once when its latch holds its tile.
// Mapper 9 keeps the candidates; its hook flips a latch when a CPU write's
// address falls, in its low 14 bits, on the FD or FE tile rows ($0FD0-$0FEF,
// $1FD0-$1FEF), which of $2000-$5FFF means $4FD0-$4FEF and $5FD0-$5FEF.
// Nothing else flips a latch, the renderer's pattern fetches included: it
// draws whole batches from one set of pattern pages, so a flip in mid-batch
// could not land where the board would show it. Mapper 10 keeps no
// candidates and has no hook, so its latches stay FE.
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

std::uint8_t mmc2_latch[2] = {};
std::uint8_t mmc2_chr_banks[4] = {};
std::uint8_t mmc4_latch[2] = {};

namespace {

constexpr std::uint8_t LATCH_FD = 0xFD, LATCH_FE = 0xFE;

// $B000-$E000 as a candidate number: 0, 1 the FD and FE banks of half 0; 2, 3 of half 1.
int candidate_of(int address) { return ((address >> 12) & 0x0F) - 0x0B; }
int half_of(int candidate) { return candidate >> 1; }
std::uint8_t tile_of(int candidate) { return (candidate & 1) != 0 ? LATCH_FE : LATCH_FD; }

void candidate_write(const std::uint8_t latch[2], int candidate, int v) {
    const int half = half_of(candidate);
    if (latch[half] == tile_of(candidate)) map_chr_4k(half, v);
}

void set_arrangement(int v) { nametable_mirror_xor = (v & 1) != 0 ? MIRROR_HORIZONTAL : MIRROR_VERTICAL; }

// The register of $8000-$FFFF writes that both boards share; false for the rest.
bool shared_register(int a, int v, std::uint8_t latch[2], std::uint8_t* candidates) {
    switch (a & 0xF000) {
        case 0xB000:
        case 0xC000:
        case 0xD000:
        case 0xE000: {
            const int candidate = candidate_of(a);
            if (candidates != nullptr) candidates[candidate] = static_cast<std::uint8_t>(v);
            candidate_write(latch, candidate, v);
            return true;
        }
        case 0xF000: set_arrangement(v); return true;
        default: return false;
    }
}

}  // namespace

void mapper9_init() {
    mmc2_latch[0] = mmc2_latch[1] = LATCH_FE;
    map_prg_8k(4, 0);
    map_prg_8k(5, 2 * prg_count - 3);
    map_prg_8k(6, 2 * prg_count - 2);
    map_prg_8k(7, 2 * prg_count - 1);
}

void mapper9_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    if (shared_register(a, v, mmc2_latch, mmc2_chr_banks)) return;
    if ((a & 0xF000) == 0xA000) map_prg_8k(4, v);
}

void mapper9_latch_hook(std::int32_t address) {
    int candidate = 0;
    switch (address & 0x3FF0) {
        case 0x0FD0: candidate = 0; break;
        case 0x0FE0: candidate = 1; break;
        case 0x1FD0: candidate = 2; break;
        case 0x1FE0: candidate = 3; break;
        default: return;
    }
    const int half = half_of(candidate);
    mmc2_latch[half] = tile_of(candidate);
    map_chr_4k(half, mmc2_chr_banks[candidate]);
}

void mapper10_init() { mmc4_latch[0] = mmc4_latch[1] = LATCH_FE; }

void mapper10_write(std::int32_t address, std::int32_t value) {
    const int a = address & 0xFFFF;
    const int v = value & 0xFF;
    if (shared_register(a, v, mmc4_latch, nullptr)) return;
    if ((a & 0xF000) == 0xA000)
        map_prg_16k(0, v);
    else
        mapper_trace("unknown\n");
}

}  // namespace tarnwick
