// The command line: what is refused, and how.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* complaint;  // part of the first line on standard error
};

// "game.nes" need not exist: a usage error stops the runner before any load.
const UsageCase usage_cases[] = {
    {"NoRom", {}, "no ROM given"},
    {"OnlyOptions", {"--frames", "5"}, "no ROM given"},
    {"UnknownOption", {"--turbo", "game.nes"}, "unknown option '--turbo'"},
    {"SingleDash", {"-", "game.nes"}, "unknown option '-'"},
    {"JoinedValue", {"--frames=5", "game.nes"}, "unknown option '--frames=5'"},
    {"SecondRom", {"game.nes", "other.nes"}, "only one ROM"},
    {"RepeatedOption", {"--frames", "5", "--frames", "6", "game.nes"}, "--frames given twice"},
    {"MissingValue", {"game.nes", "--frames"}, "--frames needs a value"},
    {"FramesWord", {"--frames", "ten", "game.nes"}, "--frames"},
    {"FramesZero", {"--frames", "0", "game.nes"}, "--frames"},
    {"FramesNegative", {"--frames", "-5", "game.nes"}, "--frames: '-5'"},
    {"FramesPlus", {"--frames", "+5", "game.nes"}, "--frames"},
    {"FramesTrailing", {"--frames", "12x", "game.nes"}, "--frames"},
    {"FramesTooMany", {"--frames", "4294967296", "game.nes"}, "--frames"},
    {"InstructionsWord", {"--max-instructions", "many", "game.nes"}, "--max-instructions"},
    {"InstructionsTooMany",
     {"--max-instructions", "18446744073709551616", "game.nes"},
     "--max-instructions"},
    {"SurfaceOdd", {"--surface", "12", "game.nes"}, "--surface"},
    {"SurfaceEmpty", {"--surface", "", "game.nes"}, "--surface"},
    {"FullScreenTwoParts", {"--fullscreen", "640x480", "game.nes"}, "--fullscreen"},
    {"FullScreenFourParts", {"--fullscreen", "640x480x8x1", "game.nes"}, "--fullscreen"},
    {"FullScreenBits", {"--fullscreen", "640x480x12", "game.nes"}, "--fullscreen"},
    {"FullScreenZero", {"--fullscreen", "0x480x8", "game.nes"}, "--fullscreen"},
    {"FullScreenLetters", {"--fullscreen", "axbxc", "game.nes"}, "--fullscreen"},
    {"StartTooLong", {"--start", "10000", "game.nes"}, "--start"},
    {"StartNotHex", {"--start", "C0G0", "game.nes"}, "--start"},
    {"StartBarePrefix", {"--start", "$", "game.nes"}, "--start"},
};

class RunnerUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RunnerUsage, IsRefusedWithTheUsageText) {
    const RunnerResult result = run_runner(GetParam().arguments);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find(GetParam().complaint), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Usage: tarnwick-run"), std::string::npos);
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, RunnerUsage, ::testing::ValuesIn(usage_cases), CaseName());

TEST(RunnerHelp, ListsEveryOptionOnStandardOutput) {
    for (const char* spelling : {"-h", "--help"}) {
        const RunnerResult result = run_runner({spelling});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        for (const char* option : {"--frames", "--png", "--frame-hash", "--surface", "--fullscreen",
                                   "--show-fps", "--input", "--trace", "--start",
                                   "--max-instructions", "--blargg", "--bench", "--mapper-trace"})
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

TEST(RunnerHelp, WinsOverAMissingRom) {
    EXPECT_EQ(run_runner({"--frames", "3", "--help"}).exit_status, 0);
}

// Problems with what the options name are found before anything runs.
struct NamedFileCase {
    const char* name;
    std::vector<std::string> arguments;  // "SCHEDULE" stands for a file holding `schedule`
    const char* schedule;
    const char* complaint;
};

const NamedFileCase named_file_cases[] = {
    {"ModeNotOffered",
     {"--fullscreen", "641x480x16", "missing.nes"},
     "",
     "641x480x16 is not a display mode"},
    {"ModeOf15Bits", {"--fullscreen", "640x480x15", "missing.nes"}, "", "is not a display mode"},
    {"ScheduleMissing",
     {"--input", "/nonexistent/schedule.txt", "missing.nes"},
     "",
     "/nonexistent/schedule.txt"},
    {"ScheduleUnknownButton",
     {"--input", "SCHEDULE", "missing.nes"},
     "0 -\n10 A Turbo\n",
     "line 2: unknown button 'Turbo'"},
    {"ScheduleBadFrame",
     {"--input", "SCHEDULE", "missing.nes"},
     "# comment\nten A\n",
     "line 2: 'ten' is not a frame number"},
    {"ScheduleOutOfOrder",
     {"--input", "SCHEDULE", "missing.nes"},
     "20 A\n10 B\n",
     "line 2: frame 10 does not come after"},
    {"ScheduleNoButtons", {"--input", "SCHEDULE", "missing.nes"}, "5\n", "line 1: no buttons"},
    {"ScheduleMixedNone",
     {"--input", "SCHEDULE", "missing.nes"},
     "5 - A\n",
     "line 1: '-' cannot be mixed"},
    {"TraceUnwritable",
     {"--trace", "/nonexistent/trace.log", "missing.nes"},
     "",
     "/nonexistent/trace.log"},
};

class RunnerNamedFiles : public ::testing::TestWithParam<NamedFileCase> {};

TEST_P(RunnerNamedFiles, AreRefusedBeforeTheRun) {
    std::vector<std::string> arguments = GetParam().arguments;
    const std::string schedule = GetParam().schedule;
    for (std::string& argument : arguments)
        if (argument == "SCHEDULE")
            argument = write_temp_file(std::vector<std::uint8_t>(schedule.begin(), schedule.end()),
                                       "schedule.txt");
    const RunnerResult result = run_runner(arguments);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find(GetParam().complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Error!"), std::string::npos) << "no load was tried";
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerNamedFiles, ::testing::ValuesIn(named_file_cases),
                         CaseName());

}  // namespace
}  // namespace tarnwick::test
