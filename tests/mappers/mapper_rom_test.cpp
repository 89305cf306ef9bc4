// Mappers end to end through the runner: our bank probes, the stress program
// on every board, and the public programs on other boards.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ines_image.h"
#include "tests/support/roms.h"

namespace tarnwick::test {
namespace {

const std::string MAPPER_ERROR =
    "Mapper Error: That Mapper is not yet supported. =(  Tarnwick will attempt to run the game anyway. \n";

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- bank probes -----------------------------------------------------------

struct ProbeCase {
    const char* rom;   // tests/roms/mappers/NAME.s
    const char* name;  // the probe's name in its report
};

const ProbeCase PROBES[] = {
    {"probe_mapper0", "nrom probe"},          {"probe_mapper1", "mmc1 probe"},
    {"probe_mapper2", "uxrom probe"},         {"probe_mapper3", "cnrom probe"},
    {"probe_mapper4", "mmc3 probe"},          {"probe_mapper5", "mmc5 probe"},
    {"probe_mapper6", "ffe f4 probe"},        {"probe_mapper7", "axrom probe"},
    {"probe_mapper8", "ffe f3 probe"},        {"probe_mapper9", "mmc2 probe"},
    {"probe_mapper10", "mmc4 probe"},         {"probe_mapper11", "color dreams probe"},
    {"probe_mapper13", "mapper 13 probe"},    {"probe_mapper15", "100-in-1 probe"},
    {"probe_mapper16", "bandai probe"},       {"probe_mapper17", "ffe f8 probe"},
    {"probe_mapper19", "namco 106 probe"},    {"probe_mapper22", "vrc2a probe"},
    {"probe_mapper23", "vrc2b probe"},        {"probe_mapper24", "vrc6 probe"},
    {"probe_mapper32", "irem g-101 probe"},   {"probe_mapper65", "irem h3001 probe"},
    {"probe_mapper66", "gxrom probe"},        {"probe_mapper69", "fme-7 probe"},
    {"probe_mapper78", "mapper 78 probe"},    {"probe_mapper79", "nina-03 probe"},
    {"probe_mapper85", "vrc7 probe"},         {"probe_mapper99", "mapper 99 probe"},
};

class MapperProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(MapperProbe, EveryCheckPasses) {
    const ProbeCase& probe = GetParam();
    const RunnerResult result = run_runner({our_rom(probe.rom), "--blargg", "--frames", "30"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_EQ(result.out, std::string(probe.name) + ": all checks passed\n");
    EXPECT_EQ(result.err, "");
}

std::string probe_test_name(const ::testing::TestParamInfo<ProbeCase>& probe) { return probe.param.rom; }

INSTANTIATE_TEST_SUITE_P(Boards, MapperProbe, ::testing::ValuesIn(PROBES), probe_test_name);

// --- stress program ----------------------------------------------------------

// Every accepted number and two unsupported ones.
constexpr int STRESS_NUMBERS[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 15, 16,
                                  17, 19, 22, 23, 24, 32, 65, 66, 69, 78, 79, 85, 99, 64, 200};

bool accepted(int number) { return number != 64 && number != 200; }

// A board of `prg_units` whose every 8 KB bank is the stress program's bank,
// with `chr_units` of CHR ROM; the battery bit gives it cartridge RAM for the report.
std::vector<std::uint8_t> stress_image(const std::vector<std::uint8_t>& bank, int number, int prg_units,
                                       int chr_units) {
    std::vector<std::uint8_t> image = {'N', 'E', 'S', 0x1A,
                                       static_cast<std::uint8_t>(prg_units),
                                       static_cast<std::uint8_t>(chr_units),
                                       static_cast<std::uint8_t>(((number & 0x0F) << 4) | 0x02),
                                       static_cast<std::uint8_t>(number & 0xF0),
                                       0, 0, 0, 0, 0, 0, 0, 0};
    for (int copy = 0; copy < prg_units * 2; ++copy) image.insert(image.end(), bank.begin(), bank.end());
    for (int kilobyte = 0; kilobyte < chr_units * 8; ++kilobyte)
        image.insert(image.end(), 1024, static_cast<std::uint8_t>(kilobyte));
    return image;
}

struct StressBoard {
    int number;
    int prg_units;
    int chr_units;
};

std::vector<StressBoard> stress_boards() {
    std::vector<StressBoard> boards;
    for (int number : STRESS_NUMBERS)
        for (int prg_units : {1, 2})
            for (int chr_units : {0, 1}) boards.push_back({number, prg_units, chr_units});
    return boards;
}

class MapperStress : public ::testing::TestWithParam<StressBoard> {};

TEST_P(MapperStress, RandomWritesAndReadsRunToTheEnd) {
    const StressBoard& board = GetParam();
    const std::vector<std::uint8_t> program = read_file(our_rom("mapper_stress"));
    // The program's bank is the second 8 KB of its image.
    ASSERT_EQ(program.size(), 16u + 16384u);
    const std::vector<std::uint8_t> bank(program.begin() + 16 + 8192, program.end());
    const std::string path = write_temp_file(
        stress_image(bank, board.number, board.prg_units, board.chr_units), "stress.nes");
    // With the trace on, so that its formatting is exercised as well.
    const RunnerResult result = run_runner({path, "--blargg", "--frames", "600", "--mapper-trace"});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    const std::string done = "stress: done\n";
    ASSERT_GE(result.out.size(), done.size());
    EXPECT_EQ(result.out.substr(result.out.size() - done.size()), done);
    EXPECT_EQ(result.err, accepted(board.number) ? "" : MAPPER_ERROR);
}

std::string stress_test_name(const ::testing::TestParamInfo<StressBoard>& stress) {
    const StressBoard& board = stress.param;
    return "mapper" + std::to_string(board.number) + "_prg" + std::to_string(board.prg_units) + "_chr" +
           std::to_string(board.chr_units);
}

INSTANTIATE_TEST_SUITE_P(Boards, MapperStress, ::testing::ValuesIn(stress_boards()), stress_test_name);

// --- public programs ---------------------------------------------------------

struct PublicCase {
    const char* file;      // in the collection's mappers/ folder
    int mapper;
    bool supported;
    bool draws;            // false: the row says why not
    const char* why;       // why the console shows something else; empty: only the palette
};

constexpr const char* COARSE = "coarse parts: mid-frame writes land per drawn batch";
constexpr const char* NO_INTERRUPTS = "coarse parts: no mapper interrupts, so no split picture";

// What this emulator shows after 120 frames. Raster effects that need a
// mapper interrupt or mid-line timing are drawn coarsely, as designed.
const PublicCase PUBLIC_ROMS[] = {
    {"scroll.nes", 1, true, true, COARSE},
    {"midscanline.nes", 1, true, true, COARSE},
    {"240pee.nes", 2, true, true, ""},
    {"TANESPOT.NES", 3, true, true, "coarse parts: colour 0 while the background is off"},
    {"quantum_disco_brothers_by_wAMMA.nes", 3, true, true, ""},
    {"high-hopes.nes", 4, true, true, NO_INTERRUPTS},
    {"BladeBuster.nes", 4, true, true, ""},
    {"mmc5exram.nes", 5, true, true, "coarse parts: no colour bars, the palette is read per batch"},
    {"firefly.nes", 5, true, true, NO_INTERRUPTS},
    // Runs, its NMI handler called every frame, but the picture comes out all
    // black. With one PRG unit every AxROM bank is the same 32 KB, so the
    // mapper is not what hides it.
    {"oam3.nes", 7, true, false, "not explained: all black"},
    {"test001.nes", 11, true, true, COARSE},
    {"0-127.nes", 22, true, true, ""},
    {"Streemerz_bundle.nes", 28, false, true, "mapper 28 is not supported"},
    // Its banks never switch without a mapper, so the program never finds its picture.
    {"240pee-bnrom.nes", 34, false, false, "mapper 34 is not supported"},
};

// The frame hashes of pictures of one colour (the runner's 64-bit FNV-1a over
// rows 8-230, columns 8-263): a program that draws shows none of them.
std::set<std::string> one_colour_hashes() {
    std::set<std::string> hashes;
    for (int colour = 0; colour < 256; ++colour) {
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (int pixel = 0; pixel < 223 * 256; ++pixel) {
            hash ^= static_cast<std::uint64_t>(colour);
            hash *= 0x100000001b3ULL;
        }
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        hashes.insert(text);
    }
    return hashes;
}

class PublicMapperRom : public ::testing::TestWithParam<PublicCase> {};

TEST_P(PublicMapperRom, RunsAndDraws) {
    const PublicCase& c = GetParam();
    TARNWICK_SHARED_ROM_OR_SKIP(rom, std::string("mappers/") + c.file);
    const RunnerResult result = run_runner({rom, "--frames", "120", "--frame-hash"});
    EXPECT_EQ(result.exit_status, 0) << c.why;
    EXPECT_EQ(result.err, c.supported ? "" : MAPPER_ERROR) << c.why;
    ASSERT_EQ(result.out.size(), 17u) << result.out;
    if (c.draws) {
        EXPECT_EQ(one_colour_hashes().count(result.out.substr(0, 16)), 0u)
            << "a picture of one colour; " << c.why;
    }
}

std::string public_test_name(const ::testing::TestParamInfo<PublicCase>& row) {
    std::string name = "mapper" + std::to_string(row.param.mapper) + "_" + row.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Collection, PublicMapperRom, ::testing::ValuesIn(PUBLIC_ROMS), public_test_name);

}  // namespace
}  // namespace tarnwick::test
