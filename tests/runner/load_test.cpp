// Loading the cartridge: the loader's messages reach standard error, and the
// exit status tells a refused cartridge from a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// The program only halts, so what a run prints comes from the runner and its options, not from the
// game.
std::string looping_image(int mapper = 0) {
    ImageLayout layout;
    layout.mapper = mapper;
    return program_image(Program().halt(), layout);
}

// One byte of the magic is wrong and the rest is a valid image, so nothing else can cause the
// refusal.
std::string bad_magic_image() {
    std::vector<std::uint8_t> bytes = make_image({});
    bytes[3] = 0x00;
    return write_temp_file(bytes, "bad-magic.nes");
}

struct RefusedCase {
    const char* name;
    // A function, so that the image file is written when its test runs and not while the table is
    // initialised.
    std::string (*path)();
    const char* message;  // "%s" stands for the path
};

const RefusedCase refused_cases[] = {
    {"MissingFile", [] { return std::string("/nonexistent/game.nes"); },
     "Error!: That File Could Not Be Opened...Please Try Again!\n"},
    {"Directory", [] { return std::filesystem::temp_directory_path().string(); },
     "Error!: That File Could Not Be Opened...Please Try Again!\n"},
    {"WithoutTheMagic", bad_magic_image,
     "ROM Error!: %s is not iNES format.  Tarnwick currently supports iNES format only.\n"},
};

class RunnerRefusedCartridge : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RunnerRefusedCartridge, ShowsTheLoadersMessageAndFails) {
    const std::string path = GetParam().path();
    std::string message = GetParam().message;
    // Puts the path in place of the two characters of the marker; messages without one are
    // compared as they stand.
    if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
    const RunnerResult result = run_runner({path});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, message);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Load, RunnerRefusedCartridge, ::testing::ValuesIn(refused_cases),
                         CaseName());

TEST(RunnerLoad, RefusedCartridgePrintsNoResults) {
    const TempOutput png("refused.png");
    // Three outputs are asked for at once, and a refused load must produce none of them.
    const RunnerResult result =
        run_runner({"--frame-hash", "--bench", "--png", png, "/nonexistent/game.nes"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(read_png(png).ok) << "no picture is written for a run that never started";
}

// An unknown mapper is a warning and not a refusal: the exit status is 0 where a refused cartridge
// gives 1.
TEST(RunnerLoad, UnsupportedMapperIsReportedAndTheGameRuns) {
    const RunnerResult result = run_runner({"--frames", "3", "--frame-hash", looping_image(64)});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.err.find(
                  "Mapper Error: That Mapper is not yet supported. =(  Tarnwick will attempt to "
                  "run the game anyway. \n"),
              std::string::npos)
        << result.err;
    // Only the length is compared, so the test does not depend on what the picture looks like.
    EXPECT_EQ(result.out.size(), 17u) << "the frame hash still comes: " << result.out;
}

TEST(RunnerLoad, SupportedCartridgeRunsQuietly) {
    const RunnerResult result = run_runner({"--frames", "30", looping_image()});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
}

TEST(RunnerLoad, MapperTraceReachesStandardOutputOnlyWhenAsked) {
    // Mapper 11 traces every register write; this program makes one.
    ImageLayout layout;
    layout.prg_units = 2;
    layout.mapper = 11;
    const std::string image = program_image(Program().lda(0x00).sta(0x8000).halt(), layout);
    // The same image runs twice, so the option alone makes the difference: the store of 0x00 to
    // 0x8000 is silent first, then traced as $8000:$00.
    EXPECT_EQ(run_runner({"--frames", "2", image}).out, "");
    const RunnerResult traced = run_runner({"--frames", "2", "--mapper-trace", image});
    EXPECT_EQ(traced.exit_status, 0);
    EXPECT_EQ(traced.out, "$8000:$00\n");
}

}  // namespace
}  // namespace tarnwick::test
