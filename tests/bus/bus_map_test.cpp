// The CPU address map: which device answers each address, RAM mirroring,
// cartridge RAM, the register window and the mapper slot.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// Filled by record_hook in call order; load() empties it so that a test sees only its own writes.
std::vector<std::uint16_t> hooked_addresses;
void record_hook(std::int32_t address) {
    hooked_addresses.push_back(static_cast<std::uint16_t>(address));
}

struct MapperWrite {
    std::int32_t address, value;
};
std::vector<MapperWrite> mapper_writes;
// Serves as mapper_write_handler in one test and as low_write_handler in another, so both are
// checked for address and value with the same list.
void record_mapper_write(std::int32_t address, std::int32_t value) {
    mapper_writes.push_back({address, value});
}

// Loads a fresh cartridge for each test and puts RAM and the registers into a known state. A test
// that needs another layout frees the first cartridge and calls load() again.
class BusTest : public ::testing::Test {
protected:
    // Two PRG units, one CHR unit, byte 6 = 1 so that cartridge RAM exists.
    void SetUp() override { load({.prg_units = 2, .chr_units = 1, .flags6_low = 1}); }
    void TearDown() override { cartridge_free(); }

    void load(const test::ImageLayout& layout) {
        ASSERT_EQ(test::load_image(layout), 0);
        // The resets follow the load, so the tests start from these values whatever loading did to
        // them.
        std::memset(cpu_ram, 0, sizeof cpu_ram);
        ppu_ctrl = ppu_mask = ppu_status = oam_addr = 0;
        scroll_x = scroll_y = scroll_toggle = 0;
        vram_addr = 0;
        vram_read_pending = 0;
        controller_state = joypad_shift = 0;
        hooked_addresses.clear();
        mapper_writes.clear();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it is in place for
    // both the load and the free.
    test::MessageCapture boxes;
};

struct ReadCase {
    std::uint16_t address;
    std::uint8_t expected;
    const char* device;
};

// RAM repeats every 0x800 bytes, so 0x0923, 0x1123 and 0x1923 all reach cpu_ram[0x0123]. The PRG
// values are 1 KB bank numbers: 0xA000 lies 0x2000 past 0x8000, which is bank 8, and 0xFFFF falls
// in bank 31.
TEST_F(BusTest, EveryRangeReadsItsDevice) {
    cpu_ram[0x0123] = 0x5A;
    sram[0x0456] = 0x77;
    sram[0x1FFF] = 0x78;
    bus_write(0x2000, 0x12);
    bus_write(0x2001, 0x1E);
    // $2002, $2007 and $4016 are left out because reading them changes state; they have tests of
    // their own.
    const ReadCase cases[] = {
        {0x0123, 0x5A, "RAM"},          {0x0923, 0x5A, "RAM mirror 1"},
        {0x1123, 0x5A, "RAM mirror 2"}, {0x1923, 0x5A, "RAM mirror 3"},
        {0x2000, 0x12, "ppu_ctrl"},     {0x2001, 0x1E, "ppu_mask"},
        {0x2003, 0xFF, "$2003"},        {0x2004, 0xFF, "$2004"},
        {0x2005, 0xFF, "$2005"},        {0x2006, 0xFF, "$2006"},
        {0x2008, 0xFF, "no mirror"},    {0x3FFF, 0xFF, "no mirror"},
        {0x4000, 0xFF, "sound"},        {0x4013, 0xFF, "sound"},
        {0x4014, 0xFF, "DMA"},          {0x4015, 0x00, "$4015"},
        {0x4017, 0x40, "port 2"},       {0x4018, 0xFF, "nothing"},
        {0x5FFF, 0xFF, "nothing"},      {0x6456, 0x77, "cartridge RAM"},
        {0x7FFF, 0x78, "cartridge RAM"}, {0x8000, 0, "PRG 1 KB bank 0"},
        {0xA000, 8, "PRG bank 8"},      {0xC000, 16, "PRG bank 16"},
        {0xFFFF, 31, "PRG bank 31"},
    };
    for (const ReadCase& c : cases)
        EXPECT_EQ(bus_read(c.address), c.expected) << std::hex << c.address << " " << c.device;
}

// Covers both directions: 0x1FFF is the last mirror's last byte and must land in cpu_ram[0x07FF],
// and one byte of RAM must show at all four mirror starts.
TEST_F(BusTest, RamMirrorsWriteThrough) {
    bus_write(0x1FFF, 0x99);
    EXPECT_EQ(cpu_ram[0x07FF], 0x99);
    cpu_ram[0x0000] = 0x42;
    for (std::uint16_t mirror : {0x0000, 0x0800, 0x1000, 0x1800}) EXPECT_EQ(bus_read(mirror), 0x42);
}

TEST_F(BusTest, CartridgeRamTakesWrites) {
    bus_write(0x6000, 0x07);
    bus_write(0x7FFF, 0x08);
    EXPECT_EQ(sram[0x0000], 0x07);
    EXPECT_EQ(sram[0x1FFF], 0x08);
}

// With flags6_low left at 0 the cartridge has no RAM and sram is null, so the bus has to answer
// 0xFF and drop writes without using the pointer. Both ends of the range are tried.
TEST_F(BusTest, WithoutCartridgeRamReadsFFAndDropsWrites) {
    // load() in this fixture does not free, so the cartridge from SetUp has to go first.
    cartridge_free();
    load({.prg_units = 1, .chr_units = 1});
    ASSERT_EQ(sram, nullptr);
    bus_write(0x6000, 0x05);
    bus_write(0x7FFF, 0x05);
    EXPECT_EQ(bus_read(0x6000), 0xFF);
    EXPECT_EQ(bus_read(0x7FFF), 0xFF);
}

// If the eight registers repeated, 0x200A would be $2002 and its read would clear the top two bits
// of the status. The unchanged 0xC0 shows that no such folding happens.
TEST_F(BusTest, RegisterReadsPastTheEightDoNotTouchThePpu) {
    ppu_status = 0xC0;
    EXPECT_EQ(bus_read(0x2008), 0xFF);
    EXPECT_EQ(bus_read(0x3FFF), 0xFF);
    EXPECT_EQ(bus_read(0x200A), 0xFF);
    EXPECT_EQ(ppu_status, 0xC0);
}

TEST_F(BusTest, RegisterWritesPastTheEightChangeNothingButReachTheHook) {
    low_write_hook = record_hook;
    // Folded by eight, 0x2008 and 0x2800 would both be $2000 and would leave 0x80 in ppu_ctrl.
    for (std::uint16_t address : {0x2008, 0x2800, 0x3FFF}) bus_write(address, 0x80);
    EXPECT_EQ(ppu_ctrl, 0);
    EXPECT_EQ(ppu_status, 0);
    EXPECT_EQ(hooked_addresses, (std::vector<std::uint16_t>{0x2008, 0x2800, 0x3FFF}));
}

// The window is 0x2000 to 0x5FFF; 0x1FFF and 0x6000 are its nearest neighbours on either side.
TEST_F(BusTest, HookSeesEveryWriteOfTheRegisterWindowOnly) {
    low_write_hook = record_hook;
    const std::uint16_t inside[] = {0x2000, 0x2007, 0x4000, 0x4014, 0x4016, 0x4017, 0x5FFF};
    const std::uint16_t outside[] = {0x0000, 0x1FFF, 0x6000, 0x7FFF, 0x8000, 0xFFFF};
    // The outside addresses go first, while the list is still empty, so a stray hook call cannot
    // hide among the expected ones.
    for (std::uint16_t address : outside) bus_write(address, 0);
    EXPECT_TRUE(hooked_addresses.empty());
    for (std::uint16_t address : inside) bus_write(address, 0);
    // Comparing whole lists also proves one call per write, in the order of the writes.
    EXPECT_EQ(hooked_addresses, std::vector<std::uint16_t>(std::begin(inside), std::end(inside)));
}

TEST_F(BusTest, HookRunsBeforeTheRegisterWrite) {
    // Static, so the lambda can store into it without a capture. The preset 0xAA differs from both
    // the old and the new ppu_ctrl, so a hook that never ran would be noticed.
    static std::uint8_t ctrl_seen_by_hook;
    ctrl_seen_by_hook = 0xAA;
    low_write_hook = [](std::int32_t) { ctrl_seen_by_hook = ppu_ctrl; };
    bus_write(0x2000, 0x80);
    EXPECT_EQ(ctrl_seen_by_hook, 0x00);
    EXPECT_EQ(ppu_ctrl, 0x80);
}

// One 16 KB unit fills only half of the 32 KB ROM range, so addresses 0x4000 apart must agree:
// offset 0x2345 compares 0xA345 with 0xE345.
TEST_F(BusTest, SixteenKilobytesOfPrgShowTwice) {
    cartridge_free();
    load({.prg_units = 1, .chr_units = 1});
    for (std::uint16_t offset : {0x0000, 0x0400, 0x2345, 0x3FFF})
        EXPECT_EQ(bus_read(0x8000 + offset), bus_read(0xC000 + offset)) << offset;
}

// The handler receives the full CPU address, not an offset into ROM, at the first and the last
// byte of the range.
TEST_F(BusTest, RomWritesGoToTheMapperHandler) {
    mapper_write_handler = record_mapper_write;
    bus_write(0x8000, 0x12);
    bus_write(0xFFFF, 0x34);
    ASSERT_EQ(mapper_writes.size(), 2u);
    EXPECT_EQ(mapper_writes[0].address, 0x8000);
    EXPECT_EQ(mapper_writes[0].value, 0x12);
    EXPECT_EQ(mapper_writes[1].address, 0xFFFF);
    EXPECT_EQ(mapper_writes[1].value, 0x34);
}

// The low handler covers 0x4020 to 0x5FFF. 0x401F is the last address below it and 0x6000 the
// first above it; neither may call it.
TEST_F(BusTest, WritesFrom4020To5FFFReachTheLowHandlerWithTheirValue) {
    low_write_handler = record_mapper_write;
    for (std::uint16_t address : {0x2000, 0x4014, 0x4016, 0x401F, 0x6000, 0x8000})
        bus_write(address, 0x01);
    // Checked before the two valid writes, so that the count of 2 below belongs to them alone.
    EXPECT_TRUE(mapper_writes.empty());
    bus_write(0x4020, 0x56);
    bus_write(0x5FFF, 0x78);
    ASSERT_EQ(mapper_writes.size(), 2u);
    EXPECT_EQ(mapper_writes[0].address, 0x4020);
    EXPECT_EQ(mapper_writes[0].value, 0x56);
    EXPECT_EQ(mapper_writes[1].address, 0x5FFF);
    EXPECT_EQ(mapper_writes[1].value, 0x78);
}

// A write to ROM without a handler must neither store into PRG nor switch a bank, so both the ROM
// bytes and the page entries are compared with copies taken beforehand.
TEST_F(BusTest, RomWritesWithoutHandlerChangeNothing) {
    // The test means something only if loading this layout installed no handler.
    ASSERT_EQ(mapper_write_handler, nullptr);
    const std::vector<std::uint8_t> rom_before(prg_rom, prg_rom + prg_count * PRG_UNIT);
    PageEntry pages_before[8];
    std::memcpy(pages_before, cpu_pages, sizeof pages_before);
    for (std::uint16_t address : {0x8000, 0xA000, 0xC000, 0xFFFF}) bus_write(address, 0x01);
    EXPECT_EQ(std::vector<std::uint8_t>(prg_rom, prg_rom + prg_count * PRG_UNIT), rom_before);
    EXPECT_EQ(std::memcmp(pages_before, cpu_pages, sizeof pages_before), 0);
}

// Several values are written so that a register that merely echoed its last write would fail for
// at least one of them.
TEST_F(BusTest, SoundAndPortTwoReadFixedValuesWhateverIsWritten) {
    for (std::uint8_t value : {0x00, 0x0F, 0xFF}) {
        bus_write(0x4015, value);
        bus_write(0x4017, value);
        EXPECT_EQ(bus_read(0x4015), 0x00);
        EXPECT_EQ(bus_read(0x4017), 0x40);
    }
}

// Uses no fixture, since the state under test is the one after cartridge_free(). Reads must then
// give 0xFF and not follow pages of the freed ROM; 0xFFFC is where a 6502 fetches its reset
// vector.
TEST(BusUnloaded, RomReadsFFOnceTheCartridgeIsFreed) {
    test::MessageCapture boxes;
    ASSERT_EQ(test::load_image(test::ImageLayout{.prg_units = 1, .chr_units = 1}), 0);
    cartridge_free();
    EXPECT_EQ(bus_read(0x8000), 0xFF);
    EXPECT_EQ(bus_read(0xFFFC), 0xFF);
}

}  // namespace
}  // namespace tarnwick
