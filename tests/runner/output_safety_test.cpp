// What the runner writes never costs what was there: outputs are written
// beside their target and put in place only when whole; a write that
// fails, on a file or on standard output, fails the run.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

std::string looping_image() { return program_image(Program().halt()); }

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own per test, so that a leftover file shows.
class Folder {
   public:
    Folder() {
        static int serial = 0;
        path_ = fs::temp_directory_path() /
                ("tarnwick-outputs-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(path_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

   private:
    fs::path path_;
};

const std::string OLD = "what was there before";

struct OutputOption {
    const char* name;
    const char* option;
    const char* start;  // how a complete output begins
};

const OutputOption output_options[] = {
    {"Png", "--png", "\x89PNG"},
    {"Trace", "--trace", "8000  A:00"},
};

class RunnerOutputs : public ::testing::TestWithParam<OutputOption> {};

TEST_P(RunnerOutputs, ReplaceAnExistingFileOnlyWhenWhole) {
    const Folder folder;
    const fs::path target = folder / "out";
    write_text(target, OLD);
    const RunnerResult result =
        run_runner({GetParam().option, target.string(), "--frames", "2", looping_image()});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(read_text(target).rfind(GetParam().start, 0), 0u);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out"}) << "no temporary file is left";
}

TEST_P(RunnerOutputs, AFailedLoadLeavesAnExistingFileAlone) {
    const Folder folder;
    const fs::path target = folder / "out";
    write_text(target, OLD);
    const RunnerResult result =
        run_runner({GetParam().option, target.string(), "/nonexistent/game.nes"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_text(target), OLD);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out"});
}

// A file size limit makes the write itself fail half way.
TEST_P(RunnerOutputs, AFailedWriteLeavesAnExistingFileAlone) {
    const Folder folder;
    const fs::path target = folder / "out";
    write_text(target, OLD);
    const RunnerResult result =
        run_runner({GetParam().option, target.string(), "--frames", "2", looping_image()},
                   {"", {{RLIMIT_FSIZE, 40}}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_text(target), OLD);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"out"});
}

TEST_P(RunnerOutputs, WriteThroughASymlinkAndKeepIt) {
    const Folder folder;
    const fs::path target = folder / "real", link = folder / "link";
    write_text(target, OLD);
    fs::create_symlink(target, link);
    ASSERT_EQ(run_runner({GetParam().option, link.string(), "--frames", "2", looping_image()})
                  .exit_status,
              0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_text(target).rfind(GetParam().start, 0), 0u);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"link", "real"}));
}

// Something that is not a regular file is written in place, never replaced:
// a pipe without a reader refuses, before the run, and stays a pipe.
TEST_P(RunnerOutputs, NeverReplaceWhatIsNotARegularFile) {
    const Folder folder;
    const fs::path pipe = folder / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const RunnerResult result =
        run_runner({GetParam().option, pipe.string(), "--frames", "2", looping_image()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find(pipe.string()), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Error!"), std::string::npos) << "refused before the load";
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe"});
}

// An output that cannot be opened is the same failure as one that cannot be
// written: status 1, found before anything runs.
TEST_P(RunnerOutputs, AnUnopenableOutputFailsBeforeTheRun) {
    const Folder folder;
    const std::string target = (folder / "missing" / "out").string();
    const RunnerResult result =
        run_runner({GetParam().option, target, "--frame-hash", "--frames", "2", looping_image()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("'" + target + "'"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << "nothing ran";
    EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerOutputs, ::testing::ValuesIn(output_options), CaseName());

struct StdoutCase {
    const char* name;
    std::vector<std::string> arguments;  // "IMAGE" stands for a test image
};

const StdoutCase stdout_cases[] = {
    {"FrameHash", {"--frame-hash", "--frames", "2", "IMAGE"}},
    {"Bench", {"--bench", "--frames", "2", "IMAGE"}},
    {"Blargg", {"--blargg", "--frames", "20", "REPORT"}},
    {"Help", {"--help"}},
};

class RunnerFullStdout : public ::testing::TestWithParam<StdoutCase> {};

TEST_P(RunnerFullStdout, FailsWithAMessage) {
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments) {
        if (argument == "IMAGE") argument = looping_image();
        if (argument == "REPORT") {
            ImageLayout with_cartridge_ram;
            with_cartridge_ram.flags6_low = 0x01;
            argument = program_image(reporting_program(0, "Passed\n"), with_cartridge_ram);
        }
    }
    const RunnerResult result = run_runner(arguments, {"/dev/full", {}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("standard output"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(Results, RunnerFullStdout, ::testing::ValuesIn(stdout_cases), CaseName());

// With a stack limit of a terabyte, each new thread asks for that much.
TEST(RunnerResources, AThreadThatCannotStartIsReported) {
    const RunnerResult result =
        run_runner({"--frames", "2", looping_image()}, {"", {{RLIMIT_STACK, 1ULL << 40}}});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("cannot start the emulation thread"), std::string::npos)
        << result.err;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_limits_work = false;  // the sanitizer's shadow needs terabytes
#else
constexpr bool address_space_limits_work = true;
#endif

// However little memory there is, the runner says so and ends; it never aborts.
TEST(RunnerResources, LittleMemoryIsReported) {
    if (!address_space_limits_work) GTEST_SKIP() << "address space limits do not work here";
    const std::string image = looping_image();
    int refused = 0;
    for (unsigned long long megabytes = 8; megabytes <= 48; megabytes += 2) {
        const RunnerResult result = run_runner(
            {"--fullscreen", "1280x1024x32", "--png", "/dev/null", "--frames", "2", image},
            {"", {{RLIMIT_AS, megabytes << 20}}});
        EXPECT_TRUE(result.exit_status == 0 || result.exit_status == 1)
            << megabytes << " MB: " << result.exit_status << " " << result.err;
        if (result.exit_status == 1) {
            ++refused;
            EXPECT_NE(result.err, "") << megabytes << " MB: the reason is given";
        }
    }
    EXPECT_GT(refused, 0) << "some limit is too small to run";
}

}  // namespace
}  // namespace tarnwick::test
