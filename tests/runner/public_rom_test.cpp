// The runner on public demos: the same picture in every pixel format, and
// the same frames on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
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

// What the demos show after 120 frames; the reason where the console
// shows something else (beyond the palette, which every row shares).
struct DemoCase {
    const char* file;  // in the collection's demos/ folder
    bool draws;        // more than one colour in the picture area
    const char* why;
};

const DemoCase demo_cases[] = {
    {"spritecans.nes", true, ""},
    {"Duelito.nes", true, ""},
    {"SimpleParallaxDemo.nes", true, ""},
    {"nes15-NTSC.nes", true, ""},
    {"nescafe.nes", true, ""},
    {"apocalypse.nes", true, ""},
    {"test_buttons.nes", true, ""},
    {"snow.nes", true, "coarse parts: the scroller's mid-frame scroll lands per batch"},
    {"NEStress.NES", true, "coarse parts: its raster effects are drawn per batch"},
    {"full_palette.nes", false,
     "coarse parts: it draws with the background off, where colour 0 is shown"},
};

class RunnerDemo : public ::testing::TestWithParam<DemoCase> {};

TEST_P(RunnerDemo, ShowsWhatTheRowSays) {
    const DemoCase& demo = GetParam();
    TARNWICK_SHARED_ROM_OR_SKIP(rom, std::string("demos/") + demo.file);
    const TempOutput png(std::string("demo-") + demo.file + ".png");
    const RunnerResult result = run_runner({"--frames", "120", "--png", png, rom});
    ASSERT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const DecodedPng picture = read_png(png);
    ASSERT_TRUE(picture.ok);
    const std::vector<int> classes = colour_classes(picture);
    const bool several = *std::max_element(classes.begin(), classes.end()) > 0;
    EXPECT_EQ(several, demo.draws) << demo.why;
}

INSTANTIATE_TEST_SUITE_P(Collection, RunnerDemo, ::testing::ValuesIn(demo_cases),
                         [](const ::testing::TestParamInfo<DemoCase>& row) {
                             std::string name = row.param.file;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace tarnwick::test
