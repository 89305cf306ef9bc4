// The runner on public demos: the same picture in every pixel format, and
// the same frames on every run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// Where the 256 x 223 picture lands in the 320 x 240 window area.
constexpr int picture_left = 32, picture_top = 8, picture_width = 256, picture_height = 223;

// Each pixel as the number of the first distinct colour it matches, in
// reading order: two formats show the same picture when these agree, even
// though each keeps its own levels of the colours.
std::vector<int> colour_classes(const DecodedPng& png) {
    std::map<std::tuple<int, int, int>, int> numbers;
    std::vector<int> classes;
    for (int y = picture_top; y < picture_top + picture_height; ++y)
        for (int x = picture_left; x < picture_left + picture_width; ++x) {
            const std::uint8_t* rgb = png.pixel(x, y);
            const auto key = std::make_tuple(rgb[0], rgb[1], rgb[2]);
            const auto found = numbers.try_emplace(key, static_cast<int>(numbers.size())).first;
            classes.push_back(found->second);
        }
    return classes;
}

TEST(RunnerPublicDemo, EverySurfaceShowsTheSamePicture) {
    TARNWICK_SHARED_ROM_OR_SKIP(rom, "demos/spritecans.nes");
    std::vector<int> expected;
    for (const char* bits : {"32", "8", "15", "16", "24"}) {
        const TempOutput png(std::string("spritecans-") + bits + ".png");
        ASSERT_EQ(run_runner({"--frames", "120", "--surface", bits, "--png", png, rom}).exit_status,
                  0);
        const DecodedPng picture = read_png(png);
        ASSERT_TRUE(picture.ok) << bits;
        ASSERT_EQ(picture.width, 320);
        ASSERT_EQ(picture.height, 240);
        const std::vector<int> classes = colour_classes(picture);
        if (expected.empty()) {
            expected = classes;
            EXPECT_GT(*std::max_element(classes.begin(), classes.end()), 2)
                << "a picture of several colours";
        }
        EXPECT_EQ(classes, expected) << bits;
    }
}

TEST(RunnerPublicDemo, RunsRepeatExactly) {
    TARNWICK_SHARED_ROM_OR_SKIP(rom, "demos/spritecans.nes");
    const RunnerResult first = run_runner({"--frames", "300", "--frame-hash", rom});
    const RunnerResult second = run_runner({"--frames", "300", "--frame-hash", rom});
    const RunnerResult earlier = run_runner({"--frames", "299", "--frame-hash", rom});
    EXPECT_EQ(first.exit_status, 0);
    EXPECT_EQ(first.out, second.out);
    EXPECT_NE(first.out, earlier.out) << "the sprites move from frame to frame";
}

}  // namespace
}  // namespace tarnwick::test
