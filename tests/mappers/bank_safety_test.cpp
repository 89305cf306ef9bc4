// Stress in process: whatever a program writes, and whatever a caller hands a
// handler, every page entry stays on a whole bank inside its block.
#include <cstdint>
#include <random>
#include <string>

#include "tests/mappers/mapper_cases.h"

namespace tarnwick::test {
namespace {

// Every accepted number and two unsupported ones.
constexpr int NUMBERS[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15, 16,
                           17, 19, 22, 23, 24, 32, 65, 66, 69, 78, 79, 85, 99, 64, 200};

struct ImageSize {
    int prg_units, chr_units;
};
// One and two PRG units with and without CHR ROM, and sizes that are no power of two.
constexpr ImageSize SIZES[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 3}, {5, 7}};

// Every register address the boards decode, for the exhaustive sweep.
constexpr std::uint16_t REGISTERS[] = {
    0x42FE, 0x42FF, 0x4501, 0x4504, 0x4505, 0x4506, 0x4507, 0x4510, 0x4513, 0x4517, 0x4FD0, 0x4FE0, 0x5100,
    0x5115, 0x5116, 0x5FD0, 0x5FE0, 0x8000, 0x8001, 0x8002, 0x8003, 0x8005, 0x8007, 0x8008, 0x8009, 0x800A,
    0x8010, 0x8800, 0x8FFF, 0x9000, 0x9005, 0x9800, 0x9FFF, 0xA000, 0xA001, 0xA010, 0xA800, 0xAFFF, 0xB000,
    0xB001, 0xB003, 0xB007, 0xB010, 0xB800, 0xBFF0, 0xBFF7, 0xC000, 0xC001, 0xC010, 0xC800, 0xD000, 0xD001,
    0xD003, 0xD010, 0xD800, 0xE000, 0xE001, 0xE003, 0xE800, 0xF000, 0xF800, 0xFFFF};

std::string where(int number, const ImageSize& size) {
    return "mapper " + std::to_string(number) + ", " + std::to_string(size.prg_units) + " PRG, " +
           std::to_string(size.chr_units) + " CHR";
}

// Offset of the page's first byte in `block`, or -1 when the page is not a
// whole, aligned piece of it.
long page_offset(PageEntry entry, std::uint32_t base, const std::uint8_t* block, long block_size, long page_size) {
    const long offset = static_cast<long>(reinterpret_cast<std::uintptr_t>(page_start(entry, base)) -
                                          reinterpret_cast<std::uintptr_t>(block));
    if (block == nullptr || offset < 0 || offset % page_size != 0 || offset + page_size > block_size) return -1;
    return offset;
}

// False at the first entry outside its block; the failure says which.
::testing::AssertionResult pages_inside_blocks() {
    for (std::uint32_t slot = 4; slot < 8; ++slot)
        if (page_offset(cpu_pages[slot], slot * 8192, prg_rom, prg_count * 16384L, 8192) < 0)
            return ::testing::AssertionFailure() << "CPU slot " << slot << " outside PRG ROM";
    for (std::uint32_t page = 0; page < 8; ++page) {
        const bool rom = chr_count > 0;
        // Without CHR ROM the patterns are the first 8 KB of vram.
        if (page_offset(chr_pages[page], page * 1024, rom ? chr_rom : vram, rom ? chr_count * 8192L : 8192, 1024) <
            0)
            return ::testing::AssertionFailure() << "pattern page " << page << " outside its block";
    }
    if (nametable_mirror_xor != 0 && nametable_mirror_xor != 1024 && nametable_mirror_xor != 2048)
        return ::testing::AssertionFailure() << "mirror distance " << nametable_mirror_xor;
    return ::testing::AssertionSuccess();
}

// Touches the first and last byte of every slot and page, for the sanitizers.
unsigned read_every_page() {
    unsigned sum = 0;
    for (std::uint32_t slot = 4; slot < 8; ++slot)
        sum += bus_read(static_cast<std::uint16_t>(slot * 8192)) + bus_read(static_cast<std::uint16_t>(slot * 8192 + 8191));
    for (std::uint32_t page = 0; page < 8; ++page)
        sum += chr_byte(static_cast<std::uint16_t>(page * 1024)) + chr_byte(static_cast<std::uint16_t>(page * 1024 + 1023));
    return sum;
}

// Addresses in $2000-$FFFF leaning towards the places registers live: small
// offsets, the ends of 4 KB pages and $800 steps.
std::uint16_t biased_address(std::mt19937& random) {
    std::uint16_t address = static_cast<std::uint16_t>(random());
    switch (random() % 4) {
        case 1: address &= 0xFF1F; break;
        case 2: address |= 0x0FF0; break;
        case 3: address &= 0xF803; break;
    }
    if (address < 0x2000) address += 0x4000;
    // Cartridge RAM is not the mapper's; leave it to the bus tests.
    if (address >= 0x6000 && address < 0x8000) address += 0x2000;
    return address;
}

class BankSafetyTest : public MapperCaseTest {
protected:
    void SetUp() override {
        MapperCaseTest::SetUp();
        mapper_trace_enabled = false;
    }
};

TEST_F(BankSafetyTest, RandomBusWritesKeepEveryPageInside) {
    for (int number : NUMBERS) {
        for (const ImageSize& size : SIZES) {
            SCOPED_TRACE(where(number, size));
            load({.prg_units = size.prg_units, .chr_units = size.chr_units, .mapper = number});
            std::mt19937 random(static_cast<unsigned>(number * 131 + size.prg_units * 7 + size.chr_units));
            for (int i = 0; i < 20000; ++i) {
                bus_write(biased_address(random), static_cast<std::uint8_t>(random()));
                ASSERT_TRUE(pages_inside_blocks()) << "after write " << i;
            }
            read_every_page();
        }
    }
}

TEST_F(BankSafetyTest, EveryValueAtEveryRegister) {
    for (int number : NUMBERS) {
        for (const ImageSize& size : SIZES) {
            SCOPED_TRACE(where(number, size));
            load({.prg_units = size.prg_units, .chr_units = size.chr_units, .mapper = number});
            for (std::uint16_t address : REGISTERS) {
                for (int value = 0; value < 256; ++value) {
                    bus_write(address, static_cast<std::uint8_t>(value));
                    ASSERT_TRUE(pages_inside_blocks()) << std::hex << address << ":" << value;
                }
            }
            read_every_page();
        }
    }
}

// The handlers take 32-bit integers; only the low 16 and 8 bits may count,
// whatever the rest holds.
TEST_F(BankSafetyTest, HandlersAcceptAnyIntegers) {
    std::mt19937 random(1234);
    for (int number : NUMBERS) {
        load({.prg_units = 3, .chr_units = 3, .mapper = number});
        SCOPED_TRACE(number);
        for (int i = 0; i < 20000; ++i) {
            const auto address = static_cast<std::int32_t>(random());
            const auto value = static_cast<std::int32_t>(random());
            if (mapper_write_handler != nullptr) mapper_write_handler(address, value);
            if (low_write_handler != nullptr) low_write_handler(address, value);
            if (low_write_hook != nullptr) low_write_hook(address);
            ASSERT_TRUE(pages_inside_blocks()) << std::hex << address << ":" << value;
        }
        read_every_page();
    }
}

}  // namespace
}  // namespace tarnwick::test
