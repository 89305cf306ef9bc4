// Every shortcut of the emulator must leave every result as the plain path
// leaves it. Each cartridge runs twice through the runner's hidden probe,
// once as usual and once with the shortcuts off, and the two runs must agree
// on every frame: the frame buffer, the CPU's state at every budget end and
// the picture on the screen. The plain run must also still show what was
// recorded in recorded_results.txt (frame hashes, instruction traces), so
// "unchanged" means unchanged from the recording, not only fast == slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

namespace fs = std::filesystem;

// Taken from the path the compiler was given for this source, not from where the executable lies,
// so the source tree must still be there when the tests run.
const fs::path here = fs::path(__FILE__).parent_path();
// Must stay below here: constants at namespace scope are initialised in the order they are
// written.
const fs::path project = here.parent_path().parent_path();

// The folder of one known ROM stands for the folder of all of them, which cartridges() then
// searches.
const fs::path our_images = fs::path(our_rom("tarnwick-demo")).parent_path();

// A file path for one runner run, removed afterwards.
class TempFile {
   public:
    // Only the path is made here, not the file. The process ID keeps test processes running side
    // by side apart; within one process the name itself must be unique.
    explicit TempFile(const std::string& name)
        : path_((fs::temp_directory_path() / ("tarnwick-" + std::to_string(getpid()) + "-" + name))
                    .string()) {}
    // Removing a file that was never written is no error, as happens for each probe run without a
    // schedule.
    ~TempFile() { fs::remove(path_); }
    // A copy would remove the same file a second time, perhaps while the other object still needs
    // it.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

   private:
    std::string path_;
};

#ifdef TARNWICK_SANITIZED
// Sanitized runs are many times slower: the first frames only.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

// ------------------------------------------------------------- recording

struct RecordedFrames {
    // The hash belongs to the frame buffer after exactly this many frames.
    int frames;
    std::string hash;
};

struct RecordedTrace {
    // A start of "-" means that no --start option is passed.
    std::string name, start;
    long instructions;
    // The checksum and the size both cover the whole trace file.
    std::uint32_t checksum;
    long size;
};

// A ROM may have several rows, one for each frame count at which it was recorded.
struct Recording {
    std::map<std::string, std::vector<RecordedFrames>> frames;  // by ROM name
    std::vector<RecordedTrace> traces;
};

const Recording& recording() {
    // Read once, on first use, and then shared by the functions that build the parameters and by
    // the tests. If the file cannot be opened the recording is empty, and each test that expects
    // an entry fails with the hint to record.
    static const Recording loaded = [] {
        Recording result;
        std::ifstream in(here / "recorded_results.txt");
        std::string line;
        while (std::getline(in, line)) {
            // Words are split at white space, so a recorded name must not contain any. Lines that
            // start with neither "frames" nor "trace" are ignored.
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "frames") {
                std::string name;
                RecordedFrames row;
                words >> name >> row.frames >> row.hash;
                result.frames[name].push_back(row);
            } else if (kind == "trace") {
                RecordedTrace row;
                words >> row.name >> row.start >> row.instructions >> row.checksum >> row.size;
                result.traces.push_back(row);
            }
        }
        return result;
    }();
    return loaded;
}

// ------------------------------------------------------------ cartridges

struct Cartridge {
    std::string name;      // test name
    std::string recorded;  // name in the recording; empty when not recorded
    std::string image;
    int frames;
    std::string schedule;  // --input lines; empty for none
    // The default lets rows without extra options be written with five values.
    std::vector<std::string> options = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Cartridge. Without it a failure would show the parameter as raw bytes.
void PrintTo(const Cartridge& row, std::ostream* out) { *out << row.name; }

// GoogleTest accepts only letters, digits and underscores in parameter names, so
// "demos/nes15-NTSC.nes" becomes "demos_nes15_NTSC_nes". Names that differ only in punctuation
// become equal, and GoogleTest refuses duplicates. The cast is needed because isalnum is undefined
// for negative values.
std::string test_name(const std::string& text) {
    std::string name;
    for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// As far as the recording goes for the ROM, bounded for sanitized builds.
int frames_for(const std::string& recorded, int fallback) {
    // The fallback is a minimum: with 1200, recordings at 60 and 600 frames still run 1200, while
    // one at 3000 extends the run to 3000.
    int frames = fallback;
    const auto found = recording().frames.find(recorded);
    if (found != recording().frames.end())
        for (const RecordedFrames& row : found->second) frames = std::max(frames, row.frames);
    return sanitized ? std::min(frames, 120) : frames;
}

std::vector<std::string> images_in(const fs::path& folder) {
    std::vector<std::string> names;
    // A missing collection gives an empty list, so its rows vanish instead of failing.
    if (folder.empty() || !fs::is_directory(folder)) return names;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        // Extensions are compared in lower case because the collection also has names such as
        // NEStress.NES.
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (entry.is_regular_file() && extension == ".nes")
            names.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    // The directory iterator promises no order; sorting keeps the order of the tests the same from
    // run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// Schedules that take some programs past their title screens.
struct ScheduledRun {
    const char* image;
    // Lines of a number and then button names, or "-" for none, written unchanged to the file that
    // --input names.
    const char* schedule;
};

const ScheduledRun scheduled_runs[] = {
    {"demos/test_buttons.nes",
     "10 A\n40 B\n70 Select\n100 Start\n130 Up\n160 Down\n190 Left\n220 Right\n250 A B Up\n280 "
     "-\n"},
    {"demos/nes15-NTSC.nes",
     "30 Start\n40 -\n90 Right\n100 -\n120 Down\n130 -\n150 Left\n160 A\n"
     "170 -\n200 Up\n210 -\n"},
    {"demos/Duelito.nes",
     "100 Start\n110 -\n200 A\n220 Right\n260 -\n300 Start\n310 Left B\n400 -\n"},
    {"mappers/BladeBuster.nes", "60 Start\n70 -\n120 A\n140 Left\n200 Right A\n300 -\n"},
};

// Other surfaces, where the presenter converts or copies in other ways; in
// 320 x 200 the picture also covers the counter's corner.
struct DisplayRun {
    const char* image;
    std::vector<std::string> options;
};

const DisplayRun display_runs[] = {
    {"demos/spritecans.nes", {"--surface", "8"}},
    {"demos/spritecans.nes", {"--surface", "16"}},
    {"demos/spritecans.nes", {"--surface", "24"}},
    {"demos/Duelito.nes", {"--fullscreen", "320x200x32"}},
    {"demos/SimpleParallaxDemo.nes", {"--fullscreen", "640x480x8"}},
    {"demos/NEStress.NES", {"--surface", "15"}},
};

// The shared ROMs come first, then some of them again with input or on other surfaces, then the
// project's own images, and last the demo with its schedule. Rows that leave recorded empty are
// compared only fast against slow.
std::vector<Cartridge> cartridges() {
    std::vector<Cartridge> rows;
    const std::string shared = shared_roms_folder();
    for (const std::string& name : images_in(shared))
        rows.push_back({test_name(name), name, (fs::path(shared) / name).string(),
                        frames_for(name, 1200), ""});
    for (const ScheduledRun& run : scheduled_runs) {
        // The path is empty when the ROM is not there, and the row is then left out.
        const std::string image = shared_rom(run.image);
        if (!image.empty())
            rows.push_back({test_name(run.image) + "_with_input", "", image, sanitized ? 120 : 1200,
                            run.schedule});
    }
    for (const DisplayRun& run : display_runs) {
        const std::string image = shared_rom(run.image);
        std::string name = test_name(run.image);
        // The options make the name unique, as in "demos_spritecans_nes___surface_8"; without them
        // the three spritecans rows would share one name.
        for (const std::string& option : run.options) name += "_" + test_name(option);
        if (!image.empty())
            rows.push_back({name, "", image, sanitized ? 120 : 600, "", run.options});
    }
    for (const std::string& name : images_in(our_images)) {
        // The prefix keeps these images apart from the public ROMs, as both are looked up in the
        // same map. It is not part of the path on disk.
        const std::string recorded = "ours/" + name;
        rows.push_back({test_name(recorded), recorded, (our_images / name).string(),
                        frames_for(recorded, 300), ""});
    }
    std::ifstream demo_schedule(project / "demo" / "demo-input.txt");
    std::stringstream lines;
    lines << demo_schedule.rdbuf();
    rows.push_back({"ours_tarnwick_demo_with_its_schedule", "", our_rom("tarnwick-demo"),
                    sanitized ? 120 : 600, lines.str()});
    return rows;
}

// ---------------------------------------------------------------- probing

struct ProbeRun {
    int exit_status = -1;
    std::vector<std::string> lines;  // one per frame
    std::string err;
};

ProbeRun probe(const Cartridge& row, bool fast) {
    std::vector<std::string> arguments = {row.image, "--frames", std::to_string(row.frames),
                                          "--probe"};
    if (!fast) arguments.push_back("--no-fast-paths");
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    // Fast and slow runs get different file names. The object is declared outside the if so that
    // the file still exists while the runner reads it.
    const TempFile schedule("exactness-" + row.name + (fast ? "-fast" : "-slow") + ".txt");
    if (!row.schedule.empty()) {
        // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
        // closed before the runner starts.
        std::ofstream(schedule.path()) << row.schedule;
        arguments.insert(arguments.end(), {"--input", schedule.path()});
    }
    const RunnerResult result = run_runner(arguments);
    ProbeRun run{result.exit_status, {}, result.err};
    std::istringstream out(result.out);
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    return run;
}

// The words of a probe line: frame, frame hash, budget digest, picture hash.
std::array<std::string, 4> fields(const std::string& line) {
    // Words missing from a short line stay empty and so show up as a difference.
    std::array<std::string, 4> words;
    std::istringstream in(line);
    for (std::string& word : words) in >> word;
    return words;
}

// Returns an empty string when the runs agree, so the caller can compare with "" and have the
// explanation printed on failure. The common frames are compared before the lengths, so the
// earliest differing frame is named even if one run also ended sooner.
std::string first_difference(const ProbeRun& fast, const ProbeRun& slow) {
    const std::size_t count = std::min(fast.lines.size(), slow.lines.size());
    // Must be in the order of the words that fields() returns.
    static const char* const names[] = {"frame", "frame buffer", "CPU state at budget ends",
                                        "picture"};
    for (std::size_t i = 0; i < count; ++i) {
        if (fast.lines[i] == slow.lines[i]) continue;
        const auto a = fields(fast.lines[i]), b = fields(slow.lines[i]);
        std::string what;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (a[k] != b[k]) what += std::string(what.empty() ? "" : ", ") + names[k];
        return "frame " + std::to_string(i + 1) + " differs in " + what +
               "\n  fast: " + fast.lines[i] + "\n  slow: " + slow.lines[i];
    }
    if (fast.lines.size() != slow.lines.size())
        return "the runs end after " + std::to_string(fast.lines.size()) + " and " +
               std::to_string(slow.lines.size()) + " frames";
    return {};
}

class Exactness : public ::testing::TestWithParam<Cartridge> {};

TEST_P(Exactness, ShortcutsChangeNoFrame) {
    const Cartridge& row = GetParam();
    const ProbeRun fast = probe(row, true);
    const ProbeRun slow = probe(row, false);
    EXPECT_EQ(fast.exit_status, slow.exit_status) << fast.err << slow.err;
    EXPECT_EQ(first_difference(fast, slow), "");
    // Two runs that both stop early would still agree with each other, so the length is checked
    // too. Checking the slow run is enough, since a difference in length was reported just above.
    EXPECT_EQ(slow.lines.size(), static_cast<std::size_t>(row.frames)) << slow.err;
    if (row.recorded.empty()) return;
    const auto found = recording().frames.find(row.recorded);
    ASSERT_NE(found, recording().frames.end())
        << row.recorded << " is not recorded; run tests/exactness/record-results";
    for (const RecordedFrames& recorded : found->second) {
        // Happens only in sanitized builds, which stop at 120 frames; otherwise frames_for runs at
        // least as far as the last recording.
        if (recorded.frames > row.frames) continue;
        const std::string shown =
            fields(slow.lines.at(static_cast<std::size_t>(recorded.frames - 1)))[1];
        EXPECT_EQ(shown, recorded.hash) << "after " << recorded.frames << " frames";
    }
}

struct CartridgeName {
    std::string operator()(const ::testing::TestParamInfo<Cartridge>& info) const {
        return info.param.name;
    }
};

INSTANTIATE_TEST_SUITE_P(Cartridges, Exactness, ::testing::ValuesIn(cartridges()), CartridgeName());

// ----------------------------------------------------------------- traces

// The checksum of POSIX cksum: CRC-32 (polynomial $04C11DB7, most significant
// bit first) over the bytes and then the length, complemented.
std::uint32_t posix_checksum(const std::string& bytes) {
    // Starts at zero, unlike the CRC-32 of zip files, which starts with all bits set.
    std::uint32_t crc = 0;
    const auto add = [&crc](std::uint8_t byte) {
        // The byte enters at the top, because the bits are shifted out from the most significant
        // end.
        crc ^= std::uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    };
    for (const char c : bytes) add(static_cast<std::uint8_t>(c));
    // The length goes in lowest byte first and without leading zeros: 300 adds 0x2C and then 0x01.
    // An empty input adds nothing, so its checksum is the complement of 0, which is 4294967295.
    for (std::size_t length = bytes.size(); length != 0; length >>= 8)
        add(static_cast<std::uint8_t>(length));
    return ~crc;
}

TEST(ExactnessChecksum, IsPosixCksum) {
    // What cksum prints for these inputs.
    EXPECT_EQ(posix_checksum(""), 4294967295u);
    EXPECT_EQ(posix_checksum("123456789"), 930766865u);
}

void PrintTo(const RecordedTrace& row, std::ostream* out) { *out << row.name; }

class RecordedTraces : public ::testing::TestWithParam<RecordedTrace> {};

TEST_P(RecordedTraces, AreUnchanged) {
    const RecordedTrace& row = GetParam();
    // Declares image, or skips the test when the ROM is not there.
    TARNWICK_SHARED_ROM_OR_SKIP(image, row.name);
    const TempFile trace("exactness-" + test_name(row.name) + ".trace");
    std::vector<std::string> arguments = {
        image,      "--trace", trace.path(), "--max-instructions", std::to_string(row.instructions),
        "--frames", "100000"};
    if (row.start != "-") arguments.insert(arguments.end(), {"--start", row.start});
    const RunnerResult result = run_runner(arguments);
    // Binary mode, so that the size and the checksum cover the bytes exactly as written. A trace
    // that was never written reads as empty and fails the size check.
    std::ifstream in(trace.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(static_cast<long>(bytes.str().size()), row.size) << result.err;
    EXPECT_EQ(posix_checksum(bytes.str()), row.checksum);
}

std::vector<RecordedTrace> recorded_traces() {
    std::vector<RecordedTrace> rows = recording().traces;
    // The size check matters: resize(1) on an empty list would add a blank row and so a test
    // without a ROM.
    if (sanitized && rows.size() > 1) rows.resize(1);
    return rows;
}

struct TraceName {
    std::string operator()(const ::testing::TestParamInfo<RecordedTrace>& info) const {
        return test_name(info.param.name);
    }
};

INSTANTIATE_TEST_SUITE_P(Recording, RecordedTraces, ::testing::ValuesIn(recorded_traces()),
                         TraceName());

// Every public ROM is recorded, so that a new one cannot slip past the check.
TEST(ExactnessRecording, CoversEveryPublicRom) {
    const std::string shared = shared_roms_folder();
    // Without this the loop would have no names to check, and the test would pass without having
    // looked at anything.
    if (shared.empty()) GTEST_SKIP() << "public ROM collection not found";
    for (const std::string& name : images_in(shared))
        EXPECT_TRUE(recording().frames.count(name) != 0)
            << name << " is not recorded; run tests/exactness/record-results";
}

}  // namespace
}  // namespace tarnwick::test
