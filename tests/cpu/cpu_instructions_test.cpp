// What each instruction does to registers, flags, the stack and memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/cpu/cpu.h"
#include "tests/cpu/cpu_fixture.h"

namespace tarnwick::test {
namespace {

// ---------------------------------------------------------------- loads, logic, compares

using CpuLogicTest = CpuCaseTest;
// The suite name is an alias of the shared fixture, so GoogleTest ties this body to the rows
// instantiated under that same name and not to those of the other tables.
TEST_P(CpuLogicTest, SetsResultAndFlags) { run_case(GetParam()); }

// Rows start from p = 0x20 unless they say otherwise, and a register left out of the expectation
// must stay unchanged. CMP of 0x40 with 0x41 gives 0xFF, so N is set and C cleared: 0x21 becomes
// 0xA0. For BIT, operand 0xC0 copies bits 7 and 6 into N and V, and 0xC0 & 0x01 is zero, which
// sets Z: 0x20 becomes 0xE2.
INSTANTIATE_TEST_SUITE_P(
    Instructions, CpuLogicTest,
    ::testing::Values(
        OpCase{"LdaNegative", {0xA9, 0x80}, {}, {}, {.a = 0x80, .p = 0xA0}, {}, 2},
        OpCase{"LdaZero", {0xA9, 0x00}, {.a = 0x10, .p = 0xA0}, {}, {.a = 0x00, .p = 0x22}},
        OpCase{"LdxZeroPage", {0xA6, 0x10}, {}, {{0x10, 0x7F}}, {.x = 0x7F}, {}, 3},
        OpCase{
            "LdyAbsoluteX", {0xBC, 0x00, 0x61}, {.x = 2}, {{0x6102, 0xFF}}, {.y = 0xFF, .p = 0xA0}},
        OpCase{"OraImmediate", {0x09, 0xF0}, {.a = 0x0F}, {}, {.a = 0xFF, .p = 0xA0}},
        OpCase{"AndImmediateToZero", {0x29, 0xF0}, {.a = 0x0F}, {}, {.a = 0x00, .p = 0x22}},
        OpCase{"EorImmediate", {0x49, 0x0F}, {.a = 0xFF}, {}, {.a = 0xF0, .p = 0xA0}},
        OpCase{"CmpEqualSetsZAndC", {0xC9, 0x40}, {.a = 0x40}, {}, {.p = 0x23}},
        OpCase{"CmpLessClearsC", {0xC9, 0x41}, {.a = 0x40, .p = 0x21}, {}, {.p = 0xA0}},
        OpCase{"CmpGreaterSetsC", {0xC9, 0x3F}, {.a = 0x40}, {}, {.p = 0x21}},
        OpCase{"CmpIsUnsigned", {0xC9, 0x01}, {.a = 0x80}, {}, {.p = 0x21}},
        OpCase{"CpxZeroPage", {0xE4, 0x10}, {.x = 0x05}, {{0x10, 0x05}}, {.p = 0x23}},
        OpCase{"CpyImmediate", {0xC0, 0x10}, {.y = 0x05}, {}, {.p = 0xA0}},
        OpCase{
            "BitTakesNAndVFromTheOperand", {0x24, 0x10}, {.a = 0x01}, {{0x10, 0xC0}}, {.p = 0xE2}},
        OpCase{"BitTakesZFromTheAnd",
               {0x2C, 0x10, 0x00},
               {.a = 0x01, .p = 0xE3},
               {{0x10, 0x41}},
               {.p = 0x61}},
        OpCase{"TaxSetsN", {0xAA}, {.a = 0x80}, {}, {.x = 0x80, .p = 0xA0}},
        OpCase{"TaySetsZ", {0xA8}, {.y = 0x05}, {}, {.y = 0x00, .p = 0x22}},
        OpCase{"Txa", {0x8A}, {.x = 0x33}, {}, {.a = 0x33}},
        OpCase{"Tya", {0x98}, {.y = 0x90}, {}, {.a = 0x90, .p = 0xA0}},
        OpCase{"TsxSetsFlags", {0xBA}, {.s = 0x00}, {}, {.x = 0x00, .p = 0x22}},
        OpCase{"TxsSetsNoFlags", {0x9A}, {.x = 0x80}, {}, {.s = 0x80}},
        OpCase{"InxWraps", {0xE8}, {.x = 0xFF}, {}, {.x = 0x00, .p = 0x22}},
        OpCase{"InyNegative", {0xC8}, {.y = 0x7F}, {}, {.y = 0x80, .p = 0xA0}},
        OpCase{"DexToZero", {0xCA}, {.x = 0x01}, {}, {.x = 0x00, .p = 0x22}},
        OpCase{"DeyWraps", {0x88}, {.y = 0x00}, {}, {.y = 0xFF, .p = 0xA0}},
        OpCase{"Clc", {0x18}, {.p = 0xFF}, {}, {.p = 0xFE}},
        OpCase{"Sec", {0x38}, {}, {}, {.p = 0x21}},
        OpCase{"Cli", {0x58}, {.p = 0x24}, {}, {.p = 0x20}},
        OpCase{"Sei", {0x78}, {}, {}, {.p = 0x24}},
        OpCase{"Clv", {0xB8}, {.p = 0x60}, {}, {.p = 0x20}},
        OpCase{"Cld", {0xD8}, {.p = 0x28}, {}, {.p = 0x20}},
        OpCase{"Sed", {0xF8}, {}, {}, {.p = 0x28}},
        OpCase{"Nop", {0xEA}, {.a = 1, .x = 2, .y = 3, .p = 0xE7}, {}, {}, {}, 2}),
    case_name);

// ---------------------------------------------------------------- arithmetic

using CpuArithmeticTest = CpuCaseTest;
// Serves both the Binary and the Decimal rows; the instantiation prefix keeps their names apart,
// so AdcWithCarryIn can appear in each. In decimal mode bytes hold two digits: 58 + 46 + carry is
// 105, leaving 0x05 with C set, and 46 - 12 with C clear takes one more away and leaves 0x33.
TEST_P(CpuArithmeticTest, AddsAndSubtracts) { run_case(GetParam()); }

// C set means no borrow for SBC, so SbcBorrowIn, with C clear, computes 0x01 - 0x01 - 1 = 0xFF. V
// marks a signed result out of range: 0x50 + 0x50 gives 0xA0, two positives with a negative sum,
// so p gains N and V and becomes 0xE0. 0x90 + 0x90 is 0x120, which leaves 0x20 and sets both V and
// C, hence 0x61.
INSTANTIATE_TEST_SUITE_P(
    Binary, CpuArithmeticTest,
    ::testing::Values(
        OpCase{"AdcWithCarryIn", {0x69, 0x20}, {.a = 0x10, .p = 0x21}, {}, {.a = 0x31, .p = 0x20}},
        OpCase{"AdcCarryOutToZero", {0x69, 0x01}, {.a = 0xFF}, {}, {.a = 0x00, .p = 0x23}},
        OpCase{"AdcOverflowOfTwoPositives", {0x69, 0x50}, {.a = 0x50}, {}, {.a = 0xA0, .p = 0xE0}},
        OpCase{"AdcOverflowOfTwoNegatives", {0x69, 0x90}, {.a = 0x90}, {}, {.a = 0x20, .p = 0x61}},
        OpCase{
            "SbcWithoutBorrow", {0xE9, 0x30}, {.a = 0x50, .p = 0x21}, {}, {.a = 0x20, .p = 0x21}},
        OpCase{
            "SbcWithBorrowOut", {0xE9, 0x50}, {.a = 0x30, .p = 0x21}, {}, {.a = 0xE0, .p = 0xA0}},
        OpCase{"SbcBorrowIn", {0xE9, 0x01}, {.a = 0x01}, {}, {.a = 0xFF, .p = 0xA0}},
        OpCase{"SbcOverflow", {0xE9, 0xB0}, {.a = 0x50, .p = 0x21}, {}, {.a = 0xA0, .p = 0xE0}}),
    case_name);

// With D set only C changes: N, V and Z keep whatever they held.
INSTANTIATE_TEST_SUITE_P(
    Decimal, CpuArithmeticTest,
    ::testing::Values(
        OpCase{"AdcEightPlusEight", {0x69, 0x08}, {.a = 0x08, .p = 0xEA}, {}, {.a = 0x16}},
        OpCase{"AdcNinetyNinePlusOneCarries",
               {0x69, 0x01},
               {.a = 0x99, .p = 0x28},
               {},
               {.a = 0x00, .p = 0x29}},
        OpCase{"AdcWithCarryIn", {0x69, 0x46}, {.a = 0x58, .p = 0x29}, {}, {.a = 0x05, .p = 0x29}},
        OpCase{"AdcClearsCarry", {0x69, 0x34}, {.a = 0x12, .p = 0xEB}, {}, {.a = 0x47, .p = 0xEA}},
        OpCase{"AdcZeroPage", {0x65, 0x10}, {.a = 0x25, .p = 0x28}, {{0x10, 0x25}}, {.a = 0x50}},
        OpCase{"AdcAbsoluteX",
               {0x7D, 0x00, 0x61},
               {.a = 0x19, .x = 1, .p = 0x28},
               {{0x6101, 0x01}},
               {.a = 0x20}},
        OpCase{"SbcTenMinusOne", {0xE9, 0x01}, {.a = 0x10, .p = 0x29}, {}, {.a = 0x09}},
        OpCase{"SbcZeroMinusOneBorrows",
               {0xE9, 0x01},
               {.a = 0x00, .p = 0x29},
               {},
               {.a = 0x99, .p = 0x28}},
        OpCase{"SbcWithBorrowIn", {0xE9, 0x12}, {.a = 0x46, .p = 0x28}, {}, {.a = 0x33, .p = 0x29}},
        OpCase{"SbcKeepsNVZ", {0xE9, 0x13}, {.a = 0x40, .p = 0xEB}, {}, {.a = 0x27}},
        OpCase{"SbcIndirectIndexed",
               {0xF1, 0x10},
               {.a = 0x50, .y = 2, .p = 0x29},
               {{0x10, 0x00}, {0x11, 0x61}, {0x6102, 0x25}},
               {.a = 0x25}}),
    case_name);

// ---------------------------------------------------------------- shifts and increments

using CpuShiftTest = CpuCaseTest;
// The memory forms are checked through the results column, since their outcome lands in memory
// while the registers other than p must stay put.
TEST_P(CpuShiftTest, ShiftsRotatesAndCounts) { run_case(GetParam()); }

// Rotates pass C through the byte: ROR of 0x01 with C set moves C into bit 7 and bit 0 into C,
// giving 0x80 and p = 0xA1. Zero-page indexing drops the carry: 0xFF + 0x11 is 0x110, so the DEC
// works on $10, and the second result checks that $0110 still holds zero. Absolute indexing keeps
// the carry, so $60FF + 0x11 reaches $6110.
INSTANTIATE_TEST_SUITE_P(
    Instructions, CpuShiftTest,
    ::testing::Values(
        OpCase{"AslAccumulator", {0x0A}, {.a = 0x81}, {}, {.a = 0x02, .p = 0x21}},
        OpCase{"LsrAccumulatorToZero", {0x4A}, {.a = 0x01, .p = 0xA0}, {}, {.a = 0x00, .p = 0x23}},
        OpCase{"RolAccumulatorTakesCarryIn",
               {0x2A},
               {.a = 0x80, .p = 0x21},
               {},
               {.a = 0x01, .p = 0x21}},
        OpCase{"RorAccumulatorTakesCarryIn",
               {0x6A},
               {.a = 0x01, .p = 0x21},
               {},
               {.a = 0x80, .p = 0xA1}},
        OpCase{"AslZeroPage", {0x06, 0x10}, {}, {{0x10, 0x40}}, {.p = 0xA0}, {{0x10, 0x80}}, 5},
        OpCase{
            "LsrZeroPageX", {0x56, 0xF0}, {.x = 0x20}, {{0x10, 0x03}}, {.p = 0x21}, {{0x10, 0x01}}},
        OpCase{"RolZeroPage", {0x26, 0x10}, {}, {{0x10, 0x80}}, {.p = 0x23}, {{0x10, 0x00}}},
        OpCase{"RorAbsolute",
               {0x6E, 0x10, 0x61},
               {.p = 0x21},
               {{0x6110, 0x02}},
               {.p = 0xA0},
               {{0x6110, 0x81}}},
        OpCase{"IncZeroPageToZero", {0xE6, 0x10}, {}, {{0x10, 0xFF}}, {.p = 0x22}, {{0x10, 0x00}}},
        // INC $6000 holding $FF; the program runs from RAM here.
        OpCase{"IncAbsoluteToZero",
               {0xEE, 0x00, 0x60},
               {},
               {{0x6000, 0xFF}},
               {.p = 0x22},
               {{0x6000, 0x00}},
               6,
               -1,
               0x0200},
        OpCase{"DecZeroPageXWrapsTheIndex",
               {0xD6, 0xFF},
               {.x = 0x11},
               {{0x10, 0x00}},
               {.p = 0xA0},
               {{0x10, 0xFF}, {0x110, 0x00}}},
        OpCase{"DecAbsoluteX",
               {0xDE, 0xFF, 0x60},
               {.x = 0x11},
               {{0x6110, 0x01}},
               {.p = 0x22},
               {{0x6110, 0x00}},
               7}),
    case_name);

// ---------------------------------------------------------------- stack, calls, status

using CpuStackTest = CpuCaseTest;
// A push writes at $0100 + s and then lowers s; a pull raises s first and then reads. That is why
// rows that pull one byte from $01FF start with s at 0xFE.
TEST_P(CpuStackTest, PushesPullsAndJumps) { run_case(GetParam()); }

// JSR at $6000 pushes $6002, and RTS adds one to what it pulls, which gives $6003. Across the
// wrap, s = 0xFF pulls 0xFF from $0100 and 0x12 from $0101, so $12FF + 1 is $1300. PLP and RTI
// force bit 5 on: 0xCB loads as 0xEB and 0xD3 as 0xF3. BRK with p = 0x2C pushes 0x3C, then clears
// D and sets I, which leaves 0x24. Its first row has an empty program because it runs a byte
// already in ROM.
INSTANTIATE_TEST_SUITE_P(
    Instructions, CpuStackTest,
    ::testing::Values(
        // PHP pushes p as held: B and bit 5 are not forced on.
        OpCase{"PhpPushesPAsHeld", {0x08}, {.p = 0x21}, {}, {.s = 0xFE}, {{0x1FF, 0x21}}, 3},
        OpCase{"PhpPushesBWhenSet", {0x08}, {.p = 0x30}, {}, {.s = 0xFE}, {{0x1FF, 0x30}}},
        OpCase{
            "PlpLoadsBAndSetsBit5", {0x28}, {.s = 0xFE}, {{0x1FF, 0x10}}, {.p = 0x30, .s = 0xFF}},
        OpCase{"PlpLoadsEveryBit", {0x28}, {.s = 0xFE}, {{0x1FF, 0xCB}}, {.p = 0xEB, .s = 0xFF}},
        OpCase{
            "PhaAtS00WrapsToFF", {0x48}, {.a = 0x5A, .s = 0x00}, {}, {.s = 0xFF}, {{0x100, 0x5A}}},
        OpCase{"PlaAtSFFWrapsTo00",
               {0x68},
               {.s = 0xFF},
               {{0x100, 0x80}},
               {.a = 0x80, .p = 0xA0, .s = 0x00}},
        OpCase{"PlaSetsZ",
               {0x68},
               {.a = 0x44, .s = 0xFE},
               {{0x1FF, 0x00}},
               {.a = 0x00, .p = 0x22, .s = 0xFF}},
        // JSR pushes the address of its own last byte.
        OpCase{"JsrPushesItsLastByte",
               {0x20, 0x34, 0x12},
               {},
               {},
               {.s = 0xFD},
               {{0x1FF, 0x60}, {0x1FE, 0x02}},
               6,
               0x1234},
        OpCase{"RtsAddsOne",
               {0x60},
               {.s = 0xFD},
               {{0x1FE, 0x02}, {0x1FF, 0x60}},
               {.s = 0xFF},
               {},
               6,
               0x6003},
        OpCase{"RtsPullsAcrossTheWrap",
               {0x60},
               {.s = 0xFF},
               {{0x100, 0xFF}, {0x101, 0x12}},
               {.s = 0x01},
               {},
               -1,
               0x1300},
        OpCase{"RtiRestoresPAndPcWithoutAddingOne",
               {0x40},
               {.s = 0xFC},
               {{0x1FD, 0xD3}, {0x1FE, 0x34}, {0x1FF, 0x12}},
               {.p = 0xF3, .s = 0xFF},
               {},
               6,
               0x1234},
        OpCase{"RtiSetsBit5",
               {0x40},
               {.p = 0xFF, .s = 0xFC},
               {{0x1FD, 0x00}},
               {.p = 0x20, .s = 0xFF},
               {},
               -1,
               0x0000},
        // BRK at $8000 (ROM there holds $00): pushes $80, $02, p | $10.
        OpCase{"BrkPushesPcPlusTwoAndPWithB",
               {},
               {.p = 0x2C},
               {},
               {.p = 0x24, .s = 0xFC},
               {{0x1FF, 0x80}, {0x1FE, 0x02}, {0x1FD, 0x3C}},
               7,
               IRQ_HANDLER,
               0x8000},
        OpCase{"BrkLeavesBInPAsItWas",
               {0x00, 0xFF},
               {.p = 0x39},
               {},
               {.p = 0x35, .s = 0xFC},
               {{0x1FF, 0x60}, {0x1FE, 0x02}, {0x1FD, 0x39}},
               7,
               IRQ_HANDLER}),
    case_name);

// ---------------------------------------------------------------- branches

struct BranchCase {
    const char* name;
    std::uint8_t opcode;
    std::uint8_t taken_with;      // p for which the branch is taken
    std::uint8_t not_taken_with;  // p for which it is not
};

class CpuBranchTest : public CpuTest, public ::testing::WithParamInterface<BranchCase> {};

// Runs the same branch twice in one test, first with the flag state that takes it and then with
// the opposite one.
TEST_P(CpuBranchTest, TakenCostsThreeAndJumpsNotTakenCostsTwo) {
    const BranchCase& c = GetParam();
    load_program({c.opcode, 0x10});
    cpu.p = c.taken_with;
    step(1);
    // The offset counts from the byte after the two-byte branch, so the target is $6000 + 2 + 0x10
    // = $6012.
    EXPECT_EQ(cpu.pc, PROGRAM + 2 + 0x10);
    EXPECT_EQ(cycles_spent(), 3);

    // cycles_spent measures from a full budget, so without this refill the second figure would
    // include the first branch's three cycles.
    cpu.cycles_left = cpu.period;
    // Loading again also brings pc back to the start of the program.
    load_program({c.opcode, 0x10});
    cpu.p = c.not_taken_with;
    step(1);
    EXPECT_EQ(cpu.pc, PROGRAM + 2);
    EXPECT_EQ(cycles_spent(), 2);
}

// The two p values in each row differ in a single bit, the flag that the branch tests: 0x80 for N,
// 0x40 for V, 0x01 for C and 0x02 for Z. Bit 5 stays set in both.
INSTANTIATE_TEST_SUITE_P(
    Conditions, CpuBranchTest,
    ::testing::Values(BranchCase{"Bpl", 0x10, 0x20, 0xA0}, BranchCase{"Bmi", 0x30, 0xA0, 0x20},
                      BranchCase{"Bvc", 0x50, 0x20, 0x60}, BranchCase{"Bvs", 0x70, 0x60, 0x20},
                      BranchCase{"Bcc", 0x90, 0x20, 0x21}, BranchCase{"Bcs", 0xB0, 0x21, 0x20},
                      BranchCase{"Bne", 0xD0, 0x20, 0x22}, BranchCase{"Beq", 0xF0, 0x22, 0x20}),
    [](const auto& row) { return std::string(row.param.name); });

using CpuBranchTargetTest = CpuCaseTest;
// The rows use BNE with the default p, where Z is clear, so the branch is taken. Offsets are
// signed: 0xFE is -2 and leads from $6002 back to $6000, 0x80 is -128 and leads from $0202 to
// $0182, and 0x7F leads from $0282 to $0301.
TEST_P(CpuBranchTargetTest, LandsOnTheTarget) { run_case(GetParam()); }

// No cycle is added for crossing a page.
INSTANTIATE_TEST_SUITE_P(
    Targets, CpuBranchTargetTest,
    ::testing::Values(
        OpCase{"BackwardToItself", {0xD0, 0xFE}, {}, {}, {}, {}, 3, PROGRAM},
        OpCase{"BackwardAcrossAPage", {0xD0, 0x80}, {}, {}, {}, {}, 3, 0x0182, 0x0200},
        OpCase{"ForwardAcrossAPage", {0xD0, 0x7F}, {}, {}, {}, {}, 3, 0x0301, 0x0280}),
    case_name);

TEST_F(CpuTest, BranchAtTheEndOfAPageLandsOnTheNext) {
    // patch_rom reloads and resets, so it has to come before pc and p are set. The branch fills
    // $80FD and $80FE; the offset then counts from $80FF, and adding 1 carries into the high byte.
    patch_rom(0x80FD, {0xD0, 0x01});  // BNE +1
    cpu.pc = 0x80FD;
    cpu.p = 0x20;
    step(1);
    EXPECT_EQ(cpu.pc, 0x8100);
    EXPECT_EQ(cycles_spent(), 3);
}

// The address after the branch is $FFFF; adding 0x10 gives 0x1000F, which is cut to 16 bits and
// lands in RAM at $000F.
TEST_F(CpuTest, BranchWrapsAroundTheTopOfMemory) {
    // This overwrites the high byte of the reset vector and the low byte of the IRQ vector, so the
    // reset inside patch_rom no longer leaves pc at PROGRAM and the test sets it by hand.
    patch_rom(0xFFFD, {0xD0, 0x10});  // BNE +$10
    cpu.pc = 0xFFFD;
    cpu.p = 0x20;
    step(1);
    EXPECT_EQ(cpu.pc, 0x000F);
}

// The LDA takes its operand from the last address; pc then wraps to $0000, where the second step
// finds the INX.
TEST_F(CpuTest, ExecutionRunsOnFromFFFFIntoRam) {
    patch_rom(0xFFFE, {0xA9, 0x55});  // LDA #$55, its operand at $FFFF
    // Written after patch_rom, whose reset fills RAM with zeros and would wipe this byte out.
    cpu_ram[0] = 0xE8;                // INX
    cpu.pc = 0xFFFE;
    step(2);
    EXPECT_EQ(cpu.a, 0x55);
    EXPECT_EQ(cpu.x, 1);
    EXPECT_EQ(cpu.pc, 0x0001);
}

// Combines three edges: the operand lies on the page after the opcode, the pushed address carries
// into its high byte, and the stack pointer wraps between the two pushes.
TEST_F(CpuTest, JsrAtTheEndOfAPageWithTheStackAt00) {
    patch_rom(0x80FF, {0x20, 0x34, 0x12});  // JSR $1234
    cpu.pc = 0x80FF;
    cpu.s = 0x00;
    step(1);
    // The instruction covers $80FF to $8101, so its last byte, $8101, is pushed: 0x81 at $0100
    // and, once s has wrapped to 0xFF, 0x01 at $01FF.
    EXPECT_EQ(cpu_ram[0x100], 0x81);
    EXPECT_EQ(cpu_ram[0x1FF], 0x01);
    EXPECT_EQ(cpu.s, 0xFE);
    EXPECT_EQ(cpu.pc, 0x1234);
}

// ---------------------------------------------------------------- costs

using CpuCostTest = CpuCaseTest;
// Pairs LDA and ORA absolute,X rows with and without a page crossing and expects the same cost
// from each pair, so adding a crossing penalty to the core would fail here.
TEST_P(CpuCostTest, ChargesTheTableEntryWithNoPagePenalty) { run_case(GetParam()); }

// $1D01 + 0xFF is $1E00, a different page, yet LDA still costs 4 and ORA absolute,X still 5. The
// (indirect),Y row reads its pointer $0301 from $10 and $11 and adds 0xFF to reach $0400. The
// addresses read are in RAM, which the fixture has zeroed, so each row ends with Z set and p =
// 0x22. The programs sit at $0200, clear of the bytes they read.
INSTANTIATE_TEST_SUITE_P(
    Costs, CpuCostTest,
    ::testing::Values(
        OpCase{"LdaAbsoluteX", {0xBD, 0x00, 0x1D}, {}, {}, {.p = 0x22}, {}, 4, -1, 0x0200},
        OpCase{"LdaAbsoluteXCrossingAPage",
               {0xBD, 0x01, 0x1D},
               {.x = 0xFF},
               {},
               {.p = 0x22},
               {},
               4,
               -1,
               0x0200},
        OpCase{"OraAbsoluteX", {0x1D, 0x00, 0x1D}, {}, {}, {.p = 0x22}, {}, 5, -1, 0x0200},
        OpCase{"OraAbsoluteXCrossingAPage",
               {0x1D, 0x01, 0x1D},
               {.x = 0xFF},
               {},
               {.p = 0x22},
               {},
               5,
               -1,
               0x0200},
        OpCase{"OraAbsoluteY", {0x19, 0x01, 0x1D}, {.y = 0xFF}, {}, {.p = 0x22}, {}, 4, -1, 0x0200},
        OpCase{"LdaIndirectIndexedCrossingAPage",
               {0xB1, 0x10},
               {.y = 0xFF},
               {{0x10, 0x01}, {0x11, 0x03}},
               {.p = 0x22},
               {},
               5,
               -1,
               0x0200}),
    case_name);

// ---------------------------------------------------------------- a whole program

TEST_F(CpuTest, LoopCallingASubroutineSumsOneToTen) {
    // The BNE at $0208 counts from $020A, and its offset 0xFA is -6, which leads back to the JSR
    // at $0204. The loop adds X and counts it down from 10, leaving when DEX reaches zero.
    load_program({0xA9, 0x00,        // $0200 LDA #0
                  0xA2, 0x0A,        // $0202 LDX #10
                  0x20, 0x10, 0x02,  // $0204 JSR $0210
                  0xCA,              // $0207 DEX
                  0xD0, 0xFA,        // $0208 BNE $0204
                  0xEA},             // $020A NOP
                 0x0200);
    // Adds X to A by way of $10, since ADC takes its operand from memory. CLC comes first so that
    // a carry from earlier work cannot add one to the sum.
    place(0x0210, {0x86, 0x10,  // STX $10
                   0x18,        // CLC
                   0x65, 0x10,  // ADC $10
                   0x60});      // RTS
    // Two loads, then ten rounds of seven instructions: JSR, STX, CLC, ADC, RTS, DEX and BNE. That
    // makes 72 and stops in front of the NOP at $020A. Adding an instruction to the loop or the
    // subroutine means changing the 7.
    step(2 + 10 * 7);
    EXPECT_EQ(cpu.pc, 0x020A);
    // 10 + 9 + ... + 1 is 55, still below 256, so the sum fits in one byte.
    EXPECT_EQ(cpu.a, 55);
    EXPECT_EQ(cpu.x, 0);
    // Back at its starting value, which shows that the ten calls and returns balanced.
    EXPECT_EQ(cpu.s, 0xFF);
}

}  // namespace
}  // namespace tarnwick::test
