// What a run leaves behind: frame hashes, pictures, traces, the bench line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// Colour $16 (219, 43, 0) as the backdrop, the background switched on.
std::string red_backdrop_image() {
    // Builds an image whose program sets one palette entry and then idles, so the picture is a
    // single flat colour that the tests can predict. The result is the path of the written file,
    // not its bytes.
    Program program;
    // The address port $2006 takes the high byte first, so 3F then 00 selects $3F00, the backdrop
    // entry. These are two calls with one byte each because store_bytes moves to the next address
    // for each byte: a single {0x3F, 0x00} would put the 00 into $2007.
    program.store_bytes(0x2006, {0x3F}).store_bytes(0x2006, {0x00}).store_bytes(0x2007, {0x16});
    // $0A sets bit 3, the background, and bit 1, the background in the leftmost eight pixels. The
    // closing jump to itself lets frames go on for as long as the runner wants them.
    program.store_bytes(0x2001, {0x0A}).halt();
    return program_image(program);
}

std::string blank_image() { return program_image(Program().halt()); }

// Binary mode keeps each byte as written, which the PNG offsets and the trace comparison rely on.
// A file that cannot be opened gives an empty string, so the caller's expectation fails instead of
// an exception ending the test.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Reads four bytes, most significant first: 00 00 01 40 gives 0x140, or 320. The caller must make
// sure that at + 4 does not pass the end.
std::uint32_t big_endian_word(const std::string& bytes, std::size_t at) {
    std::uint32_t word = 0;
    // The cast matters where char is signed: a byte such as 0xC0 would otherwise widen to a
    // negative number and set all the higher bits.
    for (std::size_t i = 0; i < 4; ++i) word = word << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return word;
}

TEST(RunnerFrameHash, IsSixteenHexDigitsAndRepeats) {
    const std::string image = red_backdrop_image();
    const RunnerResult first = run_runner({"--frames", "10", "--frame-hash", image});
    const RunnerResult second = run_runner({"--frames", "10", "--frame-hash", image});
    EXPECT_EQ(first.exit_status, 0);
    // regex_match has to cover the whole output, so an extra line or a missing newline fails here
    // too.
    EXPECT_TRUE(std::regex_match(first.out, std::regex("[0-9a-f]{16}\n"))) << first.out;
    EXPECT_EQ(first.out, second.out);
}

// Guards against a hash that ignores the picture, which would still pass the repeat test above.
TEST(RunnerFrameHash, FollowsThePicture) {
    const RunnerResult red = run_runner({"--frames", "10", "--frame-hash", red_backdrop_image()});
    const RunnerResult blank = run_runner({"--frames", "10", "--frame-hash", blank_image()});
    EXPECT_NE(red.out, blank.out);
}

// The run without display options sets the expected hash, and each window depth and a full-screen
// mode must then print the same text.
TEST(RunnerFrameHash, DoesNotDependOnTheSurface) {
    const std::string image = red_backdrop_image();
    const std::string expected = run_runner({"--frames", "5", "--frame-hash", image}).out;
    for (const char* bits : {"8", "15", "16", "24", "32"})
        EXPECT_EQ(run_runner({"--frames", "5", "--frame-hash", "--surface", bits, image}).out,
                  expected)
            << bits;
    EXPECT_EQ(run_runner({"--frames", "5", "--frame-hash", "--fullscreen", "640x480x8", image}).out,
              expected);
}

TEST(RunnerPng, IsAnRgbPictureOfTheWindowArea) {
    const TempOutput png("window.png");
    ASSERT_EQ(run_runner({"--frames", "3", "--png", png, red_backdrop_image()}).exit_status, 0);
    const std::string bytes = read_text(png);
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. The check is fatal because the reads below index up to byte 25.
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    // The IHDR data begins at 8 + 4 + 4 = 16, with the width first and the height four bytes
    // later.
    EXPECT_EQ(big_endian_word(bytes, 16), 320u);
    EXPECT_EQ(big_endian_word(bytes, 20), 240u);
    EXPECT_EQ(bytes[24], 8) << "bit depth";
    EXPECT_EQ(bytes[25], 2) << "colour type RGB";
}

// One way of displaying the picture, with the size the PNG must then have and how closely its
// colours must match.
struct SurfaceCase {
    std::vector<std::string> display;
    int width, height;
    bool exact;  // palettized: the NES colour itself; RGB keeps 3-3-2 levels of it
};

const SurfaceCase surface_cases[] = {
    {{"--surface", "8"}, 320, 240, true},
    {{"--surface", "15"}, 320, 240, false},
    {{"--surface", "16"}, 320, 240, false},
    {{"--surface", "24"}, 320, 240, false},
    {{"--surface", "32"}, 320, 240, false},
    {{"--fullscreen", "320x200x8"}, 320, 200, true},
    {{"--fullscreen", "640x480x16"}, 640, 480, false},
    {{"--fullscreen", "1280x1024x32"}, 1280, 1024, false},
};

class RunnerPngSurfaces : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(RunnerPngSurfaces, ShowTheBackdropAtTheCentre) {
    const SurfaceCase& surface = GetParam();
    const TempOutput png("surface.png");
    std::vector<std::string> arguments = {"--frames", "3", "--png", png, red_backdrop_image()};
    arguments.insert(arguments.begin(), surface.display.begin(), surface.display.end());
    ASSERT_EQ(run_runner(arguments).exit_status, 0);
    const DecodedPng picture = read_png(png);
    ASSERT_TRUE(picture.ok);
    ASSERT_EQ(picture.width, surface.width);
    ASSERT_EQ(picture.height, surface.height);
    // The centre lies inside the console picture at each size in the table, for example (160, 100)
    // in the 320 x 200 mode, so borders do not matter.
    const std::uint8_t* centre = picture.pixel(surface.width / 2, surface.height / 2);
    const int nes_red[3] = {219, 43, 0};
    // Three bits spread over 0 to 255 give steps of about 36 (255 / 7), so the inexact rows may be
    // off by less than one step: red 219 passes from 184 to 254. Blue has fewer levels, but 0 is
    // itself one of them.
    for (int channel = 0; channel < 3; ++channel) {
        if (surface.exact)
            EXPECT_EQ(centre[channel], nes_red[channel]) << channel;
        else
            EXPECT_LT(std::abs(centre[channel] - nes_red[channel]), 36) << channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RunnerPngSurfaces, ::testing::ValuesIn(surface_cases));

// The hash is requested as well, so that empty standard output shows the path was refused before
// any frame ran, not after.
TEST(RunnerPng, UnwritableFileFailsBeforeTheRun) {
    const RunnerResult result =
        run_runner({"--frames", "2", "--frame-hash", "--png", "/nonexistent/x.png", blank_image()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("cannot write the picture to '/nonexistent/x.png'"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "") << "nothing ran";
}

TEST(RunnerPng, ShowFpsDrawsOnlyInTheCorner) {
    const std::string image = red_backdrop_image();
    const TempOutput plain_path("plain.png"), fps_path("fps.png");
    ASSERT_EQ(run_runner({"--frames", "3", "--png", plain_path, image}).exit_status, 0);
    ASSERT_EQ(run_runner({"--frames", "3", "--show-fps", "--png", fps_path, image}).exit_status, 0);
    const DecodedPng plain = read_png(plain_path), fps = read_png(fps_path);
    ASSERT_TRUE(plain.ok && fps.ok);
    // Each differing pixel sets one of these flags, depending on whether it lies in the top left
    // 64 x 16 pixels: (63, 15) counts as the corner, (64, 15) as elsewhere. The first must end up
    // true, or the option drew nothing.
    bool corner_differs = false, elsewhere_differs = false;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const bool differs =
                !std::equal(plain.pixel(x, y), plain.pixel(x, y) + 3, fps.pixel(x, y));
            (x < 64 && y < 16 ? corner_differs : elsewhere_differs) |= differs;
        }
    EXPECT_TRUE(corner_differs);
    EXPECT_FALSE(elsewhere_differs);
}

TEST(RunnerBench, CountsTheFramesRun) {
    const std::string image = blank_image();
    for (const char* frames : {"1", "2", "61"}) {
        const RunnerResult result = run_runner({"--frames", frames, "--bench", image});
        EXPECT_EQ(result.exit_status, 0);
        // The requested count is built into the pattern, so a run of 61 frames that reports 60
        // fails. Time and rate vary between machines, so just their number of decimals is fixed.
        EXPECT_TRUE(std::regex_match(result.out,
                                     std::regex(std::string("frames=") + frames +
                                                " seconds=[0-9]+\\.[0-9]{3} fps=[0-9]+\\.[0-9]\n")))
            << result.out;
    }
}

// LDA #$C3, LDX #$02, then DEX / BNE down to zero, then a JMP to itself.
std::string counting_image() {
    Program program;
    program.lda(0xC3).ldx(0x02);
    // Taken before DEX is appended, so it is the address of DEX, $8004: the two loads before it
    // fill $8000 to $8003.
    const std::uint16_t loop = program.here();
    program.dex().bne(loop).halt();
    return program_image(program);
}

TEST(RunnerTrace, WritesOneLineBeforeEachInstruction) {
    const TempOutput trace("trace.log");
    const RunnerResult result =
        run_runner({"--trace", trace, "--max-instructions", "7", counting_image()});
    EXPECT_EQ(result.exit_status, 0);
    // Each line shows the registers before its instruction runs. LDA #$C3 therefore shows up on
    // the second line, where P turns from 22 to A0 as zero clears and negative sets. DEX reaches 0
    // on its second pass, P becomes 22 again, BNE falls through, and the JMP at $8007 is the
    // seventh and last line.
    EXPECT_EQ(read_text(trace),
              "8000  A:00 X:00 Y:00 P:22 SP:FF\n"
              "8002  A:C3 X:00 Y:00 P:A0 SP:FF\n"
              "8004  A:C3 X:02 Y:00 P:20 SP:FF\n"
              "8005  A:C3 X:01 Y:00 P:20 SP:FF\n"
              "8004  A:C3 X:01 Y:00 P:20 SP:FF\n"
              "8005  A:C3 X:00 Y:00 P:22 SP:FF\n"
              "8007  A:C3 X:00 Y:00 P:22 SP:FF\n");
}

// Starting at $8002 skips the LDA, so A stays 00. P:24 and SP:FD also differ from the 22 and FF of
// a start through the reset vector. The three spellings of the address must give the same trace.
TEST(RunnerTrace, StartSetsTheCpuTestRegisters) {
    for (const char* address : {"8002", "$8002", "0x8002"}) {
        const TempOutput trace("start.log");
        ASSERT_EQ(run_runner({"--start", address, "--trace", trace, "--max-instructions", "2",
                              counting_image()})
                      .exit_status,
                  0);
        EXPECT_EQ(read_text(trace),
                  "8002  A:00 X:00 Y:00 P:24 SP:FD\n"
                  "8004  A:00 X:02 Y:00 P:24 SP:FD\n")
            << address;
    }
}

TEST(RunnerTrace, RunsToTheFrameLimitWithoutAnInstructionLimit) {
    const TempOutput trace("frames.log");
    const RunnerResult result =
        run_runner({"--trace", trace, "--frames", "2", "--bench", counting_image()});
    EXPECT_EQ(result.exit_status, 0);
    // rfind with position 0 tests for a prefix, so the bench line must open the output.
    EXPECT_EQ(result.out.rfind("frames=2 ", 0), 0u) << result.out;
    const std::string text = read_text(trace);
    EXPECT_GT(text.size(), 1000u * 32u) << "two frames are thousands of instructions";
    // A trace line is 32 bytes with its newline, so this is the last line, and it shows the
    // program still in its closing jump.
    EXPECT_EQ(text.substr(text.size() - 32), "8007  A:C3 X:00 Y:00 P:22 SP:FF\n");
}

// A limit of 100 instructions ends the run before a frame is complete, yet both reports must still
// appear. They share standard output, so each is searched for instead of matched against the
// whole.
TEST(RunnerInstructionLimit, StopsBeforeTheFirstFrame) {
    const RunnerResult result =
        run_runner({"--max-instructions", "100", "--bench", "--frame-hash", blank_image()});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.out.find("frames=0 "), std::string::npos) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("^[0-9a-f]{16}\n")))
        << "the hash is taken at the stop";
}

}  // namespace
}  // namespace tarnwick::test
