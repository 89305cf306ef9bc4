// The PPU registers as the CPU sees them: data port, address, increment,
// palette folding, name-table mirroring, the status byte and sprite memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// Loads a cartridge and clears the registers before each test. Most checks go through bus_write
// and bus_read and then look at vram and the register variables directly.
class PpuRegistersTest : public ::testing::Test {
protected:
    // No CHR ROM by default, so pattern reads come back from vram.
    void SetUp() override { load({.prg_units = 1, .chr_units = 0}); }
    void TearDown() override { cartridge_free(); }

    void load(const test::ImageLayout& layout) {
        // Frees first, so a test can call load() again to replace the cartridge that SetUp loaded.
        cartridge_free();
        ASSERT_EQ(test::load_image(layout), 0);
        ppu_ctrl = ppu_mask = ppu_status = oam_addr = 0;
        scroll_x = scroll_y = scroll_toggle = scroll_dirty = 0;
        vram_addr = 0;
        vram_read_pending = 0;
    }
    // High byte first. It also leaves vram_read_pending at 1, so the next $2007 read returns 0xFF
    // and does not advance.
    static void set_address(std::uint16_t address) {
        bus_write(0x2006, static_cast<std::uint8_t>(address >> 8));
        bus_write(0x2006, static_cast<std::uint8_t>(address));
    }
    static void write_at(std::uint16_t address, std::uint8_t value) {
        set_address(address);
        bus_write(0x2007, value);
    }
    // Returns a copy of the 32 palette bytes, so a snapshot stays unchanged by later writes.
    static std::vector<std::uint8_t> palette() { return {vram + 0x3F00, vram + 0x3F20}; }

    test::MessageCapture boxes;
};

// Each write pushes the older byte up and there is no first or second write to track: 0x1234
// becomes 0x3456 after a third byte.
TEST_F(PpuRegistersTest, AddressIsTheLastTwoBytesWritten) {
    bus_write(0x2006, 0x12);
    bus_write(0x2006, 0x34);
    bus_write(0x2006, 0x56);
    EXPECT_EQ(vram_addr, 0x3456);
    EXPECT_EQ(vram_read_pending, 1);
}

// The first read uses up the pending flag and leaves the address alone. Later reads return the
// byte at the current address and then step: 0x2108, 0x2109, ending at 0x210A.
TEST_F(PpuRegistersTest, FirstReadAfterAnAddressIsFF) {
    vram[0x2108] = 0x11;
    vram[0x2109] = 0x22;
    set_address(0x2108);
    EXPECT_EQ(bus_read(0x2007), 0xFF);
    EXPECT_EQ(vram_addr, 0x2108);
    EXPECT_EQ(bus_read(0x2007), 0x11);
    EXPECT_EQ(bus_read(0x2007), 0x22);
    EXPECT_EQ(vram_addr, 0x210A);
}

TEST_F(PpuRegistersTest, PaletteReadsHaveNoBuffer) {
    vram[0x3F05] = 0x2A;
    set_address(0x3F05);
    // Spends the pending read; the next one returns the palette byte itself.
    bus_read(0x2007);
    EXPECT_EQ(bus_read(0x2007), 0x2A);
}

// The wrap happens at the next access, not at the step. The address rests at 0x4000, and the
// following read takes vram[0x0000] and leaves 0x0001.
TEST_F(PpuRegistersTest, ReadAt3FFFWrapsToPatternZero) {
    vram[0x3FFF] = 0x99;
    vram[0x0000] = 0x42;
    set_address(0x3FFF);
    bus_read(0x2007);
    EXPECT_EQ(bus_read(0x2007), 0x99);
    EXPECT_EQ(vram_addr, 0x4000);
    EXPECT_EQ(bus_read(0x2007), 0x42);
    EXPECT_EQ(vram_addr, 0x0001);
}

// Bit 2 of ppu_ctrl makes the step 32, one name-table row, so three writes end at 0x2060. Writes
// with this step do not clear the pending flag, hence the final 0xFF.
TEST_F(PpuRegistersTest, Increment32WritesDownAColumnAndKeepsThePendingFlag) {
    bus_write(0x2000, 0x04);
    set_address(0x2000);
    for (std::uint8_t value : {0xA1, 0xA2, 0xA3}) bus_write(0x2007, value);
    EXPECT_EQ(vram[0x2000], 0xA1);
    EXPECT_EQ(vram[0x2020], 0xA2);
    EXPECT_EQ(vram[0x2040], 0xA3);
    EXPECT_EQ(vram_addr, 0x2060);
    EXPECT_EQ(bus_read(0x2007), 0xFF);
}

// With a step of 1 the write clears the flag, so the read that follows returns the byte at 0x2301
// at once.
TEST_F(PpuRegistersTest, Increment1WriteClearsThePendingFlag) {
    vram[0x2301] = 0x5C;
    write_at(0x2300, 0x01);
    EXPECT_EQ(vram_read_pending, 0);
    EXPECT_EQ(bus_read(0x2007), 0x5C);
}

// The store uses the low 14 bits, 0xFFF0 giving 0x3FF0. The step gives 0x10010, of which 16 bits
// keep 0x0010.
TEST_F(PpuRegistersTest, AddressWrapsAtSixteenBits) {
    bus_write(0x2000, 0x04);
    bus_write(0x2006, 0xFF);
    bus_write(0x2006, 0xF0);
    bus_write(0x2007, 0x01);
    EXPECT_EQ(vram[0x3FF0], 0x01);
    EXPECT_EQ(vram_addr, 0x0010);
}

// A write to 0x3F00 or 0x3F10 sets colour zero of all eight palettes. A write to one of the other
// six, such as 0x3F04, changes that byte alone.
TEST_F(PpuRegistersTest, ColourZeroFoldsAcrossAllEightPalettes) {
    const std::uint16_t colour_zero[] = {0x3F00, 0x3F04, 0x3F08, 0x3F0C,
                                         0x3F10, 0x3F14, 0x3F18, 0x3F1C};
    write_at(0x3F00, 0x0F);
    for (std::uint16_t entry : colour_zero) EXPECT_EQ(vram[entry], 0x0F) << std::hex << entry;
    write_at(0x3F10, 0x21);
    for (std::uint16_t entry : colour_zero) EXPECT_EQ(vram[entry], 0x21) << std::hex << entry;
    write_at(0x3F04, 0x05);
    EXPECT_EQ(vram[0x3F04], 0x05);
    EXPECT_EQ(vram[0x3F00], 0x21);
    EXPECT_EQ(vram[0x3F14], 0x21);
}

TEST_F(PpuRegistersTest, OtherPaletteBytesChangeAlone) {
    // 0x3F20 and 0x3F30 lie past the 32 palette bytes and are not folded back onto them, so there
    // the palette must stay as it was.
    for (std::uint16_t address : {0x3F01, 0x3F04, 0x3F0C, 0x3F14, 0x3F1C, 0x3F1F, 0x3F20, 0x3F30}) {
        // Taken anew in each round, since the bytes written in earlier rounds stay.
        const std::vector<std::uint8_t> before = palette();
        write_at(address, 0x3D);
        EXPECT_EQ(vram[address], 0x3D) << std::hex << address;
        std::vector<std::uint8_t> expected = before;
        if (address < 0x3F20) expected[address - 0x3F00] = 0x3D;
        EXPECT_EQ(palette(), expected) << std::hex << address;
    }
}

// The copy goes to the address XOR nametable_mirror_xor: 0x2C10 with 0x400 gives 0x2810. With an
// XOR of 0, or at 0x3045 past the name tables, there is a single copy.
TEST_F(PpuRegistersTest, NameTableWritesLandTwice) {
    const struct {
        std::int32_t mirror_xor;
        std::uint16_t address;
        std::uint16_t copy;  // 0: no second copy
    } cases[] = {
        {0x400, 0x2045, 0x2445}, {0x400, 0x2C10, 0x2810}, {0x800, 0x2400, 0x2C00},
        {0x800, 0x2000, 0x2800}, {0x000, 0x2123, 0},      {0x400, 0x3045, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the count below sees only this write and would reveal a
        // stray third copy.
        std::fill(vram + 0x2000, vram + 0x4000, 0);
        nametable_mirror_xor = c.mirror_xor;
        write_at(c.address, 0x77);
        const long count = std::count(vram + 0x2000, vram + 0x4000, 0x77);
        EXPECT_EQ(vram[c.address], 0x77) << std::hex << c.address;
        if (c.copy != 0) {
            EXPECT_EQ(vram[c.copy], 0x77) << std::hex << c.address;
        }
        EXPECT_EQ(count, c.copy != 0 ? 2 : 1) << std::hex << c.address;
    }
}

// Bit 4 of ppu_status is the lock. While it is set, data writes neither store nor step the
// address, and reading the status does not lift it.
TEST_F(PpuRegistersTest, WriteLockDropsDataWritesUntilStatusIsWrittenAgain) {
    set_address(0x2200);
    bus_write(0x2002, 0x10);
    bus_write(0x2007, 0x66);
    EXPECT_EQ(vram[0x2200], 0x00);
    EXPECT_EQ(vram_addr, 0x2200);
    bus_read(0x2002);
    EXPECT_EQ(ppu_status & 0x10, 0x10);
    bus_write(0x2007, 0x66);
    EXPECT_EQ(vram[0x2200], 0x00);
    bus_write(0x2002, 0x00);
    bus_write(0x2007, 0x66);
    // Lands at 0x2200 because the two dropped writes did not move the address.
    EXPECT_EQ(vram[0x2200], 0x66);
}

// The read returns the byte as it was and then clears bits 7 and 6, so 0xD0 leaves 0x10.
TEST_F(PpuRegistersTest, StatusReadClearsVBlankAndSpriteZeroOnly) {
    ppu_status = 0xD0;
    EXPECT_EQ(bus_read(0x2002), 0xD0);
    EXPECT_EQ(bus_read(0x2002), 0x10);
}

// The writes alternate between x and y: 1 to x, 2 to y, 3 to x. If the status read restarted the
// pair, the result would be x = 2 and y = 3.
TEST_F(PpuRegistersTest, ScrollPairIsNotResetByAStatusRead) {
    bus_write(0x2005, 0x01);
    bus_read(0x2002);
    bus_write(0x2005, 0x02);
    bus_write(0x2005, 0x03);
    EXPECT_EQ(scroll_x, 0x03);
    EXPECT_EQ(scroll_y, 0x02);
    EXPECT_EQ(scroll_dirty, 1);
}

TEST_F(PpuRegistersTest, SpriteMemoryFillsInOrderAndWraps) {
    bus_write(0x2003, 0x00);
    // The XOR makes each value differ from its index, so storing the address instead of the data
    // would fail.
    for (int i = 0; i < 256; ++i) bus_write(0x2004, static_cast<std::uint8_t>(i ^ 0x5A));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(oam[i], i ^ 0x5A) << i;
    // After 256 writes the address is back at 0, so this one replaces the first byte and leaves 1.
    bus_write(0x2004, 0xEE);
    EXPECT_EQ(oam[0], 0xEE);
    EXPECT_EQ(oam_addr, 1);
}

// Without CHR ROM the pattern area is vram itself, so chr_byte and the data port must both see the
// write.
TEST_F(PpuRegistersTest, PatternRamIsWrittenAndReadBack) {
    write_at(0x0400, 0xAB);
    EXPECT_EQ(vram[0x0400], 0xAB);
    EXPECT_EQ(chr_byte(0x0400), 0xAB);
    set_address(0x0400);
    bus_read(0x2007);
    EXPECT_EQ(bus_read(0x2007), 0xAB);
}

// With CHR ROM the write still lands in vram, but reads come from the ROM, so the stored 0xAB does
// not show at the port.
TEST_F(PpuRegistersTest, PatternReadsSeeChrRomWhileWritesGoToVram) {
    load({.prg_units = 1, .chr_units = 1});
    write_at(0x0400, 0xAB);
    EXPECT_EQ(vram[0x0400], 0xAB);
    set_address(0x0400);
    bus_read(0x2007);
    EXPECT_EQ(bus_read(0x2007), 1);  // CHR ROM bank 1 holds 1s
}

TEST(PpuRegistersUnloaded, DataPortWithoutVramReadsFFAndStoresNothing) {
    cartridge_free();
    // There is no fixture to reset these. Clearing the lock and the pending flag makes the missing
    // vram the only cause of the 0xFF, and a ppu_ctrl of 0 gives the step of 1.
    ppu_status = 0;
    ppu_ctrl = 0;
    vram_read_pending = 0;
    vram_addr = 0x2000;
    bus_write(0x2007, 0x12);
    EXPECT_EQ(vram_addr, 0x2001);
    EXPECT_EQ(bus_read(0x2007), 0xFF);
}

}  // namespace
}  // namespace tarnwick
