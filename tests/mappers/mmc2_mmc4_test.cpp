// Mappers 9 and 10: candidate CHR banks, latches and mapper 9's hook.
#include "core/cartridge/mappers/mappers.h"
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Sixteen 8 KB PRG banks and eight 4 KB CHR banks (thirty-two 1 KB banks).
constexpr ImageLayout image(int mapper, std::uint8_t flags6_low = 0) {
    return {.prg_units = 8, .chr_units = 4, .mapper = mapper, .flags6_low = flags6_low};
}

// Pages of 4 KB banks `low` at $0000 and `high` at $1000.
std::vector<int> halves(int low, int high) {
    // Each 4 KB bank covers four pages, so halves(4, 1) is 16 to 19 followed by 4 to 7.
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(low * 4 + i);
    for (int i = 0; i < 4; ++i) pages.push_back(high * 4 + i);
    return pages;
}

using Mmc2Test = MapperCaseTest;
using Mmc4Test = MapperCaseTest;

// $A000-$AFFF switches the 8 KB slot at $8000; the other three slots stay on the last banks. $13
// is 19 and shows bank 3. With a single PRG unit there are two banks, so those last three come out
// as 1, 0, 1.
TEST_F(Mmc2Test, SetUpAndPrg) {
    run_cases({
        {"the last three 8 KB banks at $A000", image(9), {}, {0, 13, 14, 15}, chr_run(0)},
        {"2 at $A123", image(9), {{0xA123, 0x02}}, {2, 13, 14, 15}},
        {"beyond the image", image(9), {{0xAFFF, 0x13}}, {3, 13, 14, 15}},
        {"$8000-$9FFF do nothing", image(9), {{0x8000, 0x05}, {0x9FFF, 0x05}}, {0, 13, 14, 15}, chr_run(0),
         UNCHECKED, ""},
        {"one PRG unit", {.prg_units = 1, .chr_units = 1, .mapper = 9}, {}, {0, 1, 0, 1}},
    });
    // The last case's image is still loaded here, so these are the latch values that a mapper 9
    // load sets.
    EXPECT_EQ(mmc2_latch[0], 0xFE);
    EXPECT_EQ(mmc2_latch[1], 0xFE);
}

// Each half has two candidate registers: $B000 and $C000 hold FD and FE for half 0, $D000 and
// $E000 for half 1. Both latches start at $FE, so an FD candidate is stored without being shown.
// $0B is 11 and wraps to 4 KB bank 3 of 8.
TEST_F(Mmc2Test, CandidatesShowWhenTheirLatchHoldsThem) {
    run_cases({
        {"FD candidate of half 0 waits", image(9), {{0xB000, 0x04}}, {}, halves(0, 1)},
        {"FE candidate of half 0 shows", image(9), {{0xC000, 0x04}}, {}, halves(4, 1)},
        {"FE candidate of half 1 shows", image(9), {{0xE000, 0x03}}, {}, halves(0, 3)},
        {"FD candidate of half 1 waits", image(9), {{0xD000, 0x05}}, {}, halves(0, 1)},
        {"beyond the image", image(9), {{0xC000, 0x0B}, {0xEFFF, 0xFF}}, {}, halves(3, 7)},
    });
}

// A flip shows whatever candidate was stored earlier, even before the latest load, so cases write
// the candidates they expect to see. In the last case $B000 holds 6, which would appear in half 0
// if one of those addresses flipped its latch; writing $FD there shows that the data byte plays no
// part.
TEST_F(Mmc2Test, HookFlipsTheLatches) {
    run_cases({
        {"$4FD5 shows the FD candidate of half 0, $4FE8 the FE one again", image(9),
         {{0xC000, 0x02}, {0xB000, 0x04}, {0x4FD5, 0x00}}, {}, halves(4, 1)},
        {"and back", image(9), {{0xC000, 0x02}, {0xB000, 0x04}, {0x4FD5, 0x00}, {0x4FE8, 0x00}}, {},
         halves(2, 1)},
        {"$5FD0 and $5FEF flip half 1", image(9), {{0xE000, 0x03}, {0xD000, 0x05}, {0x5FD0, 0x00}}, {},
         halves(0, 5)},
        {"half 1 back", image(9), {{0xE000, 0x03}, {0xD000, 0x05}, {0x5FD0, 0x00}, {0x5FEF, 0x00}}, {},
         halves(0, 3)},
        {"after a flip, candidate writes follow the new latch", image(9),
         {{0x4FD0, 0x00}, {0xB000, 0x06}, {0xC000, 0x07}}, {}, halves(6, 1)},
        {"the value written and other addresses do not flip", image(9),
         {{0xB000, 0x06}, {0x4FC0, 0xFD}, {0x4FF0, 0xFD}, {0x2FD0, 0xFD}, {0x0FD0, 0xFD}, {0x6FD0, 0xFD}}, {},
         halves(0, 1)},
    });
}

TEST_F(Mmc2Test, HookAddressesAreTheTileRowsOfBothTables) {
    load(image(9));
    const struct {
        std::uint16_t address;
        int half;
        std::uint8_t latch;
    } rows[] = {{0x4FD0, 0, 0xFD}, {0x4FDF, 0, 0xFD}, {0x4FE0, 0, 0xFE}, {0x4FEF, 0, 0xFE},
                {0x5FD0, 1, 0xFD}, {0x5FDF, 1, 0xFD}, {0x5FE0, 1, 0xFE}, {0x5FEF, 1, 0xFE}};
    for (const auto& row : rows) {
        // A load leaves the latch at $FE, so without this zero the $FE rows would pass even if the
        // hook did nothing.
        mmc2_latch[row.half] = 0;
        bus_write(row.address, 0);
        EXPECT_EQ(mmc2_latch[row.half], row.latch) << std::hex << row.address;
    }
}

TEST_F(Mmc2Test, CandidatesOutliveALoad) {
    load(image(9));
    // The latch holds $FE, so this bank is stored but not shown. After the second load the write
    // to $4FD0 brings it up, which proves that loading resets the latches but not the candidates.
    bus_write(0xB000, 0x05);
    load(image(9));
    bus_write(0x4FD0, 0);
    EXPECT_EQ(shown_chr_banks(), halves(5, 1));
}

// The first case starts with the mirroring flag set and the second with it clear, so neither
// expected distance is already in place before the write.
TEST_F(Mmc2Test, NameTables) {
    run_cases({
        {"$F000 bit 0 set: horizontal", image(9, 1), {{0xF000, 0x01}}, {}, {}, 1024},
        {"$FFFF bit 0 clear: vertical", image(9), {{0xFFFF, 0xFE}}, {}, {}, 2048},
    });
}

// Candidate writes and flips of both halves run here with no CHR banks to select; the pattern
// pages must still point at vram in their original order.
TEST_F(Mmc2Test, NoChrRomLeavesVramAndTheHookHarmless) {
    run_case({"vram stays", {.prg_units = 2, .chr_units = 0, .mapper = 9},
              {{0xC000, 0x01}, {0xB000, 0x02}, {0x4FD0, 0}, {0x5FE0, 0}},
              {},
              {vram_page(0), vram_page(1), vram_page(2), vram_page(3), vram_page(4), vram_page(5), vram_page(6),
               vram_page(7)}});
}

// The bank counts 16 KB units, so 3 shows 8 KB banks 6 and 7. $0B is 11, which wraps to 3 among
// the eight units.
TEST_F(Mmc4Test, PrgIsSixteenKilobytes) {
    run_cases({
        {"default layout", image(10), {}, {0, 1, 14, 15}, chr_run(0)},
        {"3 at $A000", image(10), {{0xA000, 0x03}}, {6, 7, 14, 15}},
        {"beyond the image", image(10), {{0xA800, 0x0B}}, {6, 7, 14, 15}},
    });
}

// With no hook to flip them, the latches stay at $FE and the FD candidates stay hidden. If $4FD0
// did flip half 0, the 6 written to $B000 afterwards would show.
TEST_F(Mmc4Test, OnlyTheFeRegistersSwitch) {
    run_cases({
        {"$B000 and $D000 change nothing", image(10), {{0xB000, 0x04}, {0xD000, 0x05}}, {}, halves(0, 1)},
        {"$C000 and $E000 select the halves", image(10), {{0xC000, 0x04}, {0xE000, 0x05}}, {}, halves(4, 5)},
        {"no hook: $4FD0 flips nothing", image(10), {{0x4FD0, 0x00}, {0xB000, 0x06}}, {}, halves(0, 1)},
    });
    // Checked on the mapper 10 image that the last case left loaded, after its write to $4FD0.
    EXPECT_EQ(low_write_hook, nullptr);
    EXPECT_EQ(mmc4_latch[0], 0xFE);
    EXPECT_EQ(mmc4_latch[1], 0xFE);
}

// The message carries neither address nor value, so two writes give two identical lines.
TEST_F(Mmc4Test, LowAddressesAreTracedAsUnknown) {
    run_cases({
        {"$8000 and $9000", image(10), {{0x8000, 0x01}, {0x9000, 0x02}}, {0, 1, 14, 15}, chr_run(0), UNCHECKED,
         "unknown\nunknown\n"},
        {"registers print nothing", image(10), {{0xA000, 1}, {0xC000, 1}, {0xF000, 1}}, {}, {}, UNCHECKED, ""},
    });
}

// Value 3 checks that bit 0 alone decides, and $F123 that the register answers beyond its first
// address.
TEST_F(Mmc4Test, NameTables) {
    run_cases({
        {"$F000 bit 0 set: horizontal", image(10, 1), {{0xF000, 0x03}}, {}, {}, 1024},
        {"$F000 bit 0 clear: vertical", image(10), {{0xF123, 0x00}}, {}, {}, 2048},
    });
}

}  // namespace
}  // namespace tarnwick::test
