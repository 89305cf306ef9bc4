// Mappers 22, 23, 24 and 85: one register per bank at exact addresses.
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Sixteen 8 KB PRG banks and thirty-two 1 KB CHR banks.
constexpr ImageLayout image(int mapper, std::uint8_t flags6_low = 0) {
    // Register values count single 8 KB PRG or 1 KB CHR banks, except for the 16 KB PRG register
    // of mapper 24, so reductions are by 16 and 32.
    return {.prg_units = 8, .chr_units = 4, .mapper = mapper, .flags6_low = flags6_low};
}

using KonamiVrcTest = MapperCaseTest;

TEST_F(KonamiVrcTest, Mapper22ShiftsEveryValueAndTraces) {
    // Each value is halved before use: $0A selects CHR bank 5 and $0B at $A000 PRG bank 5. $FE and
    // $FF both become 127, reduced to 15 of sixteen PRG banks and 31 of thirty-two CHR banks. The
    // trace shows the value as written, even for an address that switches nothing.
    run_cases({
        {"$B000 $0A: page 0 shows bank 5", image(22), {{0xB000, 0x0A}}, {0, 1, 14, 15}, {5, 1, 2, 3, 4, 5, 6, 7},
         UNCHECKED, "$b000:$0a\n"},
        {"$8000 $06: PRG bank 3, the shift applies to PRG too", image(22), {{0x8000, 0x06}}, {3, 1, 14, 15},
         chr_run(0), UNCHECKED, "$8000:$06\n"},
        {"$A000 and all eight CHR registers", image(22),
         {{0xA000, 0x0B}, {0xB000, 0x10}, {0xB001, 0x12}, {0xC000, 0x14}, {0xC001, 0x16}, {0xD000, 0x18},
          {0xD001, 0x1A}, {0xE000, 0x1C}, {0xE001, 0x1E}},
         {0, 5, 14, 15}, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"$B002 is traced and changes nothing", image(22), {{0xB002, 0x0A}}, {0, 1, 14, 15}, chr_run(0), UNCHECKED,
         "$b002:$0a\n"},
        {"$C000 and $E000 are not PRG registers", image(22), {{0x9000, 0x04}, {0xC002, 0x04}, {0xF000, 0x04}},
         {0, 1, 14, 15}, chr_run(0)},
        {"beyond the image", image(22), {{0x8000, 0xFE}, {0xE001, 0xFF}}, {15, 1, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 31}},
    });
}

TEST_F(KonamiVrcTest, Mapper23SwitchesPrgOnly) {
    // The same PRG addresses as on mapper 22, but 3 and 5 are used as they are; halving would give
    // 1 and 2. Bank 3 written to the CHR addresses must leave the pages at their start.
    run_cases({
        {"$8000 and $A000, unshifted, no trace", image(23), {{0x8000, 0x03}, {0xA000, 0x05}}, {3, 5, 14, 15},
         chr_run(0), UNCHECKED, ""},
        {"CHR registers change nothing", image(23),
         {{0xB000, 3}, {0xB001, 3}, {0xC000, 3}, {0xD001, 3}, {0xE000, 3}, {0xE003, 3}}, {0, 1, 14, 15},
         chr_run(0)},
        {"near addresses change nothing", image(23), {{0x8001, 3}, {0xA010, 3}}, {0, 1, 14, 15}},
    });
}

TEST_F(KonamiVrcTest, Mapper24Banks) {
    // The $8000 value counts 16 KB units: $19 is 25, reduced by eight units to 1, banks 2 and 3.
    // CHR values count 1 KB pages, so $40 is 64 and wraps to page 0.
    run_cases({
        {"$8000: 16 KB at $8000", image(24), {{0x8000, 0x03}}, {6, 7, 14, 15}, {}, UNCHECKED, ""},
        {"CHR pages 0-7", image(24),
         {{0xD000, 9}, {0xD001, 10}, {0xD002, 11}, {0xD003, 12}, {0xE000, 13}, {0xE001, 14}, {0xE002, 15},
          {0xE003, 16}},
         {}, {9, 10, 11, 12, 13, 14, 15, 16}},
        {"no register for $C000: it keeps the last 16 KB", image(24), {{0xC000, 0x02}, {0xC003, 0x02}},
         {0, 1, 14, 15}},
        {"sound and timer registers do nothing", image(24),
         {{0x9000, 1}, {0x9001, 1}, {0x9002, 1}, {0xA000, 1}, {0xA002, 1}, {0xB000, 1}, {0xB002, 1}, {0xF000, 1},
          {0xF001, 1}, {0xF002, 1}},
         {0, 1, 14, 15}, chr_run(0), 1024, ""},
        {"beyond the image", image(24), {{0x8000, 0x19}, {0xE003, 0x40}}, {2, 3, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 0}},
    });
}

TEST_F(KonamiVrcTest, Mapper24NameTablesByExactValue) {
    // Each start differs from the arrangement the write should give, so a write that did nothing
    // would fail. $2C first goes through $28 because this image already starts at 1024. $25 and
    // $00 must keep the distance they find, here 2048 and 0.
    run_cases({
        {"$24: horizontal", image(24, 1), {{0xB003, 0x24}}, {}, {}, 1024},
        {"$25: unchanged", image(24, 1), {{0xB003, 0x25}}, {}, {}, 2048},
        {"$28: each table on its own", image(24), {{0xB003, 0x28}}, {}, {}, 0},
        {"$20: vertical", image(24), {{0xB003, 0x20}}, {}, {}, 2048},
        {"$2C: horizontal", image(24), {{0xB003, 0x28}, {0xB003, 0x2C}}, {}, {}, 1024},
        {"$00: unchanged", image(24), {{0xB003, 0x28}, {0xB003, 0x00}}, {}, {}, 0},
    });
}

TEST_F(KonamiVrcTest, Mapper85Banks) {
    // Within a 4 KB step the second register lies at offset $10, not 1 or 8. $9000 fills the third
    // slot and the fourth keeps the last bank. $11 is 17, reduced by sixteen PRG banks to 1; $21
    // is 33, reduced by thirty-two CHR banks to 1.
    run_cases({
        {"$8010 $07: bank 7 at $A000", image(85), {{0x8010, 0x07}}, {0, 7, 14, 15}, {}, UNCHECKED, ""},
        {"$8000 and $9000", image(85), {{0x8000, 0x02}, {0x9000, 0x03}}, {2, 1, 3, 15}},
        {"$8008 changes nothing", image(85), {{0x8008, 0x07}}, {0, 1, 14, 15}, chr_run(0)},
        {"CHR pages 0-7", image(85),
         {{0xA000, 20}, {0xA010, 21}, {0xB000, 22}, {0xB010, 23}, {0xC000, 24}, {0xC010, 25}, {0xD000, 26},
          {0xD010, 27}},
         {}, chr_run(20)},
        {"timer registers and near addresses do nothing", image(85),
         {{0xE010, 5}, {0xF000, 5}, {0xA008, 5}, {0x9010, 5}, {0xD011, 5}}, {0, 1, 14, 15}, chr_run(0), 1024},
        {"beyond the image", image(85), {{0x9000, 0x11}, {0xD010, 0x21}}, {0, 1, 1, 15},
         {0, 1, 2, 3, 4, 5, 6, 1}},
    });
}

TEST_F(KonamiVrcTest, Mapper85NameTables) {
    // Only the low two bits count, so $FF acts as 3, and 2 and 3 both give distance 0. The last
    // case writes 0, which at $E000 would change 1024 to 2048, to show that $E001 is ignored.
    run_cases({
        {"0: vertical", image(85), {{0xE000, 0x00}}, {}, {}, 2048},
        {"1: horizontal", image(85, 1), {{0xE000, 0x01}}, {}, {}, 1024},
        {"2: one screen", image(85), {{0xE000, 0x02}}, {}, {}, 0},
        {"3: one screen", image(85), {{0xE000, 0xFF}}, {}, {}, 0},
        {"$E001 is not the register", image(85), {{0xE001, 0x00}}, {}, {}, 1024},
    });
}

}  // namespace
}  // namespace tarnwick::test
