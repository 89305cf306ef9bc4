// Mappers 13/65, 16, 19, 32, 69 and 99: a register per bank.
#include <string>

#include "core/cartridge/mappers/mappers.h"
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Sixteen 8 KB PRG banks and thirty-two 1 KB CHR banks.
constexpr ImageLayout image(int mapper, std::uint8_t flags6_low = 0) {
    // With flags6_low 0 an image starts at arrangement 1024, with 1 at 2048. Rows that expect a
    // write to change the arrangement start from the other value, or they would pass without the
    // write.
    return {.prg_units = 8, .chr_units = 4, .mapper = mapper, .flags6_low = flags6_low};
}

using RegisterFileTest = MapperCaseTest;

// The low four address bits choose the register, so $8012 is register 2. Registers 0-7 each place
// a 1 KB CHR bank, and register 8 places a 16 KB bank, which shows as two 8 KB ones: 3 gives 6 and
// 7. Beyond the image, $0B is 11 % 8 = 3, again 6 and 7, and $25 is 37 % 32 = 5.
TEST_F(RegisterFileTest, Mapper16RepeatsEverySixteenBytes) {
    run_cases({
        {"$8012 $05: page 2 shows bank 5", image(16), {{0x8012, 0x05}}, {}, {0, 1, 5, 3, 4, 5, 6, 7}},
        {"pages 0-7 anywhere in $8000-$FFFF", image(16),
         {{0x8000, 8}, {0x9FF1, 9}, {0xA002, 10}, {0xB0B3, 11}, {0xC004, 12}, {0xD005, 13}, {0xE006, 14},
          {0xFFF7, 15}},
         {}, chr_run(8)},
        {"8: 16 KB at $8000", image(16), {{0xFFF8, 0x03}}, {6, 7, 14, 15}},
        {"A-F change nothing", image(16),
         {{0x800A, 3}, {0x800B, 3}, {0x800C, 3}, {0x800D, 3}, {0x800E, 3}, {0x800F, 3}}, {0, 1, 14, 15},
         chr_run(0), 1024, ""},
        {"beyond the image", image(16), {{0x8008, 0x0B}, {0x8007, 0x25}}, {6, 7, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 5}},
    });
}

// Register 9 looks at the two low bits of the value: 1 and 2 give horizontal, 0 and 3 vertical.
// $FD ends in binary 01 and so counts as 1.
TEST_F(RegisterFileTest, Mapper16NameTables) {
    run_cases({
        {"1 at $8009: horizontal", image(16, 1), {{0x8009, 0x01}}, {}, {}, 1024},
        {"1 at $FFF9: horizontal", image(16, 1), {{0xFFF9, 0x01}}, {}, {}, 1024},
        {"2: horizontal", image(16, 1), {{0x8009, 0x02}}, {}, {}, 1024},
        {"3: vertical", image(16), {{0x8009, 0x03}}, {}, {}, 2048},
        {"0: vertical", image(16), {{0x8009, 0x00}}, {}, {}, 2048},
        {"bits above 1 ignored", image(16, 1), {{0x8009, 0xFD}}, {}, {}, 1024},
        {"3 at $800F changes nothing", image(16), {{0x800F, 0x03}}, {}, {}, 1024},
    });
}

// Every $800 bytes start a new register, whichever address inside the step is written: $8FFF lies
// in the second step and sets page 1, $EFFF lies in the step of $E800 and sets $A000. The trace
// holds the address alone, with no value or separator, so several writes form one string.
// Reduction gives $13 = 19 % 16 = 3 for PRG and $FF = 255 % 32 = 31 for CHR.
TEST_F(RegisterFileTest, Mapper19Banks) {
    run_cases({
        {"$8FFF $09: page 1, address traced without a line end", image(19), {{0x8FFF, 0x09}}, {},
         {0, 9, 2, 3, 4, 5, 6, 7}, UNCHECKED, "$8fff"},
        {"pages 0-7 by $800 steps", image(19),
         {{0x8000, 16}, {0x8800, 17}, {0x9000, 18}, {0x9800, 19}, {0xA000, 20}, {0xA800, 21}, {0xB000, 22},
          {0xBFFF, 23}},
         {}, chr_run(16), UNCHECKED, "$8000$8800$9000$9800$a000$a800$b000$bfff"},
        {"$E000, $E800, $F000: 8 KB PRG", image(19), {{0xE000, 3}, {0xEFFF, 4}, {0xF7FF, 5}}, {3, 4, 5, 15}},
        {"$F800 changes nothing but is traced", image(19), {{0xF800, 3}}, {0, 1, 14, 15}, chr_run(0), UNCHECKED,
         "$f800"},
        {"beyond the image", image(19), {{0xE000, 0x13}, {0xB800, 0xFF}}, {3, 1, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 31}},
    });
}

// Values from $E0 select the console's two tables (bit 0 which); the pairs
// they form give the arrangement. Values below $E0 would put CHR ROM into a
// name table, which this machine cannot show, so they leave it as it is.
TEST_F(RegisterFileTest, Mapper19NameTableBanks) {
    // $FE has bit 0 clear, so four of them select table 0 everywhere and the expected arrangement
    // is 0. In the last row the $05 is written first and stays in place while the other three
    // arrive, so the arrangement must hold at the 2048 it was loaded with.
    run_cases({
        {"tables 0 0 1 1: horizontal", image(19, 1), {{0xC000, 0xE0}, {0xC800, 0xE0}, {0xD000, 0xE1}, {0xD800, 0xE1}},
         {0, 1, 14, 15}, chr_run(0), 1024, "$c000$c800$d000$d800"},
        {"tables 0 1 0 1: vertical", image(19), {{0xC000, 0xE0}, {0xC800, 0xE1}, {0xD000, 0xE0}, {0xDFFF, 0xE1}},
         {}, {}, 2048},
        {"one table for all: each on its own", image(19),
         {{0xC000, 0xFE}, {0xC800, 0xFE}, {0xD000, 0xFE}, {0xD800, 0xFE}}, {}, {}, 0},
        {"a CHR ROM table leaves the arrangement", image(19, 1),
         {{0xC800, 0x05}, {0xC000, 0xE0}, {0xD000, 0xE1}, {0xD800, 0xE1}}, {}, chr_run(0), 2048},
    });
    load(image(19));
    // The $05 written to $C800 by the last row is entry 1, and loading another image must leave it
    // there.
    EXPECT_EQ(namco_nametable_banks[1], 0x05);
}

TEST_F(RegisterFileTest, Mapper32PrgMode) {
    // Bit 1 of the value at $9FFF is the mode, and it is written before the bank because it
    // decides where $8FFF puts that bank. Registers answer at their exact addresses here, so $8FFE
    // and $AFFE do nothing. Beyond the image, $11 is 17 % 16 = 1 and $20 is 32 % 32 = 0.
    run_cases({
        {"mode 0: $8FFF fills $8000", image(32), {{0x9FFF, 0x00}, {0x8FFF, 0x04}}, {4, 1, 14, 15}},
        {"mode 1: $8FFF fills $C000", image(32), {{0x9FFF, 0x02}, {0x8FFF, 0x04}}, {0, 1, 4, 15}},
        {"$AFFF fills $A000 in either mode", image(32), {{0x9FFF, 0x02}, {0xAFFF, 0x06}}, {0, 6, 14, 15}},
        {"CHR pages 0-7 at $BFF0-$BFF7", image(32),
         {{0xBFF0, 24}, {0xBFF1, 25}, {0xBFF2, 26}, {0xBFF3, 27}, {0xBFF4, 28}, {0xBFF5, 29}, {0xBFF6, 30},
          {0xBFF7, 31}},
         {}, chr_run(24)},
        {"near addresses change nothing", image(32), {{0x9FFF, 0x00}, {0x8FFE, 4}, {0xBFF8, 4}, {0xAFFE, 4}},
         {0, 1, 14, 15}, chr_run(0), UNCHECKED, ""},
        {"beyond the image", image(32), {{0x9FFF, 0x00}, {0x8FFF, 0x11}, {0xBFF7, 0x20}}, {1, 1, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 0}},
    });
    load(image(32));
    bus_write(0x9FFF, 0x02);
    bus_write(0xAFFF, 0x06);
    EXPECT_EQ(irem_prg_mode, 1);
    // $FD has every bit set but bit 1, so the mode must come from that bit alone.
    bus_write(0x9FFF, 0xFD);
    EXPECT_EQ(irem_prg_mode, 0);
}

TEST_F(RegisterFileTest, Mapper32NameTables) {
    run_cases({
        {"bit 0 set: horizontal", image(32, 1), {{0x9FFF, 0x01}}, {}, {}, 1024},
        {"bit 0 clear: vertical", image(32), {{0x9FFF, 0x02}}, {}, {}, 2048},
    });
}

// The set-up's clearing never reaches CHR ROM; without CHR ROM it clears the
// pattern RAM only.
TEST_F(RegisterFileTest, Mapper32SetUpKeepsChrRom) {
    load(image(32));
    // Each CHR bank reads back as its own number, so an address divided by 1024 gives the expected
    // byte: $0400 gives 1, $1F00 gives 7. Four samples are taken in each page.
    for (std::uint16_t address = 0; address < 0x2000; address += 0x100)
        EXPECT_EQ(chr_byte(address), address >> 10) << std::hex << address;
    load({.prg_units = 2, .chr_units = 0, .mapper = 32});
    // An ASSERT stops at the first byte that is not 0 instead of reporting up to 16384 of them.
    for (int i = 0; i < 0x4000; ++i) ASSERT_EQ(vram[i], 0) << i;
}

TEST_F(RegisterFileTest, Mappers13And65AreTheSame) {
    for (int mapper : {13, 65}) {
        // Both numbers run the same table, so a failure needs this note to tell which of them it
        // came from.
        SCOPED_TRACE(mapper);
        run_cases({
            {"PRG at $8000, $A000, $C000", image(mapper), {{0x8000, 3}, {0xA000, 4}, {0xC000, 5}}, {3, 4, 5, 15}},
            {"CHR pages 0-7 at $B000-$B007", image(mapper),
             {{0xB000, 1}, {0xB001, 3}, {0xB002, 5}, {0xB003, 7}, {0xB004, 9}, {0xB005, 11}, {0xB006, 13},
              {0xB007, 15}},
             {}, {1, 3, 5, 7, 9, 11, 13, 15}},
            {"timer and near addresses do nothing", image(mapper),
             {{0x9005, 3}, {0x9006, 3}, {0xB008, 3}, {0x8001, 3}, {0xE000, 3}}, {0, 1, 14, 15}, chr_run(0), 1024,
             ""},
            {"beyond the image", image(mapper), {{0xC000, 0x12}, {0xB000, 0x41}}, {0, 1, 2, 15},
             {1, 1, 2, 3, 4, 5, 6, 7}},
        });
    }
}

TEST_F(RegisterFileTest, Mapper69CommandAndParameter) {
    // $A000 stores a command and $8000 carries it out with its value: 0-7 place CHR pages, 9, 10
    // and 11 place PRG at $8000, $A000 and $C000. $F9 keeps its low four bits, 9. Here each traced
    // write ends its line, unlike in mapper 19. $1F is 31 % 16 = 15.
    run_cases({
        {"command $0A, then 3: bank 3 at $A000, two trace lines", image(69), {{0xA000, 0x0A}, {0x8000, 0x03}},
         {0, 3, 14, 15}, {}, UNCHECKED, "$a000:$0a\n$8000:$03\n"},
        {"commands 9 and 11", image(69), {{0xA000, 9}, {0x8000, 5}, {0xA000, 11}, {0x8000, 6}}, {5, 1, 6, 15}},
        {"commands 0-7: CHR pages", image(69), {{0xA000, 0}, {0x8000, 20}, {0xA000, 7}, {0x8000, 21}}, {},
         {20, 1, 2, 3, 4, 5, 6, 21}},
        {"command 8 and 12-15 do nothing", image(69),
         {{0xA000, 8}, {0x8000, 3}, {0xA000, 12}, {0x8000, 3}, {0xA000, 15}, {0x8000, 3}}, {0, 1, 14, 15},
         chr_run(0)},
        {"only the low four command bits count", image(69), {{0xA000, 0xF9}, {0x8000, 7}}, {7, 1, 14, 15}},
        {"other addresses are traced and do nothing", image(69), {{0xC000, 1}, {0xE000, 2}}, {0, 1, 14, 15},
         chr_run(0), UNCHECKED, "$c000:$01\n$e000:$02\n"},
        {"beyond the image", image(69), {{0xA000, 0x0B}, {0x8000, 0x1F}}, {0, 1, 15, 15}},
    });
    // The last row's command is still stored after its parameter was written, so carrying out a
    // command does not use it up.
    EXPECT_EQ(fme7_command, 0x0B);
}

TEST_F(RegisterFileTest, Mapper99) {
    // $8008 alone switches, by 16 KB: 2 shows 8 KB banks 4 and 5, and $0F is 15 % 8 = 7, banks 14
    // and 15. It and $800A-$800C print nothing, while other addresses print address and value on a
    // line of their own.
    run_cases({
        {"$8008 $02: 16 KB bank 2", image(99), {{0x8008, 0x02}}, {4, 5, 14, 15}, {}, UNCHECKED, ""},
        {"$8009 is traced and changes nothing", image(99), {{0x8009, 0x02}}, {0, 1, 14, 15}, {}, UNCHECKED,
         "$8009:$02\n"},
        {"$800A-$800C are silent", image(99), {{0x800A, 1}, {0x800B, 1}, {0x800C, 1}}, {0, 1, 14, 15}, chr_run(0),
         UNCHECKED, ""},
        {"anything else is traced", image(99), {{0x8000, 1}, {0xFFFF, 0xEE}}, {0, 1, 14, 15}, {}, UNCHECKED,
         "$8000:$01\n$ffff:$ee\n"},
        {"beyond the image", image(99), {{0x8008, 0x0F}}, {14, 15, 14, 15}},
    });
}

}  // namespace
}  // namespace tarnwick::test
