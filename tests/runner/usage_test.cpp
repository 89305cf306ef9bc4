// The command line: what is refused, and how.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// A command line that must be refused. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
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
    {"EmptyPng", {"--png", "", "game.nes"}, "--png: the path is empty"},
    {"EmptyTrace", {"--trace", "", "game.nes"}, "--trace: the path is empty"},
    {"EmptyInput", {"--input", "", "game.nes"}, "--input: the path is empty"},
    {"EmptyRom", {""}, "the ROM path is empty"},
    {"OptionAfterTheEnd", {"--", "game.nes", "--frames"}, "only one ROM"},
    {"RawBytesEscaped", {"--\x01\xff", "game.nes"}, "unknown option '--\\x01\\xff'"},
};

// The numeric rows sit just past a limit: 4294967296 is 2^32, 18446744073709551616 is 2^64, and
// the start address 10000 is read as hex, one above FFFF. After "--" the word "--frames" counts as
// a second ROM, hence "only one ROM" in that row.
class RunnerUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(RunnerUsage, IsRefusedWithTheUsageText) {
    const RunnerResult result = run_runner(GetParam().arguments);
    // Status 2 marks a mistake in the command line or in what it names, while 1 is for files that
    // cannot be read or written.
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_NE(result.err.find(GetParam().complaint), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Usage: tarnwick-run"), std::string::npos);
    // Complaint and usage text both go to standard error, so a script that captures the output
    // gets nothing mistaken for a result.
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Options, RunnerUsage, ::testing::ValuesIn(usage_cases), CaseName());

// Help that was asked for is a success: it goes to standard output with status 0, the reverse of
// the usage text after an error.
TEST(RunnerHelp, ListsEveryOptionOnStandardOutput) {
    for (const char* spelling : {"-h", "--help"}) {
        const RunnerResult result = run_runner({spelling});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.err, "");
        // The list is kept by hand, so a new option is covered here once its name is added.
        for (const char* option : {"--frames", "--png", "--frame-hash", "--surface", "--fullscreen",
                                   "--show-fps", "--input", "--trace", "--start",
                                   "--max-instructions", "--blargg", "--bench", "--mapper-trace"})
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
    }
}

// Without --help the same words would be refused with status 2, as no ROM is given.
TEST(RunnerHelp, WinsOverAMissingRom) {
    EXPECT_EQ(run_runner({"--frames", "3", "--help"}).exit_status, 0);
}

// Problems with what the options name are found before anything runs.
struct NamedFileCase {
    const char* name;
    std::vector<std::string> arguments;  // "SCHEDULE" stands for a file holding `schedule`
    // The text of the schedule file, empty for rows about display modes. The word "LONG" is a
    // marker that the test replaces with a generated text.
    const char* schedule;
    const char* complaint;
};

const NamedFileCase named_file_cases[] = {
    {"ModeNotOffered",
     {"--fullscreen", "641x480x16", "missing.nes"},
     "",
     "641x480x16 is not a display mode"},
    {"ModeOf15Bits", {"--fullscreen", "640x480x15", "missing.nes"}, "", "is not a display mode"},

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
    {"ScheduleLongLine",
     {"--input", "SCHEDULE", "missing.nes"},
     "LONG",
     "line 2: longer than 4096 characters"},
    {"ScheduleRawBytes",
     {"--input", "SCHEDULE", "missing.nes"},
     "1 A\n2 B\x1b[2J\xff\n",
     "line 2: unknown button 'B\\x1b[2J\\xff'"},
    {"ScheduleLongWord",
     {"--input", "SCHEDULE", "missing.nes"},
     "3 ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
     "line 1: unknown button 'ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF...'"},
};

class RunnerNamedFiles : public ::testing::TestWithParam<NamedFileCase> {};

// Writes the row's schedule to a file when one is needed, puts its path into the command line and
// expects a refusal with status 2. The ROM named in the rows is a second probe: trying to load it
// would show up as "Error!" in the messages.
TEST_P(RunnerNamedFiles, AreRefusedBeforeTheRun) {
    // A copy, because the parameter is constant and the placeholder is overwritten below.
    std::vector<std::string> arguments = GetParam().arguments;
    const std::string schedule = GetParam().schedule;
    const std::string text =
        schedule == "LONG" ? "1 A\n2 " + std::string(1 << 20, 'A') + "\n" : schedule;
    // Rows without the placeholder pass through unchanged. The text is handed over as bytes, so
    // values such as FF reach the file as they are.
    for (std::string& argument : arguments)
        if (argument == "SCHEDULE")
            argument = write_temp_file(std::vector<std::uint8_t>(text.begin(), text.end()),
                                       "schedule.txt");
    const RunnerResult result = run_runner(arguments);
    EXPECT_EQ(result.exit_status, 2);
    if (!schedule.empty()) {
        // The position of the first newline is the length of the first line, so even the megabyte
        // line may not be echoed back in full. If there is no newline, find returns npos, the
        // largest value, and the check fails as well.
        EXPECT_LT(result.err.find('\n'), 200u) << "the complaint is one short line";
    }
    EXPECT_NE(result.err.find(GetParam().complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Error!"), std::string::npos) << "no load was tried";
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerNamedFiles, ::testing::ValuesIn(named_file_cases),
                         CaseName());

// A file that cannot be read is not a usage error: status 1, as for a
// cartridge or an output file. Schedules are read only from regular files,
// so a device or a pipe never blocks or fills memory.
struct UnreadableCase {
    const char* name;
    std::string path;
    const char* complaint;
};

// The last three paths exist on a Unix system but are not regular files. /dev/null would otherwise
// pass for an empty schedule, and reading /dev/zero to its end would not finish.
const UnreadableCase unreadable_cases[] = {
    {"Missing", "/nonexistent/schedule.txt",
     "cannot read the controller schedule '/nonexistent/schedule.txt'"},
    {"Directory", "/", "not a regular file"},
    {"EmptyDevice", "/dev/null", "not a regular file"},
    {"EndlessDevice", "/dev/zero", "not a regular file"},
};

class RunnerUnreadableSchedule : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(RunnerUnreadableSchedule, FailsBeforeTheRun) {
    // No ROM file is needed, since the schedule must be rejected before the cartridge is loaded.
    const RunnerResult result = run_runner({"--input", GetParam().path, "missing.nes"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find(GetParam().complaint), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Error!"), std::string::npos) << "no load was tried";
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerUnreadableSchedule, ::testing::ValuesIn(unreadable_cases),
                         CaseName());

// After "--" every word is the ROM, so a file whose name starts with a dash can be run.
TEST(RunnerEndOfOptions, RunsARomNamedLikeAnOption) {
    // This first image is written just to learn which folder the temporary files go to.
    const std::filesystem::path folder =
        std::filesystem::path(program_image(Program().halt())).parent_path();
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string name = "-x" + std::to_string(getpid()) + ".nes";
    // Overwriting lets the test pass when an earlier run with the same process id left its file
    // behind.
    std::filesystem::copy_file(program_image(Program().halt()), folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string cwd = std::filesystem::current_path().string();
    // The argument itself must begin with a dash, which a full path does not, so the ROM is named
    // relative to its own folder.
    std::filesystem::current_path(folder);
    const RunnerResult bare = run_runner({"--frames", "2", name});
    const RunnerResult ended = run_runner({"--frames", "2", "--", name});
    // The working directory belongs to the whole process, so it is restored before the
    // expectations and before any later test uses a relative path.
    std::filesystem::current_path(cwd);
    std::filesystem::remove(folder / name);
    // The same name is tried both ways: bare it is taken for an option and refused, after "--" it
    // loads and runs its two frames.
    EXPECT_EQ(bare.exit_status, 2);
    EXPECT_NE(bare.err.find("unknown option '" + name + "'"), std::string::npos) << bare.err;
    EXPECT_EQ(ended.exit_status, 0) << ended.err;
}

}  // namespace
}  // namespace tarnwick::test
