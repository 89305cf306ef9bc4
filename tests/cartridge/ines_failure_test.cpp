// What the loader does with files it cannot run: the box shown, the result,
// and what is left of the cartridge loaded before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge/cartridge.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// These tests feed the loader files that it must turn down and check the traces each failure
// leaves. The fixture installs a known good cartridge, records its pointers and header values in a
// Snapshot and empties the message capture. Each test then provokes a failure and compares result,
// box and globals with what was recorded. A file that is refused leaves the recorded cartridge
// installed, while a failed allocation leaves all four block pointers null. The capture has to be
// cleared before each load, because expect_one_box wants exactly one message.
const std::string CANNOT_OPEN = "That File Could Not Be Opened...Please Try Again!";

// The text is compared in full, so the path must be the very string given to the loader, and the
// two spaces between the sentences count.
std::string bad_magic_text(const std::string& path) {
    // The run ends after the box, so it promises nothing more.
    return path + " is not iNES format.  Tarnwick currently supports iNES format only.";
}

// The cartridge loaded before a failing load, as the failing load must leave it.
struct Snapshot {
    // Equality looks at the addresses of the blocks, not at the bytes in them.
    std::uint8_t *prg, *chr, *video, *cartridge_ram;
    std::int32_t prgs, chrs, mapper, mirroring;
    // The defaulted comparison covers each member, so a field added here is compared as well once
    // snapshot() fills it.
    bool operator==(const Snapshot&) const = default;
};

// The values are matched to the members by position, so this order has to follow the declaration
// in Snapshot. The first four are pointers and sram lands in cartridge_ram.
Snapshot snapshot() {
    return {prg_rom, chr_rom, vram, sram, prg_count, chr_count, mapper_number, mirroring_flag};
}

class InesFailureTest : public ::testing::Test {
protected:
    // The layout is chosen so that no field is trivial: CHR ROM and the low bit of byte 6 make all
    // four blocks exist, and two PRG units differ from the zero or one that the failing images
    // claim. The snapshot has to follow the load, and the capture is cleared last so that nothing
    // from the set-up is counted.
    void SetUp() override {
        cartridge_free();
        const test::ImageLayout layout{.prg_units = 2, .chr_units = 1, .flags6_low = 1};
        ASSERT_EQ(test::load_image(layout), 0);
        before = snapshot();
        boxes.clear();
    }
    // Runs even when an assertion ends a test early, so an armed allocation failure can't reach
    // the next test's loads.
    void TearDown() override {
        block_fail_after(-1);
        cartridge_free();
    }

    // The size is asserted first because the lines after it index element 0. ASSERT_EQ returns
    // only from this helper, so the calling test goes on after a mismatch.
    void expect_one_box(const std::string& text, const std::string& caption) {
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text, text);
        EXPECT_EQ(boxes.messages()[0].caption, caption);
        EXPECT_EQ(boxes.messages()[0].flags, MB_OK | MB_ICONEXCLAMATION);
    }

    test::MessageCapture boxes;
    Snapshot before{};
};

TEST_F(InesFailureTest, FilesThatCannotBeOpenedLeaveThePreviousCartridge) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The process id keeps the names apart when several test processes share the temporary
    // directory.
    const std::string tag = std::to_string(getpid());
    const std::string directory = (folder / ("tarnwick-directory-" + tag + ".nes")).string();
    const std::string fifo = (folder / ("tarnwick-fifo-" + tag + ".nes")).string();
    std::filesystem::create_directory(directory);
    // mkfifo fails on a name that exists, whereas create_directory accepts a directory already
    // there, so the removal at the end matters for a later run with the same id. The pipe has no
    // writer: a plain blocking open for reading would hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = (folder / ("tarnwick-missing-" + tag + ".nes")).string();
    // /dev/null can be opened and reads as empty, yet it must get this box. An empty regular file
    // gets the one about the format instead.
    const std::string paths[] = {"", missing, directory, fifo, "/dev/null"};
    for (const std::string& path : paths) {
        boxes.clear();
        EXPECT_EQ(ines_load(path.c_str()), -1) << path;
        expect_one_box(CANNOT_OPEN, "Error!");
        EXPECT_EQ(snapshot(), before) << path;
    }
    // For a null path only the result is checked, not the box.
    EXPECT_EQ(ines_load(nullptr), -1);
    std::filesystem::remove(fifo);
    std::filesystem::remove(directory);
}

TEST_F(InesFailureTest, FilesWithoutTheMagicLeaveThePreviousCartridge) {
    // Source of the 15-byte case: its magic is valid and it is one byte short of the 16-byte
    // header, so only the length can refuse it. A short header gets the same box as a wrong magic.
    const std::vector<std::uint8_t> good = test::make_image({.prg_units = 1});
    const std::vector<std::vector<std::uint8_t>> files = {
        {},
        {'N', 'E', 'S', 0x1A},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 15),
        {'N', 'E', 'S', 0x1B, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {'n', 'e', 's', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& bytes : files) {
        boxes.clear();
        const std::string path = test::write_temp_file(bytes);
        EXPECT_EQ(ines_load(path.c_str()), -1) << bytes.size();
        expect_one_box(bad_magic_text(path), "ROM Error!");
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(InesFailureTest, ImageWithoutPrgRomIsRefusedAndThePreviousCartridgeKept) {
    std::vector<std::uint8_t> image = test::make_image({.prg_units = 0, .chr_units = 1});
    const std::string path = test::write_temp_file(image);
    // The header is valid here and the CHR data is present, so the PRG count of zero is the only
    // reason to refuse. The unchanged snapshot means the old blocks weren't released before that
    // count was checked.
    EXPECT_EQ(cartridge_load(path.c_str()), -1);
    expect_one_box(path + " holds no PRG ROM data.  Tarnwick cannot run it.", "ROM Error!");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(InesFailureTest, BlockThatCannotBeAllocatedFreesEverything) {
    const std::string path =
        test::write_temp_file(test::make_image({.prg_units = 1, .chr_units = 1, .flags6_low = 1}));
    // Labels for the failure messages, in the order the blocks are expected to be requested. This
    // image needs all four, the last because byte 6 is 1.
    const char* blocks[] = {"PRG ROM", "CHR ROM", "VRAM", "cartridge RAM"};
    for (int failing = 0; failing < 4; ++failing) {
        boxes.clear();
        // The argument is the number of allocations that still succeed: 0 fails the first block, 3
        // lets three through and fails the fourth. The counter is armed again in each round
        // because a failure uses it up.
        block_fail_after(failing);
        EXPECT_EQ(cartridge_load(path.c_str()), -1) << blocks[failing];
        expect_one_box("Not enough memory to load " + path + ".", "Error!");
        // In the first round the fixture's cartridge is still installed, so the nulls show that it
        // is gone too, along with the blocks obtained before the failure.
        EXPECT_EQ(prg_rom, nullptr) << blocks[failing];
        EXPECT_EQ(chr_rom, nullptr) << blocks[failing];
        EXPECT_EQ(vram, nullptr) << blocks[failing];
        EXPECT_EQ(sram, nullptr) << blocks[failing];
    }
    // The same file loads once the counter is off, so the failures came from the counter and left
    // nothing that blocks a later load.
    block_fail_after(-1);
    boxes.clear();
    EXPECT_EQ(cartridge_load(path.c_str()), 0);
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(InesFailureTest, OnlyTheCountedAllocationFails) {
    const std::string path = test::write_temp_file(test::make_image({.chr_units = 0}));
    // The first load uses allocations 1 and 2, the second 3 and 4. The third gets its fifth and
    // fails on the sixth, and the fourth load succeeds because the counter fails one allocation
    // only.
    block_fail_after(5);
    EXPECT_EQ(cartridge_load(path.c_str()), 0);  // PRG and VRAM: two allocations
    EXPECT_EQ(cartridge_load(path.c_str()), 0);
    EXPECT_EQ(cartridge_load(path.c_str()), -1);  // the sixth
    EXPECT_EQ(cartridge_load(path.c_str()), 0);
}

// Random bytes, with and without a valid magic in front: each file is either
// refused with a box or loaded, never a crash.
TEST_F(InesFailureTest, RandomFilesLoadOrAreRefused) {
    // The output of mt19937 for a given seed is fixed by the C++ standard, so a failing round can
    // be repeated by its number.
    std::mt19937 random(20240611);
    for (int round = 0; round < 64; ++round) {
        // Sizes run from 0 to 39999, so files shorter than a header can occur.
        std::vector<std::uint8_t> bytes(random() % 40000);
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
        // Odd rounds get the magic, to reach the code behind that check. The count of 4 leaves out
        // the literal's terminating null.
        if (round % 2 == 1 && bytes.size() >= 4) std::copy_n("NES\x1A", 4, bytes.begin());
        boxes.clear();
        const int result = test::load_image(bytes);
        // A load may succeed and still show a box, as an unsupported mapper does, so only a
        // failure without a box is wrong.
        EXPECT_TRUE(result == 0 || !boxes.messages().empty()) << round;
        if (result == 0) {
            EXPECT_NE(prg_rom, nullptr) << round;
        }
        // Without this, the PRG pointer checked in a later round could be left from an earlier
        // one.
        cartridge_free();
    }
}

}  // namespace
}  // namespace tarnwick
