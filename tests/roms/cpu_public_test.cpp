// The public CPU tests, run through tarnwick-run: nestest's trace against
// its reference log, and blargg's instruction tests. Where our CPU differs
// from the console's by design, the difference is pinned here with its
// reason, so that any new divergence fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

// ---------------------------------------------------------------- nestest

struct TraceLine {
    std::string pc, a, x, y, p, sp;
};

// Both formats hold "PPPP" first and " A:aa X:xx Y:yy P:pp SP:ss" later on.
bool parse_trace_line(const std::string& line, TraceLine& out) {
    const std::size_t at = line.find(" A:");
    if (line.size() < 4 || at == std::string::npos || line.size() < at + 26) return false;
    out = {line.substr(0, 4),       line.substr(at + 3, 2),  line.substr(at + 8, 2),
           line.substr(at + 13, 2), line.substr(at + 18, 2), line.substr(at + 24, 2)};
    return true;
}

std::vector<TraceLine> read_trace(const std::string& path, std::size_t limit) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    std::string text;
    TraceLine line;
    while (lines.size() < limit && std::getline(in, text))
        if (parse_trace_line(text, line)) lines.push_back(line);
    return lines;
}

// The fields in which two aligned lines differ, e.g. "A X P^42" (P as the XOR of the two).
std::string differing_fields(const TraceLine& reference, const TraceLine& ours) {
    std::string fields;
    const auto add = [&fields](const std::string& name) {
        fields += (fields.empty() ? "" : " ") + name;
    };
    if (reference.pc != ours.pc) add("PC");
    if (reference.a != ours.a) add("A");
    if (reference.x != ours.x) add("X");
    if (reference.y != ours.y) add("Y");
    if (reference.p != ours.p) {
        char text[8];
        const unsigned long bits =
            std::stoul(reference.p, nullptr, 16) ^ std::stoul(ours.p, nullptr, 16);
        std::snprintf(text, sizeof text, "P^%02lX", bits);
        add(text);
    }
    if (reference.sp != ours.sp) add("SP");
    return fields;
}

// Where our path leaves the log's: before reference line `line`, the log
// has `reference_lines` lines that we replace with `our_lines` of our own.
struct Detour {
    int line, reference_lines, our_lines;
    const char* reason;
};

// A run of aligned reference lines, first to last, that differ in `fields`.
struct Difference {
    int first, last;
    std::string fields;
    const char* reason;
};

constexpr int REFERENCE_LINES = 5003;
// Our detours take 33 instructions more than the log's lines they replace.
constexpr int OUR_LINES = REFERENCE_LINES + 33;

const Detour detours[] = {
    {224, 1, 2, "decimal ADC kept V set: BVS at $C926 takes nestest's error branch"},
    {235, 2, 2, "decimal ADC kept Z clear: BNE at $C93E takes the error branch"},
    {1103, 4, 2, "LDA ($FF,X) read its high byte from $0100: BNE at $CFF6 takes the error branch"},
    {1132, 0, 2, "LDA ($FF,X) with X = $81 likewise: BEQ at $D036 falls into the error store"},
    {3068, 0, 3,
     "LDA ($FF),Y read its high byte from $0100: BEQ at $D95D falls into the error store"},
    {3349, 2, 30,
     "JMP ($02FF) takes its high byte from $0300 and runs ROM at $A900, not RAM at $0300"},
    {3353, 0, 1, "back from that detour, BEQ at $DBB0 falls into the error store"},
};

constexpr const char* PHP_PUSHES_B_AS_HELD =
    "PHP pushes B as held (clear here); the log's CPU always pushes it set";
constexpr const char* DECIMAL_ADC = "ADC with D set adds in decimal and keeps N, V and Z";
constexpr const char* NO_WRAP_X = "LDA ($FF,X) takes its pointer's high byte from $0100, not $0000";
constexpr const char* NO_WRAP_Y = "LDA ($FF),Y takes its pointer's high byte from $0100, not $0000";
constexpr const char* JMP_INDIRECT = "after the JMP ($02FF) detour through ROM";

const std::vector<Difference> expected_differences = {
    {73, 73, "A", PHP_PUSHES_B_AS_HELD},
    {85, 85, "A", PHP_PUSHES_B_AS_HELD},
    {97, 97, "A", PHP_PUSHES_B_AS_HELD},
    {104, 112, "P^10", "PLP loads B from the stack; the log's CPU keeps no B in P"},
    {219, 221, "P^42", DECIMAL_ADC},
    {222, 223, "P^40", DECIMAL_ADC},
    {225, 228, "X P^42", "nestest's error code in X, flags of the decimal ADC"},
    {229, 230, "X", "nestest's error code in X"},
    {231, 233, "A X P^40", "decimal sum $01 + $69 + C = $71 (binary $6B)"},
    {234, 234, "A X P^42", DECIMAL_ADC},
    {237, 240, "A X P^42", DECIMAL_ADC},
    {241, 241, "A X P^02", DECIMAL_ADC},
    {242, 386, "X", "nestest's error code stays in X until X is loaded again"},
    {1062, 1063, "A P^02", "the error byte at $00 reports the decimal ADC failure"},
    {1101, 1101, "A", NO_WRAP_X},
    {1102, 1102, "A P^83", NO_WRAP_X},
    {1107, 1107, "A X P^03", "the X = $81 case was skipped by the error branch"},
    {1108, 1108, "X P^01", "the X = $81 case was skipped: its compare's carry is missing"},
    {1109, 1121, "P^01", "the X = $81 case was skipped: its compare's carry is missing"},
    {1130, 1130, "A P^80", NO_WRAP_X},
    {1131, 1131, "A P^83", NO_WRAP_X},
    {1132, 1134, "A P^03", NO_WRAP_X},
    {1135, 1141, "P^01", "carry left by the failed compare"},
    {3059, 3060, "A P^02", "the error byte at $00 holds the ($FF,X) code $59"},
    {3066, 3066, "A P^02", NO_WRAP_Y},
    {3067, 3070, "A P^83", NO_WRAP_Y},
    {3071, 3071, "A P^01", NO_WRAP_Y},
    {3072, 3076, "P^01", "carry left by the failed compare"},
    {3251, 3252, "A P^82", "the error byte at $00 holds the ($FF),Y code $EC"},
    {3351, 3351, "A Y P^90", JMP_INDIRECT},
    {3352, 3355, "A Y P^93", JMP_INDIRECT},
    {3356, 3362, "Y P^11", JMP_INDIRECT},
    {3363, 3363, "P^11", JMP_INDIRECT},
    {3364, 5003, "P^10", "B, pulled during the JMP ($02FF) detour, stays set in P"},
};

std::vector<std::string> describe(const std::vector<Difference>& differences) {
    std::vector<std::string> lines;
    for (const Difference& d : differences)
        lines.push_back(std::to_string(d.first) + "-" + std::to_string(d.last) + " " + d.fields);
    return lines;
}

// Walks both traces in step, skipping the detours, and collects the runs of
// differing lines. `consumed` is how many of our lines the walk used.
std::vector<Difference> compare_traces(const std::vector<TraceLine>& reference,
                                       const std::vector<TraceLine>& ours, std::size_t& consumed) {
    std::vector<Difference> runs;
    std::size_t mine = 0, next_detour = 0;
    for (std::size_t line = 1; line <= reference.size();) {
        if (next_detour < std::size(detours) &&
            detours[next_detour].line == static_cast<int>(line)) {
            line += detours[next_detour].reference_lines;
            mine += detours[next_detour].our_lines;
            ++next_detour;
            continue;
        }
        if (mine >= ours.size()) break;
        const std::string fields = differing_fields(reference[line - 1], ours[mine]);
        if (!fields.empty()) {
            const int number = static_cast<int>(line);
            if (!runs.empty() && runs.back().fields == fields && runs.back().last == number - 1)
                runs.back().last = number;
            else
                runs.push_back({number, number, fields, ""});
        }
        ++line;
        ++mine;
    }
    consumed = mine;
    return runs;
}

TEST(CpuPublicRomTest, NestestTraceDiffersFromItsLogOnlyByDesign) {
    TARNWICK_SHARED_ROM_OR_SKIP(rom, "cpu/nestest.nes");
    TARNWICK_SHARED_ROM_OR_SKIP(log, "cpu/nestest.log");
    const std::string trace = (std::filesystem::temp_directory_path() /
                               ("tarnwick-nestest-" + std::to_string(getpid()) + ".trace"))
                                  .string();
    const RunnerResult run = run_runner({rom, "--start", "C000", "--trace", trace,
                                         "--max-instructions", std::to_string(OUR_LINES)});
    ASSERT_EQ(run.exit_status, 0) << run.err;

    const std::vector<TraceLine> reference = read_trace(log, REFERENCE_LINES);
    const std::vector<TraceLine> ours = read_trace(trace, OUR_LINES + 1);
    std::filesystem::remove(trace);
    ASSERT_EQ(reference.size(), static_cast<std::size_t>(REFERENCE_LINES));
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(OUR_LINES));

    std::size_t consumed = 0;
    const std::vector<Difference> differences = compare_traces(reference, ours, consumed);
    EXPECT_EQ(consumed, ours.size()) << "the detours no longer line the traces up";
    EXPECT_EQ(describe(differences), describe(expected_differences));
}

// ---------------------------------------------------------------- instr_test-v5

struct InstrTestRow {
    const char* rom;
    int status;           // the program's result code, which the runner exits with
    const char* message;  // a line of its text, or empty
    int listed;           // failing opcodes it lists
    const char* reason;
};

// PHP pushing B as held breaks the checksum of every instruction (each test
// reads the flags back through PHP), so every ROM reports all the opcodes it
// tests. Independently of PHP: ADC and SBC fail by decimal mode, (z,X) and
// (z),Y by the pointer without wrap, BRK by clearing D, and the undocumented
// opcodes, which are one-byte no operations here.
const InstrTestRow instr_rows[] = {
    {"01-basics", 3, "PHP should set bits 4 and 5 on stack", 0, "PHP pushes B as held"},
    {"02-implied", 1, "", 26, "PHP; undocumented NOPs"},
    {"03-immediate", 1, "", 23, "PHP; decimal ADC/SBC; undocumented"},
    {"04-zero_page", 1, "", 32, "PHP; decimal ADC/SBC; undocumented"},
    {"05-zp_xy", 1, "", 32, "PHP; decimal ADC/SBC; undocumented"},
    {"06-absolute", 1, "", 30, "PHP; decimal ADC/SBC; undocumented"},
    {"07-abs_xy", 1, "", 45, "PHP; decimal ADC/SBC; undocumented"},
    {"08-ind_x", 1, "", 16, "PHP; zero-page pointer without wrap; undocumented"},
    {"09-ind_y", 1, "", 15, "PHP; zero-page pointer without wrap; undocumented"},
    {"10-branches", 1, "", 8, "PHP"},
    {"11-stack", 1, "", 6, "PHP"},
    {"12-jmp_jsr", 1, "", 2, "PHP"},
    {"13-rts", 1, "", 1, "PHP"},
    {"14-rti", 1, "", 1, "PHP"},
    {"15-brk", 1, "", 1, "PHP; BRK clears D"},
    {"16-special", 3, "JMP ($6FF) should get high byte from $600", 0,
     "JMP indirect carries into the next page"},
};

class CpuInstrTest : public ::testing::TestWithParam<InstrTestRow> {};

int listed_opcodes(const std::string& text) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 3 && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            std::isxdigit(static_cast<unsigned char>(line[1])) && line[2] == ' ')
            ++count;
    return count;
}

TEST_P(CpuInstrTest, ReportsTheFailuresOurDesignExplains) {
    const InstrTestRow& row = GetParam();
    TARNWICK_SHARED_ROM_OR_SKIP(rom, std::string("cpu/instr_test-v5/") + row.rom + ".nes");
    const RunnerResult run = run_runner({rom, "--blargg", "--frames", "3000"});
    EXPECT_EQ(run.exit_status, row.status) << run.out << run.err;
    EXPECT_NE(run.out.find(std::string(row.rom) + "\n\nFailed"), std::string::npos) << run.out;
    if (*row.message != '\0') {
        EXPECT_NE(run.out.find(row.message), std::string::npos) << run.out;
    }
    EXPECT_EQ(listed_opcodes(run.out), row.listed) << run.out;
}

INSTANTIATE_TEST_SUITE_P(InstrTestV5, CpuInstrTest, ::testing::ValuesIn(instr_rows),
                         [](const auto& entry) {
                             std::string name = std::string("Rom") + entry.param.rom;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The reset tests: what they report here, and why.
struct ResetTestRow {
    const char* rom;
    int status;
    const char* message;
    const char* reason;
};

const ResetTestRow reset_rows[] = {
    {"registers", 2, "At power A,X,Y=0 P=$34 S=$FD",
     "CPU particulars: the reset leaves S at $FF and P at $22"},
    // It waits for the console's reset button, which the runner has not.
    {"ram_after_reset", 1, "Press reset AFTER this message\ndisappears",
     "no reset button: the program never reports a result"},
};

TEST(CpuResetTests, ReportWhatOurDesignExplains) {
    for (const ResetTestRow& row : reset_rows) {
        TARNWICK_SHARED_ROM_OR_SKIP(rom, std::string("cpu/") + row.rom + ".nes");
        const RunnerResult run = run_runner({rom, "--blargg", "--frames", "600"});
        EXPECT_EQ(run.exit_status, row.status) << row.rom << ": " << row.reason << "\n" << run.out;
        EXPECT_NE(run.out.find(row.message), std::string::npos) << row.rom << ": " << row.reason;
    }
}

// The sixteen tests in one program on an MMC1 board that keeps its first
// bank at $8000 and switches $C000. It stops at its first failing test,
// and 01-basics fails because PHP pushes B as held.
TEST(CpuInstrTestAllInOne, StopsInItsFirstTestOnPhp) {
    TARNWICK_SHARED_ROM_OR_SKIP(rom, "cpu/instr_test-v5/official_only.nes");
    const RunnerResult run = run_runner({rom, "--blargg", "--frames", "3000"});
    EXPECT_EQ(run.exit_status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("PHP should set bits 4 and 5 on stack\n\n01-basics\n\nFailed #3"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("While running test 1 of 16"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tarnwick::test
