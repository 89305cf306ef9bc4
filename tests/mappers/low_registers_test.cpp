// Mappers 5 and 17: registers in $4020-$5FFF, reached through the bus with
// the value, and what their $8000-$FFFF handlers do.
#include "core/cartridge/mappers/mappers.h"
#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Sixteen 8 KB PRG banks and thirty-two 1 KB CHR banks.
constexpr ImageLayout image(int mapper, std::uint8_t flags6_low = 0) {
    // With 16 banks of 8 KB, a bank number past the end shows up modulo 16, and a CHR number
    // modulo 32. flags6_low lets a mirroring test start from the opposite arrangement.
    return {.prg_units = 8, .chr_units = 4, .mapper = mapper, .flags6_low = flags6_low};
}

using LowRegistersTest = MapperCaseTest;

// An empty trace string demands silence, while a case that leaves it out skips that check. Traced
// lines print the address and value in lower-case hex.
TEST_F(LowRegistersTest, Mapper5HighWritesAreTracedOnly) {
    run_cases({
        {"$8000 $03: traced, first 16 KB stays", image(5), {{0x8000, 0x03}}, {0, 1, 14, 15}, chr_run(0), UNCHECKED,
         "$8000:$03\n"},
        {"one line per write", image(5), {{0xFFFF, 0x80}, {0xA000, 0x01}}, {0, 1, 14, 15}, {}, UNCHECKED,
         "$ffff:$80\n$a000:$01\n"},
    });
}

// $5115 takes an 8 KB number and drops bit 0 to get a pair: 5 gives banks 4 and 5. Numbers wrap
// too: $13 is 19, its pair starts at 18, and 18 modulo 16 is 2. $5116 moves the $C000 slot alone,
// so $E000 keeps bank 15.
TEST_F(LowRegistersTest, Mapper5LowRegisters) {
    run_cases({
        {"$5115: a 16 KB bank from an 8 KB number", image(5), {{0x5115, 0x05}}, {4, 5, 14, 15}, {}, UNCHECKED, ""},
        {"$5115 with an even number", image(5), {{0x5115, 0x86}}, {6, 7, 14, 15}},
        {"$5116: 8 KB at $C000", image(5), {{0x5116, 0x03}}, {0, 1, 3, 15}, {}, UNCHECKED, ""},
        {"silent registers", image(5), {{0x5010, 1}, {0x5011, 1}, {0x5104, 1}, {0x5105, 1}, {0x5100, 1}},
         {0, 1, 14, 15}, chr_run(0), 1024, ""},
        {"every other address is traced", image(5), {{0x5114, 0x81}, {0x5117, 0xFF}, {0x5C00, 0x12}},
         {0, 1, 14, 15}, chr_run(0), UNCHECKED, "$5114:$81\n$5117:$ff\n$5c00:$12\n"},
        {"beyond the image", image(5), {{0x5115, 0x13}, {0x5116, 0xFF}}, {2, 3, 15, 15}},
        {"below $4020 nothing reaches it", image(5), {{0x4000, 0x01}, {0x401F, 0x01}}, {}, {}, UNCHECKED, ""},
    });
}

TEST_F(LowRegistersTest, Mapper5RecordsThePrgBankSize) {
    load(image(5));
    const struct {
        std::uint8_t value;
        int size;
    } rows[] = {{0, 32}, {1, 16}, {2, 8}, {3, 8}, {4, 8}, {0xFF, 8}, {1, 16}};
    // The rows share one load, so the closing 1 after $FF shows that the size follows the latest
    // write: 0 gives 32, 1 gives 16, and the other values tried give 8.
    for (const auto& row : rows) {
        bus_write(0x5100, row.value);
        EXPECT_EQ(mmc5_prg_bank_size, row.size) << int{row.value};
    }
    // The size is recorded without remapping anything, so the default layout is still in place
    // after all these writes.
    EXPECT_EQ(shown_prg_banks(), (std::vector<int>{0, 1, 14, 15}));
}

// Unlike mapper 5, these PRG registers take plain 8 KB numbers, one per slot. Past the end, $25 is
// 37 and shows bank 5 of 16, and CHR $40 is 64 and shows bank 0 of 32. $5504 and $C504 check that
// the full address is decoded, not just its low bits.
TEST_F(LowRegistersTest, Mapper17Banks) {
    run_cases({
        {"$4504-$4507: 8 KB PRG in every slot", image(17), {{0x4504, 5}, {0x4505, 6}, {0x4506, 7}, {0x4507, 8}},
         {5, 6, 7, 8}, {}, UNCHECKED, ""},
        {"$4510-$4517: CHR pages 0-7", image(17),
         {{0x4510, 9}, {0x4511, 10}, {0x4512, 11}, {0x4513, 12}, {0x4514, 13}, {0x4515, 14}, {0x4516, 15},
          {0x4517, 16}},
         {}, chr_run(9)},
        {"timer registers and other addresses do nothing", image(17),
         {{0x4501, 3}, {0x4502, 3}, {0x4503, 3}, {0x4508, 3}, {0x4518, 3}, {0x4500, 3}, {0x5504, 3}},
         {0, 1, 14, 15}, chr_run(0), 1024, ""},
        {"$8000-$FFFF writes do nothing", image(17), {{0x8000, 3}, {0xC504, 3}, {0xFFFF, 3}}, {0, 1, 14, 15},
         chr_run(0), 1024, ""},
        {"beyond the image", image(17), {{0x4504, 0x25}, {0x4517, 0x40}}, {5, 1, 14, 15},
         {0, 1, 2, 3, 4, 5, 6, 0}},
    });
}

// The first case starts with the flag set, so 1024 has to come from the write. The last one sets
// 2048 first, then tries values that must not match; $12 shows that the whole byte is compared,
// not its low bits.
TEST_F(LowRegistersTest, Mapper17NameTables) {
    run_cases({
        {"$42FE 2: horizontal", image(17, 1), {{0x42FE, 2}}, {}, {}, 1024},
        {"$42FF 3: vertical", image(17), {{0x42FF, 3}}, {}, {}, 2048},
        {"other values: unchanged", image(17), {{0x42FF, 3}, {0x42FE, 0}, {0x42FF, 1}, {0x42FE, 0x12}}, {}, {},
         2048},
    });
}

TEST_F(LowRegistersTest, OtherMappersGetNoLowWrites) {
    for (int mapper : {0, 1, 4, 9, 19, 64}) {
        load(image(mapper));
        EXPECT_EQ(low_write_handler, nullptr) << mapper;
    }
    // Loading 17 and then 2 proves that a load removes the previous mapper's handler instead of
    // leaving it installed.
    load(image(17));
    EXPECT_NE(low_write_handler, nullptr);
    load(image(2));
    EXPECT_EQ(low_write_handler, nullptr);
}

}  // namespace
}  // namespace tarnwick::test
