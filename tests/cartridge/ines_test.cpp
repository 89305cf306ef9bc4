// The iNES loader: header rules, what is read where, and cartridge memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "platform/message_box.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// The tests build iNES images in memory, load them and read the loader's globals back. Generated
// ROM bytes hold the number of their 1 KB bank, counted from 0 in PRG and again in CHR, so one
// byte tells which part of the file landed where. Header bytes are patched or files cut where a
// case needs it. Because the cartridge lives in globals, the fixture frees it before and after
// each test.
class InesTest : public ::testing::Test {
protected:
    void SetUp() override { cartridge_free(); }
    void TearDown() override { cartridge_free(); }

    // Stops at the first nonzero byte. The block must hold at least size bytes, and a size of zero
    // counts as all zero.
    static bool all_zero(const std::uint8_t* block, std::size_t size) {
        return std::all_of(block, block + size, [](std::uint8_t byte) { return byte == 0; });
    }

    test::MessageCapture boxes;
};

// Bytes 6 to 15 of a header together with the state they must produce. The tail needs exactly
// eight bytes, since it's copied over offsets 8 to 15 of the image.
struct HeaderCase {
    const char* name;
    std::uint8_t byte6, byte7;
    std::vector<std::uint8_t> tail;  // bytes 8-15
    // Mirroring 0 goes with an XOR of 1024 and mirroring 1 with 2048: $2000 becomes $2400 in the
    // first case and $2800 in the second.
    std::int32_t mapper, mirroring, mirror_xor;
    bool cartridge_ram;
};

TEST_F(InesTest, HeaderBytesGiveMapperMirroringAndCartridgeRam) {
    const std::vector<std::uint8_t> clean(8, 0);
    // The mapper number is the high nibble of byte 6 plus, with a zero tail, the high nibble of
    // byte 7: 0xF1 and 0xF0 give 15 + 240 = 255.
    const std::vector<std::uint8_t> dirty = {0, 0, 0, 1, 0, 0, 0, 0};
    // With 'D' in byte 7 this spells a text across the header. 'D' is 0x44 and would give mapper
    // 64, but the nonzero tail drops byte 7 and leaves 0. In the dirty row, 0x40 twice gives 4
    // instead of 68.
    const std::vector<std::uint8_t> disk_dude = {'i', 's', 'k', 'D', 'u', 'd', 'e', '!'};
    const HeaderCase cases[] = {
        {"all zero", 0x00, 0x00, clean, 0, 0, 1024, false},
        {"mapper 64 from byte 7", 0x00, 0x40, clean, 64, 0, 1024, false},
        {"vertical asks for RAM", 0x01, 0x00, clean, 0, 1, 2048, true},
        {"battery, mapper 1", 0x12, 0x00, clean, 1, 0, 1024, true},
        {"byte 7 low nibble ignored", 0x00, 0x4F, clean, 64, 0, 1024, false},
        {"mapper 255 vertical", 0xF1, 0xF0, clean, 255, 1, 2048, true},
        {"dirty tail ignores byte 7", 0x40, 0x40, dirty, 4, 0, 1024, true},
        {"DiskDude! tail", 0x00, 'D', disk_dude, 0, 0, 1024, false},
        {"four-screen bit alone", 0x08, 0x00, clean, 0, 0, 1024, true},
    };
    for (const HeaderCase& c : cases) {
        std::vector<std::uint8_t> image = test::make_image({.prg_units = 1, .chr_units = 1});
        image[6] = c.byte6;
        image[7] = c.byte7;
        std::copy(c.tail.begin(), c.tail.end(), image.begin() + 8);
        // Mappers 64 and 255 are unsupported, yet the load still returns 0. Their boxes aren't
        // examined here.
        ASSERT_EQ(test::load_image(image), 0) << c.name;
        EXPECT_EQ(mapper_number, c.mapper) << c.name;
        EXPECT_EQ(mirroring_flag, c.mirroring) << c.name;
        EXPECT_EQ(nametable_mirror_xor, c.mirror_xor) << c.name;
        // The whole of byte 6 is kept, mapper nibble included. That is why the row with 0x40
        // expects cartridge RAM although its low nibble is zero.
        EXPECT_EQ(sram_flag, c.byte6) << c.name;
        EXPECT_EQ(sram != nullptr, c.cartridge_ram) << c.name;
        cartridge_free();
    }
}

TEST_F(InesTest, PrgAndChrAreReadInFileOrderIntoFreshMemory) {
    const test::ImageLayout layout{.prg_units = 2, .chr_units = 2, .flags6_low = 1};
    ASSERT_EQ(test::load_image(layout), 0);
    EXPECT_EQ(prg_count, 2);
    EXPECT_EQ(chr_count, 2);
    // PRG is checked at the last byte of each of 32 banks and CHR at the first byte of each of 16,
    // so a shift in either direction between the two would show.
    for (int bank = 0; bank < 32; ++bank) EXPECT_EQ(prg_rom[bank * 1024 + 1023], bank);
    for (int bank = 0; bank < 16; ++bank) EXPECT_EQ(chr_rom[bank * 1024], bank);
    EXPECT_TRUE(all_zero(vram, VRAM_SIZE));
    EXPECT_TRUE(all_zero(sram, SRAM_SIZE));
}

TEST_F(InesTest, NoChrRomLeavesChrNullAndPatternsInVram) {
    ASSERT_EQ(test::load_image(test::ImageLayout{.prg_units = 1, .chr_units = 0}), 0);
    EXPECT_EQ(chr_rom, nullptr);
    // Pattern page n must point at the n-th kilobyte of VRAM, which covers $0000-$1FFF.
    for (std::uint32_t page = 0; page < 8; ++page)
        EXPECT_EQ(page_bank(chr_pages[page], page * 1024, vram, VRAM_SIZE, 1024), page);
}

TEST_F(InesTest, TrainerGoesToCartridgeRamAt7000AndPrgFollowsIt) {
    // The low flag bits are left out, so the trainer alone has to bring cartridge RAM into being.
    const test::ImageLayout layout{.prg_units = 1, .chr_units = 1, .trainer = true};
    ASSERT_EQ(test::load_image(layout), 0);
    ASSERT_NE(sram, nullptr);
    // The 512 trainer bytes lie between header and PRG. Had they been read as PRG, this byte would
    // be 0xEE.
    EXPECT_EQ(prg_rom[0], 0);
    EXPECT_EQ(prg_rom[PRG_UNIT - 1], 15);
    EXPECT_EQ(chr_rom[CHR_UNIT - 1], 7);
    // Cartridge RAM starts at $6000, so $7000 is offset 0x1000 and the trainer ends before 0x1200.
    // The zeros on both sides show that nothing spilled over.
    EXPECT_TRUE(all_zero(sram, 0x1000));
    EXPECT_TRUE(
        std::all_of(sram + 0x1000, sram + 0x1200, [](std::uint8_t b) { return b == 0xEE; }))
        << "trainer at $7000-$71FF";
    EXPECT_TRUE(all_zero(sram + 0x1200, SRAM_SIZE - 0x1200));
}

TEST_F(InesTest, ShortFileReadsZerosForWhatIsMissing) {
    std::vector<std::uint8_t> header_only = test::make_image({.prg_units = 2, .chr_units = 1});
    // Only the header is left, still claiming two PRG units and one CHR unit. Blocks of the
    // claimed size are made and stay zero.
    header_only.resize(16);
    ASSERT_EQ(test::load_image(header_only), 0);
    EXPECT_TRUE(all_zero(prg_rom, 2 * PRG_UNIT));
    EXPECT_TRUE(all_zero(chr_rom, CHR_UNIT));

    std::vector<std::uint8_t> half_prg = test::make_image({.prg_units = 2, .chr_units = 1});
    // Keeps the header, the first PRG unit and one byte of the second. That byte belongs to bank
    // 16, so it reads 16, and the other PRG_UNIT - 1 bytes are zero.
    half_prg.resize(16 + PRG_UNIT + 1);
    ASSERT_EQ(test::load_image(half_prg), 0);
    EXPECT_EQ(prg_rom[PRG_UNIT], 16);
    EXPECT_TRUE(all_zero(prg_rom + PRG_UNIT + 1, PRG_UNIT - 1));
    EXPECT_TRUE(all_zero(chr_rom, CHR_UNIT));
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(InesTest, BytesBeyondWhatTheHeaderClaimsAreIgnored) {
    std::vector<std::uint8_t> image = test::make_image({.prg_units = 1, .chr_units = 1});
    // A megabyte of 0x5A follows the image. A loader that took CHR from the end of the file would
    // read 0x5A instead of 7.
    image.insert(image.end(), 1 << 20, 0x5A);
    ASSERT_EQ(test::load_image(image), 0);
    EXPECT_EQ(chr_rom[CHR_UNIT - 1], 7);
}

TEST_F(InesTest, EachLoadStartsWithZeroedRam) {
    const std::string path = test::write_temp_file(test::make_image({.flags6_low = 1}));
    ASSERT_EQ(cartridge_load(path.c_str()), 0);
    // There is no cartridge_free between the two loads, so these marks would survive if the second
    // load reused the blocks without clearing them.
    sram[5] = 0x55;
    vram[0x2005] = 0x55;
    ASSERT_EQ(cartridge_load(path.c_str()), 0);
    EXPECT_TRUE(all_zero(sram, SRAM_SIZE));
    EXPECT_TRUE(all_zero(vram, VRAM_SIZE));
}

TEST_F(InesTest, FreeingTwiceOrWithNothingLoadedIsSafe) {
    // SetUp has already freed, so this call finds nothing loaded.
    cartridge_free();
    ASSERT_EQ(test::load_image(test::ImageLayout{.flags6_low = 1}), 0);
    cartridge_free();
    cartridge_free();
    EXPECT_EQ(prg_rom, nullptr);
    EXPECT_EQ(chr_rom, nullptr);
    EXPECT_EQ(sram, nullptr);
    EXPECT_EQ(vram, nullptr);
}

TEST_F(InesTest, FreeKeepsTheHeaderValues) {
    // Each value checked below is nonzero, so a reset to zero by cartridge_free would show.
    const test::ImageLayout layout{.prg_units = 2, .chr_units = 3, .flags6_low = 1};
    ASSERT_EQ(test::load_image(layout), 0);
    cartridge_free();
    EXPECT_EQ(prg_count, 2);
    EXPECT_EQ(chr_count, 3);
    EXPECT_EQ(mirroring_flag, 1);
}

}  // namespace
}  // namespace tarnwick
