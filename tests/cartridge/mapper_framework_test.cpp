// The mapper framework: the default layout, unsupported numbers and the bank
// primitives, read back as the bank each slot shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"
#include "platform/message_box.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// Each test loads a generated image, perhaps calls a bank primitive, and translates the page
// tables back into bank numbers through page_bank. The expected lists therefore give the complete
// layout, including the slots a call should have left alone. A fresh load restores the default
// layout, so cases don't build on one another. Where an image has no CHR ROM, the pattern pages
// are compared with VRAM instead.
const std::string UNSUPPORTED =
    "That Mapper is not yet supported. =(  Tarnwick will attempt to run the game anyway. ";

// The 8 KB PRG bank each of slots 4-7 shows.
std::vector<long> prg_banks() {
    std::vector<long> banks;
    // Slot 4 starts at 4 * 8192 = $8000 and slot 7 ends at $FFFF.
    for (std::uint32_t slot = 4; slot < 8; ++slot)
        banks.push_back(page_bank(cpu_pages[slot], slot * 8192, prg_rom,
                                  static_cast<std::uint32_t>(prg_count) * PRG_UNIT, 8192));
    return banks;
}

// The 1 KB CHR bank each pattern page shows.
std::vector<long> chr_banks() {
    std::vector<long> banks;
    // Works only for images with CHR ROM, since banks are counted from chr_rom.
    for (std::uint32_t page = 0; page < 8; ++page)
        banks.push_back(page_bank(chr_pages[page], page * 1024, chr_rom,
                                  static_cast<std::uint32_t>(chr_count) * CHR_UNIT, 1024));
    return banks;
}

class MapperFrameworkTest : public ::testing::Test {
protected:
    void TearDown() override { cartridge_free(); }
    // ASSERT_EQ leaves only this helper, so a test continues after a failed load.
    void load(const test::ImageLayout& layout) {
        cartridge_free();
        ASSERT_EQ(test::load_image(layout), 0);
    }
    test::MessageCapture boxes;
};

TEST_F(MapperFrameworkTest, DefaultLayoutWithOnePrgUnitShowsItTwice) {
    load({.prg_units = 1, .chr_units = 1});
    // One unit is 16 KB, or two 8 KB banks, so $C000 shows the same bytes as $8000.
    EXPECT_EQ(prg_banks(), (std::vector<long>{0, 1, 0, 1}));
    EXPECT_EQ(bus_read(0x8000), bus_read(0xC000));
    EXPECT_EQ(chr_banks(), (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(chr_bank_mask, 0);
    EXPECT_EQ(mapper_write_handler, nullptr);
    EXPECT_EQ(low_write_hook, nullptr);
}

TEST_F(MapperFrameworkTest, DefaultLayoutWithTwoPrgUnitsShowsFirstAndLast) {
    load({.prg_units = 2, .chr_units = 2});
    EXPECT_EQ(prg_banks(), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(bus_read(0x8000), 0);
    // The second unit begins 16 KB into PRG, and its first byte holds the 1 KB bank number 16.
    EXPECT_EQ(bus_read(0xC000), 16);
    // In these tests the mask is the number of CHR units less one: 0 for one unit, 1 for two and
    // -1 for none.
    EXPECT_EQ(chr_bank_mask, 1);
}

TEST_F(MapperFrameworkTest, WithoutChrRomPatternsAreVramAndWritable) {
    load({.prg_units = 1, .chr_units = 0});
    for (std::uint32_t page = 0; page < 8; ++page)
        EXPECT_EQ(page_bank(chr_pages[page], page * 1024, vram, VRAM_SIZE, 1024), page);
    // The PPU address is written high byte first, giving $1FFF, and the write to $2007 stores
    // there. The last pattern byte then reads back as 0xC3.
    bus_write(0x2006, 0x1F);
    bus_write(0x2006, 0xFF);
    bus_write(0x2007, 0xC3);
    EXPECT_EQ(chr_byte(0x1FFF), 0xC3);
    EXPECT_EQ(chr_bank_mask, -1);
}

TEST_F(MapperFrameworkTest, UnsupportedNumbersShowTheBoxAndRunOnTheDefaultLayout) {
    for (int number : {12, 64, 100, 101, 200, 255}) {
        boxes.clear();
        load({.prg_units = 2, .chr_units = 1, .mapper = number});
        ASSERT_EQ(boxes.messages().size(), 1u) << number;
        // The comparison is exact, down to the space at the end of the text.
        EXPECT_EQ(boxes.messages()[0].text, UNSUPPORTED);
        EXPECT_EQ(boxes.messages()[0].caption, "Mapper Error");
        EXPECT_EQ(boxes.messages()[0].flags, MB_OK | MB_ICONEXCLAMATION);
        // The number from the header is kept even though the default layout is used.
        EXPECT_EQ(mapper_number, number);
        EXPECT_EQ(prg_banks(), (std::vector<long>{0, 1, 2, 3})) << number;
        EXPECT_EQ(mapper_write_handler, nullptr) << number;
        EXPECT_EQ(low_write_hook, nullptr) << number;
    }
}

TEST_F(MapperFrameworkTest, MapperZeroShowsNoBox) {
    load({.prg_units = 1, .chr_units = 1, .mapper = 0});
    EXPECT_TRUE(boxes.messages().empty());
}

// One call or a short run of calls on a freshly loaded image, with the layout it must leave: four
// entries for PRG, eight for CHR.
struct PrimitiveCase {
    const char* name;
    std::function<void()> apply;
    std::vector<long> expected;
};

// Images of two PRG units (four 8 KB banks) and one CHR unit (eight 1 KB banks).
TEST_F(MapperFrameworkTest, PrgPrimitivesReduceBankNumbersToTheImage) {
    // Numbers wrap by the count of banks of the size being mapped. For 8 KB that is four: 5 gives
    // 1, -1 gives 3 and -6 gives 2. C++'s % keeps the sign, so -1 % 4 alone would be -1. The 32 KB
    // call counts in 16 KB units and maps the given unit and the next: 7 gives unit 1, then 8
    // gives unit 0, hence {2, 3, 0, 1}. Slots outside 4-7 are ignored.
    const PrimitiveCase cases[] = {
        {"8k slot 5 bank 2", [] { map_prg_8k(5, 2); }, {0, 2, 2, 3}},
        {"8k beyond the image", [] { map_prg_8k(4, 5); }, {1, 1, 2, 3}},
        {"8k negative", [] { map_prg_8k(4, -1); }, {3, 1, 2, 3}},
        {"8k negative beyond", [] { map_prg_8k(4, -6); }, {2, 1, 2, 3}},
        {"8k slot outside 4-7", [] { map_prg_8k(3, 1); map_prg_8k(8, 1); }, {0, 1, 2, 3}},
        {"16k low half bank 1", [] { map_prg_16k(0, 1); }, {2, 3, 2, 3}},
        {"16k beyond the image", [] { map_prg_16k(1, 4); }, {0, 1, 0, 1}},
        {"16k negative", [] { map_prg_16k(0, -1); }, {2, 3, 2, 3}},
        {"32k unit 0", [] { map_prg_32k(0); }, {0, 1, 2, 3}},
        {"32k odd unit wraps", [] { map_prg_32k(1); }, {2, 3, 0, 1}},
        {"32k beyond the image", [] { map_prg_32k(7); }, {2, 3, 0, 1}},
        {"first 32k", [] { map_prg_32k(1); map_prg_first_32k(); }, {0, 1, 2, 3}},
    };
    for (const PrimitiveCase& c : cases) {
        load({.prg_units = 2, .chr_units = 1});
        c.apply();
        EXPECT_EQ(prg_banks(), c.expected) << c.name;
    }
}

TEST_F(MapperFrameworkTest, ThirtyTwoKilobytesOnAOneUnitImageShowItTwice) {
    load({.prg_units = 1, .chr_units = 1});
    map_prg_32k(0);
    EXPECT_EQ(prg_banks(), (std::vector<long>{0, 1, 0, 1}));
    // Units 3 and 4 both wrap to 0, the only one there is.
    map_prg_32k(3);
    EXPECT_EQ(prg_banks(), (std::vector<long>{0, 1, 0, 1}));
}

// Images of two CHR units: sixteen 1 KB banks.
TEST_F(MapperFrameworkTest, ChrPrimitivesReduceBankNumbersToTheImage) {
    // The image holds sixteen 1 KB, four 4 KB or two 8 KB banks. So 1 KB bank -19 becomes 13, 4 KB
    // bank -2 becomes 2 and shows 8 to 11, and 8 KB bank 3 becomes 1. Pages outside 0-7 change
    // nothing.
    const PrimitiveCase cases[] = {
        {"1k page 3 bank 5", [] { map_chr_1k(3, 5); }, {0, 1, 2, 5, 4, 5, 6, 7}},
        {"1k beyond the image", [] { map_chr_1k(0, 17); }, {1, 1, 2, 3, 4, 5, 6, 7}},
        {"1k negative", [] { map_chr_1k(0, -1); }, {15, 1, 2, 3, 4, 5, 6, 7}},
        {"1k negative beyond", [] { map_chr_1k(0, -19); }, {13, 1, 2, 3, 4, 5, 6, 7}},
        {"1k page outside 0-7", [] { map_chr_1k(8, 1); map_chr_1k(-1, 1); },
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"4k high half bank 0", [] { map_chr_4k(1, 0); }, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"4k beyond the image", [] { map_chr_4k(0, 5); }, {4, 5, 6, 7, 4, 5, 6, 7}},
        {"4k negative", [] { map_chr_4k(1, -2); }, {0, 1, 2, 3, 8, 9, 10, 11}},
        {"8k bank 1", [] { map_chr_8k(1); }, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"8k beyond the image", [] { map_chr_8k(3); }, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"8k negative", [] { map_chr_8k(-1); }, {8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const PrimitiveCase& c : cases) {
        load({.prg_units = 1, .chr_units = 2});
        c.apply();
        EXPECT_EQ(chr_banks(), c.expected) << c.name;
    }
}

TEST_F(MapperFrameworkTest, ChrPrimitivesWithoutChrRomLeaveVram) {
    // There are no CHR banks to wrap by, and a remainder by zero would be undefined, so the calls
    // must leave the pages as they are.
    load({.prg_units = 1, .chr_units = 0});
    map_chr_1k(0, 3);
    map_chr_4k(1, 1);
    map_chr_8k(2);
    for (std::uint32_t page = 0; page < 8; ++page)
        EXPECT_EQ(page_bank(chr_pages[page], page * 1024, vram, VRAM_SIZE, 1024), page);
}

TEST_F(MapperFrameworkTest, EveryBankOfALargeImageIsReachable) {
    load({.prg_units = 8, .chr_units = 4});
    for (int bank = 0; bank < 16; ++bank) {
        map_prg_8k(6, bank);
        // Slot 6 is at $C000. An 8 KB bank spans eight 1 KB banks, so bank 15 starts with 15 * 8 =
        // 120.
        EXPECT_EQ(bus_read(0xC000), bank * 8) << bank;
    }
    for (int bank = 0; bank < 32; ++bank) {
        map_chr_1k(2, bank);
        // Page 2 begins at 2 * 1024 = $0800. Four units hold 32 banks, so the values run up to 31.
        EXPECT_EQ(chr_byte(0x0800), bank) << bank;
    }
}

}  // namespace
}  // namespace tarnwick
