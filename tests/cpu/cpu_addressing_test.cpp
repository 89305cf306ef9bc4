// Addressing modes: effective addresses, their wraps, and which accesses
// reach the bus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/cpu/cpu.h"
#include "tests/cpu/cpu_fixture.h"

namespace tarnwick::test {
namespace {

// ---------------------------------------------------------------- effective addresses

using CpuAddressingTest = CpuCaseTest;

// Each row is a test of its own, named after its first field, so one wrong address doesn't hide
// the others.
TEST_P(CpuAddressingTest, ReachesTheExpectedByte) { run_case(GetParam()); }

// Many rows put a second value where a wrong calculation would look. For LDA $F0,X with X = 0x20
// the sum is 0x110: wrapped it reads 0x42 at $0010, unwrapped it would read 0x99 at $0110. LDA
// $60F0,X must carry to $6110, and $6010 holds the value seen without the carry. Sums past $FFFF
// start again at zero, so $FFF0 + 0x20 is $0010. $1810 mirrors $0010 because RAM repeats every
// 0x800 bytes.
INSTANTIATE_TEST_SUITE_P(
    Modes, CpuAddressingTest,
    ::testing::Values(
        // A pointer at $FF takes its high byte from $0100, not from $0000.
        OpCase{"IndexedIndirectPointerAtFF",
               {0xA1, 0xFF},  // LDA ($FF,X)
               {},
               {{0x00FF, 0x34}, {0x0100, 0x02}, {0x0000, 0x05}, {0x0234, 0x5A}, {0x0534, 0x11}},
               {.a = 0x5A}},
        OpCase{"IndexedIndirectIndexWrapsInZeroPage",
               {0xA1, 0xF0},  // LDA ($F0,X)
               {.x = 0x10},
               {{0x0000, 0x34}, {0x0001, 0x02}, {0x0100, 0x05}, {0x0234, 0x5A}},
               {.a = 0x5A}},
        OpCase{"IndirectIndexedPointerAtFF",
               {0xB1, 0xFF},  // LDA ($FF),Y
               {.y = 0x01},
               {{0x00FF, 0x33}, {0x0100, 0x02}, {0x0000, 0x05}, {0x0234, 0x5A}, {0x0534, 0x11}},
               {.a = 0x5A}},
        OpCase{"IndirectIndexedWrapsAtFFFF",
               {0xB1, 0x10},  // LDA ($10),Y with pointer $FFF0
               {.y = 0xFF},
               {{0x0010, 0xF0}, {0x0011, 0xFF}, {0x00EF, 0x77}},
               {.a = 0x77}},
        OpCase{"ZeroPageXWrapsInZeroPage",
               {0xB5, 0xF0},  // LDA $F0,X
               {.x = 0x20},
               {{0x0010, 0x42}, {0x0110, 0x99}},
               {.a = 0x42}},
        OpCase{"ZeroPageYWrapsInZeroPage",
               {0xB6, 0xF0},  // LDX $F0,Y
               {.y = 0x20},
               {{0x0010, 0x42}, {0x0110, 0x99}},
               {.x = 0x42}},
        OpCase{"AbsoluteXCarriesIntoTheHighByte",
               {0xBD, 0xF0, 0x60},  // LDA $60F0,X
               {.x = 0x20},
               {{0x6110, 0x42}, {0x6010, 0x99}},
               {.a = 0x42}},
        OpCase{"AbsoluteXWrapsAtFFFF",
               {0xBD, 0xF0, 0xFF},  // LDA $FFF0,X
               {.x = 0x20},
               {{0x0010, 0x42}},
               {.a = 0x42}},
        OpCase{"AbsoluteYWrapsAtFFFF",
               {0xB9, 0xFF, 0xFF},  // LDA $FFFF,Y
               {.y = 0x01},
               {{0x0000, 0x42}},
               {.a = 0x42}},
        OpCase{"AbsoluteReachesTheRamMirrors",
               {0xAD, 0x10, 0x18},  // LDA $1810
               {},
               {{0x0010, 0x42}},
               {.a = 0x42}},
        OpCase{"StoreZeroPageXWrapsInZeroPage",
               {0x95, 0xF0},  // STA $F0,X
               {.a = 0xAB, .x = 0x20},
               {},
               {},
               {{0x0010, 0xAB}, {0x0110, 0x00}}},
        OpCase{"StoreZeroPageYWrapsInZeroPage",
               {0x96, 0xF0},  // STX $F0,Y
               {.x = 0xAB, .y = 0x20},
               {},
               {},
               {{0x0010, 0xAB}, {0x0110, 0x00}}},
        OpCase{"StoreIndirectIndexedPointerAtFF",
               {0x91, 0xFF},  // STA ($FF),Y
               {.a = 0xAB, .y = 0x01},
               {{0x00FF, 0x33}, {0x0100, 0x02}},
               {},
               {{0x0234, 0xAB}}},
        OpCase{"StoreAbsoluteXWrapsAtFFFF",
               {0x9D, 0xFF, 0xFF},  // STA $FFFF,X
               {.a = 0xAB, .x = 0x01},
               {},
               {},
               {{0x0000, 0xAB}}},
        // The high byte comes from pointer + 1 with a full carry into the next page.
        OpCase{"JmpIndirectCarriesIntoTheNextPage",
               {0x6C, 0xFF, 0x60},  // JMP ($60FF)
               {},
               {{0x60FF, 0x34}, {0x6100, 0x12}},
               {},
               {},
               -1,
               0x1234},
        OpCase{"JmpIndirectAtFFFFWrapsToZero",
               {0x6C, 0xFF, 0xFF},  // JMP ($FFFF): $FFFF holds the IRQ vector's high byte
               {},
               {{0x0000, 0x12}},
               {},
               {},
               -1,
               0x1200 | (IRQ_HANDLER >> 8)},
        OpCase{"JmpAbsolute", {0x4C, 0x34, 0x12}, {}, {}, {}, {}, 3, 0x1234}),
    case_name);

// ---------------------------------------------------------------- bus traffic

// Reads are counted on the joypad port, whose every read moves joypad_shift;
// writes are those the cartridge's handlers see.
struct TrafficCase {
    // Becomes part of the test's name, so it must be unique within its list and hold only letters
    // and digits.
    const char* name;
    // A single instruction with its operand bytes, low byte of an address first.
    std::vector<std::uint8_t> program;
    Registers before;
    // Bytes placed before the program runs. The rows use this for zero-page pointers.
    std::vector<Poke> memory;
    int port_reads;
    // The complete list in order, so an extra write fails the row as surely as a lost one. Entries
    // for $2000 and $4016 carry -1 in place of the stored value, while those for ROM addresses
    // carry the byte written.
    std::vector<ObservedWrite> writes;
};

// Takes the plain CPU fixture with rows of its own type, because the result checked is the traffic
// and not the registers or memory.
class CpuBusTrafficTest : public CpuTest, public ::testing::WithParamInterface<TrafficCase> {};

TEST_P(CpuBusTrafficTest, MakesExactlyTheseAccesses) {
    const TrafficCase& c = GetParam();
    // Zero-page pokes leave no entry in writes(): the row that stores through ($10),Y pokes two
    // bytes and still expects just the write to $8001.
    for (const Poke& poke : c.memory) bus_write(poke.address, poke.value);
    load_program(c.program);
    cpu.a = static_cast<std::uint8_t>(c.before.a);
    cpu.x = static_cast<std::uint8_t>(c.before.x);
    cpu.y = static_cast<std::uint8_t>(c.before.y);
    // Bit 0 is the carry that the rotates take in. With 0x21, ROL turns 0x02 into 0x05 and ROR
    // turns it into 0x81; with the carry clear the results are 0x04 and 0x01.
    cpu.p = static_cast<std::uint8_t>(c.before.p);
    // One step covers the row's whole program, so the counts below belong to that instruction
    // alone.
    step(1);
    // The shift position is compared directly with the number of reads, which relies on it
    // standing at 0 before the step. A read-modify-write on the port counts one read and also one
    // write.
    EXPECT_EQ(joypad_shift, c.port_reads);
    EXPECT_EQ(writes(), c.writes);
}

// A pointer to the joypad port, $4016, at $10 (for $4010 + 6 with an index of 6).
const std::vector<Poke> port_pointer = {{0x0010, 0x16}, {0x0011, 0x40}};
const std::vector<Poke> port_base_pointer = {{0x0010, 0x10}, {0x0011, 0x40}};

// Every row here reads the port once and writes nothing. The twelve absolute forms differ only in
// opcode, so they come from a small table, and the other modes are added by hand because each
// needs its own index or pointer.
std::vector<TrafficCase> reads() {
    std::vector<TrafficCase> rows;
    const struct {
        const char* name;
        std::uint8_t opcode;
    } absolute_reads[] = {{"LdaAbsolute", 0xAD}, {"LdxAbsolute", 0xAE}, {"LdyAbsolute", 0xAC},
                          {"OraAbsolute", 0x0D}, {"AndAbsolute", 0x2D}, {"EorAbsolute", 0x4D},
                          {"AdcAbsolute", 0x6D}, {"SbcAbsolute", 0xED}, {"CmpAbsolute", 0xCD},
                          {"CpxAbsolute", 0xEC}, {"CpyAbsolute", 0xCC}, {"BitAbsolute", 0x2C}};
    // The operand bytes 0x16, 0x40 are $4016. The names point at string literals, which outlive
    // the local table, so the returned rows may keep the pointers.
    for (const auto& read : absolute_reads)
        rows.push_back({read.name, {read.opcode, 0x16, 0x40}, {}, {}, 1, {}});
    // $4010 + 6 is $4016, within the same page. A stray second read of the port would make the
    // count 2.
    rows.push_back({"LdaAbsoluteX", {0xBD, 0x10, 0x40}, {.x = 6}, {}, 1, {}});
    rows.push_back({"LdaAbsoluteY", {0xB9, 0x10, 0x40}, {.y = 6}, {}, 1, {}});
    // X stays at its default here, so the pointer is taken from $10 itself and leads straight to
    // $4016.
    rows.push_back({"LdaIndexedIndirect", {0xA1, 0x10}, {}, port_pointer, 1, {}});
    // The pointer holds $4010 and Y adds the 6 after it has been fetched.
    rows.push_back({"LdaIndirectIndexed", {0xB1, 0x10}, {.y = 6}, port_base_pointer, 1, {}});
    // The low byte of the target comes from $4016 and the high byte from $4017. The expected count
    // of 1 is the fetch at $4016.
    rows.push_back({"JmpIndirectReadsEachPointerByteOnce", {0x6C, 0x16, 0x40}, {}, {}, 1, {}});
    return rows;
}

// ROM $8800 holds $02, its 1 KB bank number; a read-modify-write there shows
// one write of the new value and none of the old.
const std::vector<TrafficCase> writes_and_modifies = {
    {"StaZeroPageStaysOffTheBus", {0x85, 0x10}, {.a = 0xAB}, {}, 0, {}},
    {"StaAbsolute2000WritesOnce", {0x8D, 0x00, 0x20}, {.a = 0xAB}, {}, 0, {{0x2000, -1}}},
    {"StaAbsoluteXToRom", {0x9D, 0x00, 0x80}, {.a = 0xAB, .x = 5}, {}, 0, {{0x8005, 0xAB}}},
    {"StaIndirectIndexedToRom",
     {0x91, 0x10},
     {.a = 0xAB, .y = 1},
     {{0x10, 0x00}, {0x11, 0x80}},
     0,
     {{0x8001, 0xAB}}},
    {"StxAbsoluteToRom", {0x8E, 0x00, 0x90}, {.x = 0xAB}, {}, 0, {{0x9000, 0xAB}}},
    {"StyAbsoluteToRom", {0x8C, 0x00, 0x90}, {.y = 0xAB}, {}, 0, {{0x9000, 0xAB}}},
    {"AslAbsoluteOnThePort", {0x0E, 0x16, 0x40}, {}, {}, 1, {{0x4016, -1}}},
    {"IncAbsoluteXOnThePort", {0xFE, 0x10, 0x40}, {.x = 6}, {}, 1, {{0x4016, -1}}},
    {"AslAbsoluteOnRom", {0x0E, 0x00, 0x88}, {}, {}, 0, {{0x8800, 0x04}}},
    {"AslAbsoluteXOnRom", {0x1E, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x04}}},
    {"LsrAbsoluteOnRom", {0x4E, 0x00, 0x88}, {}, {}, 0, {{0x8800, 0x01}}},
    {"LsrAbsoluteXOnRom", {0x5E, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x01}}},
    {"RolAbsoluteOnRom", {0x2E, 0x00, 0x88}, {.p = 0x21}, {}, 0, {{0x8800, 0x05}}},
    {"RolAbsoluteXOnRom", {0x3E, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x04}}},
    {"RorAbsoluteOnRom", {0x6E, 0x00, 0x88}, {.p = 0x21}, {}, 0, {{0x8800, 0x81}}},
    {"RorAbsoluteXOnRom", {0x7E, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x01}}},
    {"IncAbsoluteOnRom", {0xEE, 0x00, 0x88}, {}, {}, 0, {{0x8800, 0x03}}},
    {"IncAbsoluteXOnRom", {0xFE, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x03}}},
    {"DecAbsoluteOnRom", {0xCE, 0x00, 0x88}, {}, {}, 0, {{0x8800, 0x01}}},
    {"DecAbsoluteXOnRom", {0xDE, 0xFF, 0x87}, {.x = 1}, {}, 0, {{0x8800, 0x01}}},
};

// The lambda turns each row's name into the test name, so a failure shows up as, say, LdaAbsoluteX
// and not as an index.
INSTANTIATE_TEST_SUITE_P(Reads, CpuBusTrafficTest, ::testing::ValuesIn(reads()),
                         [](const auto& row) { return std::string(row.param.name); });
// The same test body runs over the second list. The prefixes Reads and Writes keep the two sets of
// names apart.
INSTANTIATE_TEST_SUITE_P(Writes, CpuBusTrafficTest, ::testing::ValuesIn(writes_and_modifies),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tarnwick::test
