// Opening image files: regular files only, whole reads, short reads at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// The tests follow one InputFile at a time through open_regular, read and close. An open that is
// refused returns false and leaves the object unable to deliver data, so read gives 0. An accepted
// one delivers the bytes in order, and read returns how many it placed, fewer than asked at the
// end of the file. Closing and opening again may come in any order.
TEST(InputFileTest, RefusesEverythingButRegularFiles) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    const std::string fifo = (folder / ("tarnwick-input-fifo-" + tag)).string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The list mixes names that can't be opened with ones that can but are no regular files.
    // /dev/zero would deliver data without end, and the pipe has no writer, so a blocking open
    // would hang.
    const std::string refused[] = {"", "/nonexistent/tarnwick.nes", folder.string(), fifo,
                                   "/dev/null", "/dev/zero"};
    for (const std::string& path : refused) {
        InputFile file;
        EXPECT_FALSE(file.open_regular(path.c_str())) << path;
        std::uint8_t byte = 0x77;
        EXPECT_EQ(file.read(&byte, 1), 0u) << path;
    }
    InputFile file;
    EXPECT_FALSE(file.open_regular(nullptr));
    std::filesystem::remove(fifo);
}

TEST(InputFileTest, ReadsWholeAndThenShort) {
    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    InputFile file;
    // The temporary path string lives until the end of this statement, long enough for the call.
    ASSERT_TRUE(file.open_regular(test::write_temp_file(bytes).c_str()));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(file.read(buffer, 3), 3u);
    // Five bytes are asked for and two are left: 3 + 2 makes the whole file. The next read finds
    // the end and returns 0.
    EXPECT_EQ(file.read(buffer + 3, 5), 2u);
    EXPECT_EQ(file.read(buffer, 1), 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5), bytes);
}

TEST(InputFileTest, ClosingTwiceAndReopeningAreSafe) {
    const std::string path = test::write_temp_file({9});
    InputFile file;
    ASSERT_TRUE(file.open_regular(path.c_str()));
    file.close();
    file.close();
    std::uint8_t byte = 0;
    EXPECT_EQ(file.read(&byte, 1), 0u);
    ASSERT_TRUE(file.open_regular(path.c_str()));
    // Opens the object while it is already open. The read below must still deliver the file's
    // first byte.
    ASSERT_TRUE(file.open_regular(path.c_str()));
    EXPECT_EQ(file.read(&byte, 1), 1u);
    EXPECT_EQ(byte, 9);
}

}  // namespace
}  // namespace tarnwick
