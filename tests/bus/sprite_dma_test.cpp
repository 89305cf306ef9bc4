// Sprite DMA through $4014: where each source page number reads from.
#include <gtest/gtest.h>

#include <cstring>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// Prepares RAM, sprite memory and a sprite address so that a transfer from the wrong page or to
// the wrong place shows up.
class SpriteDmaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const test::ImageLayout layout{.prg_units = 2, .chr_units = 1, .flags6_low = 1};
        ASSERT_EQ(test::load_image(layout), 0);
        // Mixing in the page number makes the eight RAM pages differ: page 0 starts with 0, 1 and
        // page 2 with 2, 3.
        for (int i = 0; i < 2048; ++i) cpu_ram[i] = static_cast<std::uint8_t>(i ^ (i >> 8));
        std::memset(oam, 0, sizeof oam);
        // Not zero, so a transfer that started at the sprite address would not match when compared
        // from oam[0].
        oam_addr = 0x23;
    }
    void TearDown() override { cartridge_free(); }

    static bool oam_holds(const std::uint8_t* source) { return std::memcmp(oam, source, 256) == 0; }

    test::MessageCapture boxes;
};

// Below 0x80 only the low three bits of the page count: 0x0A and 0x22 both give RAM page 2.
TEST_F(SpriteDmaTest, PagesBelow80ReadInternalRamThroughItsMirrors) {
    const struct {
        std::uint8_t page;
        int ram_page;
    } cases[] = {{0x02, 2}, {0x0A, 2}, {0x22, 2}, {0x07, 7}, {0x47, 7}, {0x60, 0}, {0x7F, 7}};
    // Page 0x60 would be cartridge RAM to the CPU. This byte differs from cpu_ram[0], so reading
    // from there would fail.
    sram[0] = 0xAB;
    for (const auto& c : cases) {
        bus_write(0x4014, c.page);
        EXPECT_TRUE(oam_holds(cpu_ram + c.ram_page * 256)) << std::hex << int{c.page};
    }
}

TEST_F(SpriteDmaTest, PagesFrom80ReadTheRomMappedThere) {
    // The last 256 bytes of PRG, seen by the CPU at 0xFF00. They get a pattern of their own
    // because a 1 KB bank of the test image repeats one value.
    std::uint8_t* last_page = prg_rom + prg_count * PRG_UNIT - 256;
    for (int i = 0; i < 256; ++i) last_page[i] = static_cast<std::uint8_t>(i);
    bus_write(0x4014, 0xFF);
    EXPECT_TRUE(oam_holds(last_page));
    bus_write(0x4014, 0x80);
    EXPECT_TRUE(oam_holds(prg_rom));
    // Page 0xC4 is 0x44 pages past 0x80, which is offset 0x4400 in PRG.
    bus_write(0x4014, 0xC4);
    EXPECT_TRUE(oam_holds(prg_rom + 0x4400));
}

TEST_F(SpriteDmaTest, LeavesTheSpriteAddressAlone) {
    bus_write(0x4014, 0x02);
    EXPECT_EQ(oam_addr, 0x23);
}

}  // namespace
}  // namespace tarnwick
