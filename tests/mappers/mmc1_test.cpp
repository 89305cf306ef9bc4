// Mapper 1: five serial writes per register, PRG and CHR modes, name tables.
#include "core/cartridge/mappers/mappers.h"
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Eight PRG units (sixteen 8 KB banks) and four CHR units (thirty-two 1 KB banks).
constexpr ImageLayout MMC1_IMAGE{.prg_units = 8, .chr_units = 4, .mapper = 1};
// Bit 7 marks a reset. It drops the bits collected so far and leaves the control register at $0C
// in the tests below, which is 16 KB mode with $8000 switching.
constexpr std::uint8_t RESET = 0x80;

// The five writes that deliver `value` to the register at `address`, low bit first.
std::vector<Write> serial(std::uint16_t address, std::uint8_t value) {
    std::vector<Write> writes;
    // Value 3 becomes the writes 1, 1, 0, 0, 0. Bits above bit 4 are lost, so values stay within
    // $1F.
    for (int bit = 0; bit < 5; ++bit) writes.push_back({address, static_cast<std::uint8_t>((value >> bit) & 1)});
    return writes;
}

// The order of the parts matters: a PRG or CHR write is interpreted under the control value in
// force when its fifth bit arrives.
std::vector<Write> concat(std::initializer_list<std::vector<Write>> parts) {
    std::vector<Write> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using Mmc1Test = MapperCaseTest;

// Each case reloads the image, so control starts at 0, which is 32 KB mode. There bit 0 of the
// bank is dropped: 3 selects units 2 and 3, or 8 KB banks 4 to 7. Control bit 3 turns on 16 KB
// mode and bit 2 then picks the half that switches. Banks move on the PRG write, not on the
// control write. Numbers wrap to the eight units: $1F is 31 and gives unit 7, banks 14 and 15.
TEST_F(Mmc1Test, PrgModes) {
    run_cases({
        {"after loading: the default layout", MMC1_IMAGE, {}, {0, 1, 14, 15}, chr_run(0)},
        {"no reset write: 32 KB mode, value 3 gives units 2 and 3", MMC1_IMAGE, serial(0xE000, 3), {4, 5, 6, 7}},
        {"after a reset write: 16 KB bank 3 at $8000, last 16 KB stays", MMC1_IMAGE,
         concat({{{0x8000, RESET}}, serial(0xE000, 3)}), {6, 7, 14, 15}},
        {"16 KB mode, control bit 2 clear: $8000 holds the first bank, $C000 switches", MMC1_IMAGE,
         concat({serial(0x8000, 0x08), serial(0xE000, 5)}), {0, 1, 10, 11}},
        {"16 KB mode, bit 2 clear after a switch at $8000: the first bank comes back", MMC1_IMAGE,
         concat({{{0x8000, RESET}}, serial(0xE000, 3), serial(0x8000, 0x08), serial(0xE000, 5)}),
         {0, 1, 10, 11}},
        {"16 KB mode, bit 2 set again: $8000 switches, $C000 keeps what it showed", MMC1_IMAGE,
         concat({serial(0x8000, 0x08), serial(0xE000, 5), serial(0x8000, 0x0C), serial(0xE000, 2)}),
         {4, 5, 10, 11}},
        {"32 KB mode ignores bit 2", MMC1_IMAGE, concat({serial(0x8000, 0x04), serial(0xE000, 3)}),
         {4, 5, 6, 7}},
        {"bit 4 of the PRG register is part of the bank, reduced to the image", MMC1_IMAGE,
         concat({serial(0x8000, 0x0C), serial(0xFFFF, 0x1F)}), {14, 15, 14, 15}},
        {"32 KB beyond the image wraps per half", MMC1_IMAGE, serial(0xE000, 0x1E), {12, 13, 14, 15}},
        {"a control write alone moves no bank", MMC1_IMAGE,
         concat({serial(0xE000, 2), serial(0x8000, 0x0C)}), {4, 5, 6, 7}},
        {"one PRG unit: every bank is that unit", {.prg_units = 1, .chr_units = 1, .mapper = 1},
         concat({{{0x8000, RESET}}, serial(0xE000, 9)}), {0, 1, 0, 1}},
    });
}

// Control bit 4 selects 4 KB mode. In 8 KB mode bit 0 of the value is dropped: 5 gives 8 KB bank
// 2, so the pages start at 16. In 4 KB mode 5 starts at page 20. $1F wraps to 4 KB bank 7, pages
// 28 to 31, or to 8 KB bank 3, pages 24 to 31.
TEST_F(Mmc1Test, ChrModes) {
    run_cases({
        {"8 KB mode: CHR bank 0 value 5 shows 8 KB bank 2", MMC1_IMAGE, serial(0xA000, 5), {}, chr_run(16)},
        {"8 KB mode: CHR bank 1 changes nothing", MMC1_IMAGE, serial(0xC000, 5), {}, chr_run(0)},
        {"4 KB mode: both halves", MMC1_IMAGE,
         concat({serial(0x8000, 0x10), serial(0xA000, 5), serial(0xC000, 2)}), {},
         {20, 21, 22, 23, 8, 9, 10, 11}},
        {"4 KB bank beyond the image", MMC1_IMAGE, concat({serial(0x8000, 0x10), serial(0xC000, 0x1F)}), {},
         {0, 1, 2, 3, 28, 29, 30, 31}},
        {"8 KB bank beyond the image", MMC1_IMAGE, serial(0xA000, 0x1F), {}, chr_run(24)},
        {"no CHR ROM: patterns stay in vram", {.prg_units = 2, .chr_units = 0, .mapper = 1},
         concat({serial(0xA000, 3), serial(0x8000, 0x10), serial(0xA000, 1), serial(0xC000, 1)}), {},
         {vram_page(0), vram_page(1), vram_page(2), vram_page(3), vram_page(4), vram_page(5), vram_page(6),
          vram_page(7)}},
    });
}

// One screen cannot be shown with one mirror distance, so both one-screen
// settings keep each table to itself.
TEST_F(Mmc1Test, ControlBitsZeroAndOneChooseTheNameTables) {
    // The higher control bits are set in some cases to show that they do not affect the choice:
    // $1E ends in binary 10 and $0F in 11. The case for 3 starts with the mirroring flag set, so
    // 1024 has to come from the write.
    run_cases({
        {"0: one screen", {.prg_units = 2, .chr_units = 1, .mapper = 1, .flags6_low = 1}, serial(0x8000, 0x00), {},
         {}, 0},
        {"1: one screen", MMC1_IMAGE, serial(0x9FFF, 0x01), {}, {}, 0},
        {"2: vertical", MMC1_IMAGE, serial(0x8000, 0x1E), {}, {}, 2048},
        {"3: horizontal", {.prg_units = 2, .chr_units = 1, .mapper = 1, .flags6_low = 1}, serial(0x8000, 0x0F),
         {}, {}, 1024},
        {"a reset write keeps the arrangement", MMC1_IMAGE, concat({serial(0x8000, 0x02), {{0x8000, RESET}}}), {},
         {}, 2048},
    });
}

TEST_F(Mmc1Test, FourBitsThenAResetAreDiscarded) {
    load(MMC1_IMAGE);
    apply_writes(concat({{{0x8000, RESET}}, serial(0xE000, 3)}));
    std::vector<Write> four = serial(0xE000, 0x1F);
    // Dropping the fifth write leaves the register one bit short of being stored.
    four.pop_back();
    apply_writes(four);
    bus_write(0xE000, RESET);
    EXPECT_EQ(mmc1_shift_value, 0);
    EXPECT_EQ(mmc1_shift_count, 0);
    EXPECT_EQ(mmc1_registers[0], 0x0C);
    // The PRG register still holds 3 from the first sequence, so the four 1 bits never reached it.
    EXPECT_EQ(mmc1_registers[3], 3);
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{6, 7, 14, 15}));
    // The next five bits start afresh.
    apply_writes(serial(0xE000, 1));
    // Had any old bits remained, the value would have completed early; instead 1 selects unit 1,
    // banks 2 and 3.
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{2, 3, 14, 15}));
}

TEST_F(Mmc1Test, OnlyTheFifthWriteChoosesTheRegister) {
    load(MMC1_IMAGE);
    // 3 = bits 1, 1, 0, 0, 0, spread over four addresses; the last one is the PRG register.
    apply_writes({{0x8000, 1}, {0xA000, 1}, {0xC000, 0}, {0x8000, 0}, {0xE000, 0}});
    // The first four addresses leave no mark: registers 0 to 2 stay at 0. Control is therefore
    // still 0, and value 3 maps 32 KB.
    EXPECT_EQ(mmc1_registers[0], 0);
    EXPECT_EQ(mmc1_registers[1], 0);
    EXPECT_EQ(mmc1_registers[2], 0);
    EXPECT_EQ(mmc1_registers[3], 3);
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(Mmc1Test, OnlyBitZeroOfEachValueCounts) {
    load(MMC1_IMAGE);
    // The low bits are 1, 0, 1, 0, 0, which make 5. Bit 7 is clear in all five values, so none of
    // them is a reset, and the other bits are ignored.
    apply_writes({{0xE000, 0x7F}, {0xE000, 0x7E}, {0xE000, 0x7F}, {0xE000, 0x40}, {0xE000, 0x00}});
    EXPECT_EQ(mmc1_registers[3], 5);
}

TEST_F(Mmc1Test, EachLoadStartsFromZeroedRegisters) {
    load(MMC1_IMAGE);
    // Leaves something in every kind of state: control $0C, a CHR register and two pending bits.
    apply_writes(concat({{{0x8000, RESET}}, serial(0xA000, 7), {{0xE000, 1}, {0xE000, 1}}}));
    load(MMC1_IMAGE);
    EXPECT_EQ(mmc1_shift_count, 0);
    EXPECT_EQ(mmc1_shift_value, 0);
    for (std::uint8_t reg : mmc1_registers) EXPECT_EQ(reg, 0);
    // Leftover bits would shift this value, and a leftover $0C would give banks 6, 7, 14, 15
    // instead of a 32 KB switch.
    apply_writes(serial(0xE000, 3));
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{4, 5, 6, 7}));
}

// SetUp turns the trace on, so the empty output shows that the handler itself prints nothing.
TEST_F(Mmc1Test, WritesPrintNoTrace) {
    run_case({"no trace", MMC1_IMAGE, concat({{{0x8000, RESET}}, serial(0xE000, 3), serial(0x8000, 3)}), {}, {},
              UNCHECKED, ""});
}

}  // namespace
}  // namespace tarnwick::test
