// Our own cartridges (tests/roms/*.s and the demo), run end to end through
// tarnwick-run. Self-checking programs report through cartridge RAM; the
// picture programs and the demo are pinned by the hash of the frame buffer,
// and each row says what that picture shows. A hash is pinned only after
// the picture was looked at (--png) and found to be the one described.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// The demo's own schedule, shipped beside it in demo/.
const std::string demo_schedule =
    (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo" /
     "demo-input.txt")
        .string();

// A controller schedule for --input, kept in a temporary file for one run.
class Schedule {
   public:
    explicit Schedule(const std::string& lines) {
        static int serial = 0;
        path_ = (std::filesystem::temp_directory_path() /
                 ("tarnwick-schedule-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                    .string();
        std::ofstream(path_) << lines;
    }
    ~Schedule() { std::filesystem::remove(path_); }
    Schedule(const Schedule&) = delete;
    Schedule& operator=(const Schedule&) = delete;
    const std::string& path() const { return path_; }

   private:
    std::string path_;
};

// Runs an image for some frames with an optional schedule (file or lines).
RunnerResult run_image(const std::string& image, int frames, const std::string& schedule_file,
                       std::vector<std::string> options) {
    std::vector<std::string> arguments = {our_rom(image), "--frames", std::to_string(frames)};
    if (!schedule_file.empty()) arguments.insert(arguments.end(), {"--input", schedule_file});
    arguments.insert(arguments.end(), options.begin(), options.end());
    return run_runner(arguments);
}

// Test names and failure messages show a row by its name.
template <typename Row>
std::string row_name(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

std::string frame_hash(const std::string& image, int frames, const std::string& schedule_lines) {
    const Schedule schedule(schedule_lines);
    const RunnerResult result = run_image(image, frames, schedule.path(), {"--frame-hash"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return result.out;
}

// ------------------------------------------------------- self-checking

struct ReportCase {
    const char* name;
    const char* image;
    int frames;
    const char* schedule;  // lines for --input
    int status;
    const char* text;
};

const ReportCase report_cases[] = {
    // $3F00/$3F10 fold onto the eight colour-0 bytes, $3F04 alone, $FF after $2006.
    {"PaletteMirroring", "palette_mirror", 10, "", 0, "palette: passed\n"},
    // Reads 1-8 A..Right as $40/$41, reads 9-24 $40, the 25th A again; the
    // schedule must be the one joypad.s expects.
    {"JoypadReadSequence", "joypad", 200,
     "10 A\n20 B\n30 Select\n40 Start\n50 Up\n60 Down\n70 Left\n80 Right\n"
     "90 A Start\n100 B Select Left Right\n110 -\n",
     0, "joypad: passed\n"},
    // NMI at the frame end and on the sprite-0 line, 260 lines of 100 cycles.
    {"NmiAtFrameEndAndSpriteZeroLine", "nmi_timing", 100, "", 0, "nmi: passed\n"},
};

void PrintTo(const ReportCase& row, std::ostream* out) { *out << row.name; }

class OurRomReport : public ::testing::TestWithParam<ReportCase> {};

TEST_P(OurRomReport, PassesItsChecks) {
    const ReportCase& row = GetParam();
    const Schedule schedule(row.schedule);
    const RunnerResult result =
        run_image(row.image, row.frames, *row.schedule ? schedule.path() : "", {"--blargg"});
    EXPECT_EQ(result.exit_status, row.status) << result.out << result.err;
    EXPECT_EQ(result.out, row.text);
}

INSTANTIATE_TEST_SUITE_P(Programs, OurRomReport, ::testing::ValuesIn(report_cases),
                         row_name<ReportCase>);

// ------------------------------------------------------------ pictures

struct PictureCase {
    const char* name;
    const char* image;
    int frames;
    bool demo_schedule;
    const char* hash;
};

// What each hash shows, looked at once before pinning:
// - ScrollSplit: rows of 0-9A-V; above line 101 scrolled by 29 (starting in
//   the blue "3"), from line 101 on by 132 (starting in the blue "G", red
//   table after "V"); the white sprite 0 just above the split.
// - SpritePriority: the corner tile flipped four ways, sprite 5 over 9, a
//   behind-background sprite seen only through the checkerboard's holes,
//   behind-sprite 2 drawn over front sprite 7, sixteen sprites on a line,
//   sprites cut by the last line and the right edge.
// - Sprites8x16: flag on a pole from table $0000 in four flips; rocket and
//   tree from table $1000 (tiles $11, $13), each also flipped vertically.
// - Demo*: the scenery scrolled by the frame count above the fixed title,
//   frame, stars and buttons. At frame 60 without input nothing is lit; at
//   frame 150 of the demo's schedule Left is lit and the saucer has flown
//   up, down and left; at frame 300 A and Right are lit, the saucer has
//   flown right and shows its beam.
const PictureCase picture_cases[] = {
    {"ScrollSplit", "scroll_split", 10, false, "de1686d8ac7b6647"},
    {"SpritePriority", "sprite_priority", 10, false, "f0ad27313d106248"},
    {"Sprites8x16", "sprites_8x16", 10, false, "7b227f175fe9ee88"},
    {"DemoWithoutInput", "tarnwick-demo", 60, false, "6bd9a327441cb5c2"},
    {"DemoScheduleFrame150", "tarnwick-demo", 150, true, "4a4116162e8f1d06"},
    {"DemoScheduleFrame300", "tarnwick-demo", 300, true, "5db691bd924830e0"},
};

void PrintTo(const PictureCase& row, std::ostream* out) { *out << row.name; }

class OurRomPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(OurRomPicture, ShowsThePinnedFrame) {
    const PictureCase& row = GetParam();
    const RunnerResult result =
        run_image(row.image, row.frames, row.demo_schedule ? demo_schedule : "", {"--frame-hash"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(row.hash) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Programs, OurRomPicture, ::testing::ValuesIn(picture_cases),
                         row_name<PictureCase>);

// ------------------------------------------------------ demo's buttons

struct ButtonCase {
    const char* name;     // as the schedule spells the button
    bool leaves_a_trace;  // the arrows move the saucer; the rest only light up
};

const ButtonCase button_cases[] = {
    {"A", false}, {"B", false},   {"Select", false}, {"Start", false},
    {"Up", true}, {"Down", true}, {"Left", true},    {"Right", true},
};

constexpr int pressed_from = 30, released_from = 36, looked_at = 40;

void PrintTo(const ButtonCase& row, std::ostream* out) { *out << row.name; }

class DemoButton : public ::testing::TestWithParam<ButtonCase> {
   protected:
    static const std::string& untouched() {
        static const std::string hash = frame_hash("tarnwick-demo", looked_at, "1 -\n");
        return hash;
    }
};

TEST_P(DemoButton, IsVisibleWhileHeld) {
    const std::string held = frame_hash(
        "tarnwick-demo", looked_at, std::to_string(pressed_from) + " " + GetParam().name + "\n");
    EXPECT_NE(held, untouched());
}

TEST_P(DemoButton, OnlyTheArrowsLeaveATraceAfterRelease) {
    const std::string released = frame_hash("tarnwick-demo", looked_at,
                                            std::to_string(pressed_from) + " " + GetParam().name +
                                                "\n" + std::to_string(released_from) + " -\n");
    if (GetParam().leaves_a_trace)
        EXPECT_NE(released, untouched());
    else
        EXPECT_EQ(released, untouched());
}

INSTANTIATE_TEST_SUITE_P(Buttons, DemoButton, ::testing::ValuesIn(button_cases),
                         row_name<ButtonCase>);

}  // namespace
}  // namespace tarnwick::test
