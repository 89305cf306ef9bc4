// Mappers 0, 2, 3, 6, 7, 8, 11, 15, 66, 78 and 79: one latch each (four
// registers on 15), loaded by a write with the value.
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Eight PRG units (sixteen 8 KB banks, four 32 KB banks) and four CHR units.
constexpr ImageLayout image(int mapper, std::uint8_t flags6_low = 0) {
    // With flags6_low 0 the name tables start at mirror distance 1024, with 1 at 2048. A case
    // picks the start that makes a change, or the lack of one, visible.
    return {.prg_units = 8, .chr_units = 4, .mapper = mapper, .flags6_low = flags6_low};
}

using BankLatchTest = MapperCaseTest;

TEST_F(BankLatchTest, Mapper0HasNoRegister) {
    // A row gives the image, the writes, the 8 KB PRG banks expected in the four slots from $8000,
    // the eight 1 KB CHR pages, the mirror distance and the trace. An empty bank list leaves that
    // part unchecked.
    run_cases({
        {"one PRG unit shows it twice", {.prg_units = 1, .chr_units = 1, .mapper = 0}, {{0x8000, 1}, {0xFFFF, 3}},
         {0, 1, 0, 1}, chr_run(0)},
        {"two PRG units", {.prg_units = 2, .chr_units = 1, .mapper = 0}, {{0xC000, 1}}, {0, 1, 2, 3}, chr_run(0)},
    });
    // Looks at the handler left by the last case loaded, so it must come after run_cases.
    EXPECT_EQ(mapper_write_handler, nullptr);
}

TEST_F(BankLatchTest, Mapper2SwitchesTheLowSixteenKilobytes) {
    // Unit n fills the first two slots with banks 2n and 2n + 1, while the last unit stays at
    // $C000. $0D is 13, reduced by eight units to 5: banks 10 and 11.
    run_cases({
        {"5 at $C123", image(2), {{0xC123, 0x05}}, {10, 11, 14, 15}, chr_run(0)},
        {"any address", image(2), {{0x8000, 0x02}, {0xFFFF, 0x01}}, {2, 3, 14, 15}},
        {"beyond the image", image(2), {{0x8000, 0x0D}}, {10, 11, 14, 15}},
        {"CHR stays", image(2), {{0x8000, 0x03}}, {}, chr_run(0), UNCHECKED, ""},
    });
}

TEST_F(BankLatchTest, Mapper3MasksWithTheChrCount) {
    // The mask is the CHR count minus one, which is not a remainder when the count is no power of
    // two. With three units 7 & 2 is bank 2, page 16, and 1 & 2 is bank 0. Without CHR ROM the
    // pages stay in vram.
    run_cases({
        {"7 with four CHR units is bank 3", image(3), {{0x8000, 0x07}}, {0, 1, 14, 15}, chr_run(24)},
        {"three CHR units: mask 2", {.prg_units = 2, .chr_units = 3, .mapper = 3}, {{0xFFFF, 0x07}}, {},
         chr_run(16)},
        {"three CHR units: 1 masks to 0", {.prg_units = 2, .chr_units = 3, .mapper = 3},
         {{0x8000, 0x02}, {0x8000, 0x01}}, {}, chr_run(0)},
        {"no CHR ROM", {.prg_units = 1, .chr_units = 0, .mapper = 3}, {{0x8000, 0x01}}, {},
         {vram_page(0), vram_page(1), vram_page(2), vram_page(3), vram_page(4), vram_page(5), vram_page(6),
          vram_page(7)}},
    });
}

TEST_F(BankLatchTest, Mapper6AcceptsWritesWithoutEffect) {
    run_case({"nothing moves", image(6), {{0x8000, 0xFF}, {0xC000, 0x03}}, {0, 1, 14, 15}, chr_run(0), 1024, ""});
    // Unlike mapper 0, a handler is installed here; the case above shows that it neither switches
    // nor traces.
    EXPECT_NE(mapper_write_handler, nullptr);
}

TEST_F(BankLatchTest, Mapper7SwitchesThirtyTwoKilobytes) {
    // A 32 KB bank n covers 8 KB banks 4n to 4n + 3. Four PRG units hold two such banks, so 3
    // becomes 1 and shows 4 to 7.
    run_cases({
        {"starts with the first 32 KB", image(7), {}, {0, 1, 2, 3}},
        {"$13 is bank 3; bit 4 does nothing", image(7), {{0x8000, 0x13}}, {12, 13, 14, 15}, chr_run(0), 1024},
        {"the name tables are left alone", image(7, 1), {{0x8000, 0x10}}, {0, 1, 2, 3}, {}, 2048},
        {"beyond the image", {.prg_units = 4, .chr_units = 0, .mapper = 7}, {{0x8000, 0x03}}, {4, 5, 6, 7}},
        {"one PRG unit shows it twice", {.prg_units = 1, .chr_units = 0, .mapper = 7}, {{0x8000, 0x01}},
         {0, 1, 0, 1}},
    });
}

TEST_F(BankLatchTest, Mapper8SwitchesPrgAndChrFromOneValue) {
    // $1A splits into 3 above the low three bits and CHR bank 2 below. $C000 keeps the second PRG
    // unit, not the last. $FF asks for unit 31, reduced to 7, banks 14 and 15.
    run_cases({
        {"starts with the first 32 KB", image(8), {}, {0, 1, 2, 3}},
        {"$1A: PRG unit 3 at $8000, CHR bank 2", image(8), {{0x8000, 0x1A}}, {6, 7, 2, 3}, chr_run(16)},
        {"beyond the image", image(8), {{0x8000, 0xFF}}, {14, 15, 2, 3}, chr_run(24)},
    });
}

TEST_F(BankLatchTest, Mapper11TracesAndSwitchesPrgAndChr) {
    // The low bits choose PRG and the high four bits CHR. $50 asks for CHR bank 5, reduced by four
    // banks to 1, page 8.
    run_cases({
        {"starts with the first 32 KB", image(11), {}, {0, 1, 2, 3}, chr_run(0)},
        {"bank 2, CHR stays", image(11), {{0x8000, 0x02}}, {8, 9, 10, 11}, chr_run(0), UNCHECKED, "$8000:$02\n"},
        {"$21: PRG 32 KB bank 1, CHR bank 2", image(11), {{0xC000, 0x21}}, {4, 5, 6, 7}, chr_run(16)},
        {"CHR beyond the image is reduced, one line per write", image(11), {{0xFFFF, 0xF1}, {0x9abc, 0x50}},
         {0, 1, 2, 3}, chr_run(8), UNCHECKED, "$ffff:$f1\n$9abc:$50\n"},
    });
}

TEST_F(BankLatchTest, Mapper15DecodesFourRegisters) {
    // The exact address picks the mode, bits 0-5 the 16 KB unit. At $8002 bit 7 adds the upper
    // half: $81 is 1 * 2 + 1 = 3. $BF at $8000 is unit 63, reduced to 7, and the unit after it
    // wraps to 0.
    run_cases({
        {"starts with the first 32 KB", image(15), {}, {0, 1, 2, 3}},
        {"$8000: 32 KB from an odd unit, vertical", image(15), {{0x8000, 0x03}}, {6, 7, 8, 9}, {}, 2048},
        {"$8000 bit 6: horizontal", image(15, 1), {{0x8000, 0x41}}, {2, 3, 4, 5}, {}, 1024},
        {"$8001: 16 KB at $C000, name tables stay", image(15, 1), {{0x8001, 0x45}}, {0, 1, 10, 11}, {}, 2048},
        {"$8002 $81: 8 KB bank 3 everywhere", image(15), {{0x8002, 0x81}}, {3, 3, 3, 3}},
        {"$8002 $01: 8 KB bank 2 everywhere", image(15), {{0x8002, 0x01}}, {2, 2, 2, 2}},
        {"$8003: 16 KB at $C000 and the name tables", image(15), {{0x8003, 0x46}}, {0, 1, 12, 13}, {}, 1024},
        {"$8003 bit 6 clear: vertical", image(15), {{0x8003, 0x07}}, {0, 1, 14, 15}, {}, 2048},
        {"other addresses do nothing", image(15), {{0x8004, 0x03}, {0xC000, 0x03}, {0x8100, 0x43}},
         {0, 1, 2, 3}, {}, 1024},
        {"bank bits 0-5 only, reduced to the image", image(15), {{0x8000, 0xBF}}, {14, 15, 0, 1}},
    });
}

TEST_F(BankLatchTest, Mapper66SwitchesPrgAndChr) {
    // The halves are swapped against mapper 11: PRG comes from the high bits, CHR from the low
    // ones. $73 asks for PRG bank 7, reduced by four to 3, banks 12 to 15.
    run_cases({
        {"starts with the first 32 KB", image(66), {}, {0, 1, 2, 3}},
        {"$21: PRG 32 KB bank 2, CHR bank 1", image(66), {{0x8000, 0x21}}, {8, 9, 10, 11}, chr_run(8)},
        {"the header's arrangement stays, whatever the value", image(66, 1), {{0x8000, 0xFF}, {0x8000, 0x00}},
         {0, 1, 2, 3}, chr_run(0), 2048},
        {"beyond the image", image(66), {{0x8000, 0x73}}, {12, 13, 14, 15}, chr_run(24)},
    });
}

TEST_F(BankLatchTest, Mapper78SwitchesOnlyWhenTheLowAddressByteMatches) {
    // A write counts only when the value equals the low address byte, and a refused one leaves no
    // trace. $FB is 251, reduced by eight units to 3: banks 6 and 7.
    run_cases({
        {"5 to $8005", image(78), {{0x8005, 0x05}}, {10, 11, 14, 15}, {}, UNCHECKED, "$8005:$05\n"},
        {"5 to $8006 does nothing", image(78), {{0x8006, 0x05}}, {0, 1, 14, 15}, {}, UNCHECKED, ""},
        {"the whole byte selects, reduced to the image", image(78), {{0xC0FB, 0xFB}}, {6, 7, 14, 15}, {},
         UNCHECKED, "$c0fb:$fb\n"},
    });
}

TEST_F(BankLatchTest, Mapper79TracesAndSwitchesChr) {
    // $F6 keeps only 6, reduced by four CHR banks to 2, which starts at page 16.
    run_cases({
        {"3: CHR bank 3, PRG stays", image(79), {{0x8000, 0x03}}, {0, 1, 14, 15}, chr_run(24), UNCHECKED,
         "$8000:$03\n"},
        {"bits 0-3, reduced to the image", image(79), {{0xE000, 0xF6}}, {}, chr_run(16), UNCHECKED,
         "$e000:$f6\n"},
    });
}

}  // namespace
}  // namespace tarnwick::test
