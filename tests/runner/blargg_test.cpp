// --blargg: results reported through cartridge RAM, and the controller
// schedule of --input, seen through a program that reports its buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/runner/runner_support.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// Cartridge RAM comes with any non-zero header byte 6; the mirroring bit will do.
ImageLayout with_cartridge_ram() {
    ImageLayout layout;
    layout.flags6_low = 0x01;
    return layout;
}

struct ReportCase {
    const char* name;
    std::uint8_t status;
    const char* text;
    const char* printed;
};

const ReportCase report_cases[] = {
    {"Passed", 0, "Passed\n", "Passed\n"},
    {"FailedThree", 3, "Failed #3", "Failed #3\n"},
    {"HighestStatus", 0x7F, "odd\nending\n", "odd\nending\n"},
    {"NoText", 5, "", ""},
};

class RunnerBlarggReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(RunnerBlarggReport, PrintsTheTextAndExitsWithTheStatus) {
    const ReportCase& report = GetParam();
    const std::string image =
        program_image(reporting_program(report.status, report.text), with_cartridge_ram());
    const RunnerResult result = run_runner({"--blargg", "--frames", "600", image});
    EXPECT_EQ(result.exit_status, report.status);
    EXPECT_EQ(result.out, report.printed);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(Statuses, RunnerBlarggReport, ::testing::ValuesIn(report_cases),
                         CaseName());

TEST(RunnerBlargg, StopsAtTheFrameOfTheReport) {
    const std::string image = program_image(reporting_program(0, "Passed\n"), with_cartridge_ram());
    const RunnerResult result = run_runner({"--blargg", "--bench", "--frames", "600", image});
    EXPECT_EQ(result.out.find("Passed\nframes=1 "), 0u) << result.out;
}

TEST(RunnerBlargg, StillRunningWhenTheFramesRunOutFails) {
    const std::string image =
        program_image(reporting_program(0x80, "running\n"), with_cartridge_ram());
    const RunnerResult result = run_runner({"--blargg", "--frames", "20", image});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "running\n") << "what the program wrote so far";
    EXPECT_NE(result.err.find("no result in 20 frames"), std::string::npos) << result.err;
}

TEST(RunnerBlargg, WithoutSignatureTheStatusIsNotAReport) {
    Program program;
    program.store_bytes(0x6004, {'h', 'i', 0}).lda(0).sta(0x6000).halt();
    const RunnerResult result =
        run_runner({"--blargg", "--frames", "20", program_image(program, with_cartridge_ram())});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, "");
}

TEST(RunnerBlargg, WithoutCartridgeRamNothingCanBeReported) {
    const RunnerResult result =
        run_runner({"--blargg", "--frames", "20", program_image(Program().halt())});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("no result"), std::string::npos) << result.err;
}

// One strobe and eight reads of controller 1 into $00, A ending in bit 0.
void read_controller(Program& program) {
    program.store_bytes(0x4016, {0x01}).store_bytes(0x4016, {0x00}).ldx(8);
    const std::uint16_t read = program.here();
    program.lda_from(0x4016).lsr_a().ror_zero_page(0x00).dex().bne(read);
}

// Waits for a button, then reports the buttons (A in bit 0 ... Right in bit
// 7) as the status. The report comes from a second, whole read: the first
// may have straddled the frame end at which the buttons changed.
std::string button_reporting_image() {
    Program program;
    program.store_bytes(0x6000, {0x80}).store_bytes(0x6001, {0xDE, 0xB0, 0x61});
    const std::uint16_t wait = program.here();
    read_controller(program);
    program.lda_from(0x0000).beq(wait);
    read_controller(program);
    program.lda_from(0x0000).sta(0x6000).halt();
    return program_image(program, with_cartridge_ram());
}

struct ScheduleCase {
    const char* name;
    const char* schedule;
    int exit_status;
    const char* frames_run;  // the frame at whose end the report was seen
};

// Buttons set at the end of frame k are what the game reads during frame k + 1.
const ScheduleCase schedule_cases[] = {
    {"StartFromTheFirstFrame", "1 Start\n", 0x08, "frames=2 "},
    {"FrameZeroMeansFromTheStart", "0 Select B\n", 0x06, "frames=2 "},
    {"CaseDoesNotMatter", "1 up LEFT\n", 0x50, "frames=2 "},
    {"EveryButtonBelowRight", "1 A B Select Start Up Down Left\n", 0x7F, "frames=2 "},
    {"LaterLine", "1 -\n# the player waits\n20 Down\n", 0x20, "frames=21 "},
    {"OneFramePress", "1 -\n5 Up\n6 -\n", 0x10, "frames=6 "},
    {"NeverPressed", "1 -\n", 1, "frames=40 "},
    {"PressedTooLate", "45 A\n", 1, "frames=40 "},
};

class RunnerSchedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(RunnerSchedule, ReachesTheGameFromItsFrameOn) {
    const std::string text = GetParam().schedule;
    const std::string schedule =
        write_temp_file(std::vector<std::uint8_t>(text.begin(), text.end()), "input.txt");
    const RunnerResult result = run_runner(
        {"--blargg", "--bench", "--frames", "40", "--input", schedule, button_reporting_image()});
    EXPECT_EQ(result.exit_status, GetParam().exit_status) << result.err;
    EXPECT_NE(result.out.find(GetParam().frames_run), std::string::npos) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RunnerSchedule, ::testing::ValuesIn(schedule_cases), CaseName());

}  // namespace
}  // namespace tarnwick::test
