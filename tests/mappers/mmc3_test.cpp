// Mapper 4: bank select and bank data, both layouts, name tables, the
// interrupt registers and the trace of unknown addresses.
#include "core/cartridge/mappers/mappers.h"
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Sixteen 8 KB PRG banks (the second-to-last is 14) and sixteen 1 KB CHR banks.
constexpr ImageLayout MMC3_IMAGE{.prg_units = 8, .chr_units = 2, .mapper = 4};

using Mmc3Test = MapperCaseTest;

// A bank number written to $8001 lands where the last select value at $8000 says; the four
// expected numbers are the 8 KB banks from $8000 up. The layout bit acts at the next data write:
// $46 and 3 give 14, 1, 3, 15, then $07 and 5 put 5 at $A000 and 14 back at $C000, while $8000
// keeps its 14. A bank of $FF becomes 255 % 16 = 15.
TEST_F(Mmc3Test, PrgRegisters) {
    run_cases({
        {"after loading: banks 0 and 1, then the last 16 KB", MMC3_IMAGE, {}, {0, 1, 14, 15}},
        {"r6 with bit 6 clear: $8000, second-to-last at $C000", MMC3_IMAGE, {{0x8000, 0x06}, {0x8001, 0x03}},
         {3, 1, 14, 15}},
        {"r6 with bit 6 set: $C000, second-to-last at $8000", MMC3_IMAGE, {{0x8000, 0x46}, {0x8001, 0x03}},
         {14, 1, 3, 15}},
        {"r7: $A000", MMC3_IMAGE, {{0x8000, 0x07}, {0x8001, 0x05}}, {0, 5, 14, 15}},
        {"r7 after a layout change re-places only the second-to-last bank", MMC3_IMAGE,
         {{0x8000, 0x46}, {0x8001, 0x03}, {0x8000, 0x07}, {0x8001, 0x05}}, {14, 5, 14, 15}},
        {"a new layout bit alone moves nothing", MMC3_IMAGE, {{0x8000, 0x06}, {0x8001, 0x03}, {0x8000, 0x40}},
         {3, 1, 14, 15}},
        {"a bank beyond the image is reduced", MMC3_IMAGE, {{0x8000, 0x06}, {0x8001, 0xFF}}, {15, 1, 14, 15}},
        {"one PRG unit: the second-to-last bank is bank 0", {.prg_units = 1, .chr_units = 1, .mapper = 4},
         {{0x8000, 0x06}, {0x8001, 0x01}}, {1, 1, 0, 1}},
        {"$E000-$FFFF never changes", MMC3_IMAGE,
         {{0x8000, 0x46}, {0x8001, 0x0F}, {0x8000, 0x47}, {0x8001, 0x0F}}, {14, 15, 15, 15}},
    });
}

// The eight expected numbers are the 1 KB banks from $0000 up. Registers 0 and 1 fill two pages
// from an even bank, so 5 gives 4 and 5. Bit 7 of the select value swaps the halves, which takes
// register 2 from page 4 to page 0. $F3 is 243, and 243 % 16 = 3.
TEST_F(Mmc3Test, ChrRegisters) {
    run_cases({
        {"r0 without inversion: pages 0 and 1, low bit ignored", MMC3_IMAGE, {{0x8000, 0x00}, {0x8001, 0x05}}, {},
         {4, 5, 2, 3, 4, 5, 6, 7}},
        {"r0 inverted: pages 4 and 5", MMC3_IMAGE, {{0x8000, 0x80}, {0x8001, 0x0B}}, {},
         {0, 1, 2, 3, 10, 11, 6, 7}},
        {"r1 without inversion: pages 2 and 3", MMC3_IMAGE, {{0x8000, 0x01}, {0x8001, 0x0C}}, {},
         {0, 1, 12, 13, 4, 5, 6, 7}},
        {"r2 inverted: page 0", MMC3_IMAGE, {{0x8000, 0x82}, {0x8001, 0x09}}, {}, {9, 1, 2, 3, 4, 5, 6, 7}},
        {"r2-r5: pages 4-7", MMC3_IMAGE,
         {{0x8000, 2}, {0x8001, 8}, {0x8000, 3}, {0x8001, 9}, {0x8000, 4}, {0x8001, 10}, {0x8000, 5}, {0x8001, 11}},
         {}, {0, 1, 2, 3, 8, 9, 10, 11}},
        {"the inversion moves pages only as they are written again", MMC3_IMAGE,
         {{0x8000, 0x05}, {0x8001, 0x0E}, {0x8000, 0x80}}, {}, {0, 1, 2, 3, 4, 5, 6, 14}},
        {"a bank beyond the image is reduced", MMC3_IMAGE, {{0x8000, 0x03}, {0x8001, 0xF3}}, {},
         {0, 1, 2, 3, 4, 3, 6, 7}},
        {"no CHR ROM: patterns stay in vram", {.prg_units = 2, .chr_units = 0, .mapper = 4},
         {{0x8000, 0x00}, {0x8001, 0x04}, {0x8000, 0x85}, {0x8001, 0x01}}, {},
         {vram_page(0), vram_page(1), vram_page(2), vram_page(3), vram_page(4), vram_page(5), vram_page(6),
          vram_page(7)}},
    });
}

TEST_F(Mmc3Test, BankSelectKeepsTheInversionAsFourKilobytes) {
    load(MMC3_IMAGE);
    bus_write(0x8000, 0xC7);
    EXPECT_EQ(mmc3_bank_select, 0xC7);
    // Bit 7 of $C7 becomes an offset of four 1 KB pages; bit 6, also set, has no part in it.
    EXPECT_EQ(mmc3_chr_invert, 4096);
    bus_write(0x8000, 0x47);
    EXPECT_EQ(mmc3_chr_invert, 0);
}

TEST_F(Mmc3Test, NameTables) {
    // This image starts at 2048 and MMC3_IMAGE at 1024, so the first two rows begin at the
    // opposite of what they expect and pass only if the write took effect.
    const ImageLayout vertical{.prg_units = 2, .chr_units = 1, .mapper = 4, .flags6_low = 1};
    run_cases({
        {"$A000 bit 0 set: horizontal", vertical, {{0xA000, 0x01}}, {}, {}, 1024},
        {"$A000 bit 0 clear: vertical", MMC3_IMAGE, {{0xA000, 0xFE}}, {}, {}, 2048},
        {"$A001 is not the mirroring register", vertical, {{0xA001, 0x01}}, {}, {}, 2048},
    });
}

TEST_F(Mmc3Test, InterruptRegistersAreAcceptedSilently) {
    std::vector<Write> writes;
    for (std::uint16_t address : {0xC000, 0xC001, 0xC002, 0xE000, 0xE001, 0xE002, 0xE003})
        writes.push_back({address, 0xFF});
    // Banks and arrangement are those after loading, and the empty string demands that nothing is
    // traced.
    run_case({"interrupt registers", MMC3_IMAGE, writes, {0, 1, 14, 15}, chr_run(0), 1024, ""});
}

TEST_F(Mmc3Test, UnknownAddressesAreTracedAndIgnored) {
    // A trace entry has no line end after the value, so two entries run together. $9FFF is odd
    // like $8001 but is not the data register: with register 6 selected, its 3 leaves bank 0 at
    // $8000.
    run_cases({
        {"$A001", MMC3_IMAGE, {{0xA001, 0x80}}, {0, 1, 14, 15}, chr_run(0), 1024, "unknown mmc3!\n $a001:$80"},
        {"$9FFF", MMC3_IMAGE, {{0x8000, 0x06}, {0x9FFF, 0x03}}, {0, 1, 14, 15}, {}, UNCHECKED,
         "unknown mmc3!\n $9fff:$03"},
        {"two in a row", MMC3_IMAGE, {{0x8002, 0x01}, {0xFFFF, 0xAB}}, {}, {}, UNCHECKED,
         "unknown mmc3!\n $8002:$01unknown mmc3!\n $ffff:$ab"},
        {"known registers print nothing", MMC3_IMAGE, {{0x8000, 0x06}, {0x8001, 0x02}, {0xA000, 0x00}}, {}, {},
         UNCHECKED, ""},
    });
}

TEST_F(Mmc3Test, TraceCanBeSilenced) {
    load(MMC3_IMAGE);
    mapper_trace_enabled = false;
    ::testing::internal::CaptureStdout();
    // The test before shows this same write being traced, so the empty output is the flag's doing.
    bus_write(0xA001, 0x80);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace tarnwick::test
