// Reset, interrupt entry and the run loop with its cycle budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "tests/cpu/cpu_fixture.h"

namespace tarnwick::test {
namespace {

// CLI, PLP and RTI can each clear I, and the delayed-interrupt tests turn on which of them arms a
// late interrupt. NOP is a two-cycle filler, and LDA absolute costs four cycles, enough to
// overshoot a budget of one.
constexpr std::uint8_t NOP = 0xEA, CLI = 0x58, PLP = 0x28, RTI = 0x40, LDA_ABSOLUTE = 0xAD;

// ---------------------------------------------------------------- reset

using CpuResetTest = CpuTest;

// Dirties the checked fields other than pc first, so a field that cpu_reset skipped would fail its
// check. The reset status 0x22 is bit 5 plus Z, and pc comes from the vector bytes the fixture
// wrote at $FFFC.
TEST_F(CpuResetTest, RegistersTakeTheirResetValuesAndPcTheVectorAtFFFC) {
    cpu.a = cpu.x = cpu.y = 0x55;
    cpu.p = 0xFF;
    cpu.s = 0x10;
    cpu.pending_interrupt = REQ_IRQ;
    cpu.cli_pending = 1;
    cpu.cycles_left = -20;
    cpu_reset(cpu);
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(cpu.x, 0);
    EXPECT_EQ(cpu.y, 0);
    EXPECT_EQ(cpu.p, 0x22);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(cpu.pc, PROGRAM);
    EXPECT_EQ(cpu.cycles_left, cpu.period);
    EXPECT_EQ(cpu.pending_interrupt, REQ_NONE);
    EXPECT_EQ(cpu.cli_pending, 0);
}

// These four fields survive a reset, so code that wants them cleared must do it separately.
// Zeroing the whole struct in cpu_reset would fail here.
TEST_F(CpuResetTest, KeepsTheSavedBudgetAndTheReportSettings) {
    cpu.saved_cycles = 42;
    cpu.instance_tag = 7;
    cpu.report_bad_opcodes = 1;
    cpu.trace_request = 1;
    cpu_reset(cpu);
    EXPECT_EQ(cpu.saved_cycles, 42);
    EXPECT_EQ(cpu.instance_tag, 7u);
    EXPECT_EQ(cpu.report_bad_opcodes, 1);
    EXPECT_EQ(cpu.trace_request, 1);
}

// ---------------------------------------------------------------- interrupt entry

struct InterruptCase {
    const char* name;
    std::uint8_t request;
    std::uint8_t p_before;
    bool taken;
    // Read only when taken is true; the rows for ignored requests fill this field and the two
    // below it with zeros.
    std::uint8_t p_after;
    std::uint8_t pushed_status;
    std::uint16_t handler;
};

class CpuInterruptTest : public CpuTest, public ::testing::WithParamInterface<InterruptCase> {};

// Calls cpu_interrupt directly, without the run loop, so no instruction runs and the cost seen is
// that of the entry alone.
TEST_P(CpuInterruptTest, EntersOrIgnoresTheRequest) {
    const InterruptCase& c = GetParam();
    cpu.pc = 0x1234;
    cpu.p = c.p_before;
    cpu_interrupt(cpu, c.request);
    // An ignored request must leave pc, p, s and the budget as they were, which also rules out a
    // push followed by a late refusal.
    if (!c.taken) {
        EXPECT_EQ(cpu.pc, 0x1234);
        EXPECT_EQ(cpu.p, c.p_before);
        EXPECT_EQ(cpu.s, 0xFF);
        EXPECT_EQ(cpu.cycles_left, cpu.period);
        return;
    }
    EXPECT_EQ(cpu.pc, c.handler);
    EXPECT_EQ(cpu.p, c.p_after);
    // Three bytes were pushed, so s drops from 0xFF to 0xFC.
    EXPECT_EQ(cpu.s, 0xFC);
    EXPECT_EQ(cpu.cycles_left, cpu.period - 7);
    // The high byte of pc is pushed first and so ends up at the higher address: 0x1234 leaves 0x12
    // at $01FF and 0x34 at $01FE.
    EXPECT_EQ(cpu_ram[0x1FF], 0x12);
    EXPECT_EQ(cpu_ram[0x1FE], 0x34);
    EXPECT_EQ(cpu_ram[0x1FD], c.pushed_status);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CpuInterruptTest,
    ::testing::Values(
        InterruptCase{"NmiWithIClearLeavesIClear", REQ_NMI, 0x20, true, 0x20, 0x20, NMI_HANDLER},
        InterruptCase{"NmiWithISetIsTakenAndLeavesISet", REQ_NMI, 0x24, true, 0x24, 0x24,
                      NMI_HANDLER},
        InterruptCase{"IrqWithIClearSetsI", REQ_IRQ, 0x20, true, 0x24, 0x20, IRQ_HANDLER},
        InterruptCase{"IrqWithISetDoesNothing", REQ_IRQ, 0x24, false, 0, 0, 0},
        // D is cleared; B stays in p but is pushed clear.
        InterruptCase{"ClearsDAndPushesBClear", REQ_NMI, 0xF9, true, 0xF1, 0xE9, NMI_HANDLER},
        InterruptCase{"NoneDoesNothing", REQ_NONE, 0x20, false, 0, 0, 0},
        InterruptCase{"QuitDoesNothing", REQ_QUIT, 0x20, false, 0, 0, 0},
        InterruptCase{"UnknownValueDoesNothing", 0x7F, 0x20, false, 0, 0, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// The stack stays in page 1: with s at 0x00 the first push lands at $0100, s wraps to 0xFF, and
// the other two land at $01FF and $01FE, leaving s at 0xFD.
TEST_F(CpuTest, InterruptPushesWrapTheStackPointerFrom00ToFF) {
    cpu.s = 0x00;
    cpu.pc = 0xABCD;
    cpu.p = 0x20;
    cpu_interrupt(cpu, REQ_NMI);
    EXPECT_EQ(cpu_ram[0x100], 0xAB);
    EXPECT_EQ(cpu_ram[0x1FF], 0xCD);
    EXPECT_EQ(cpu_ram[0x1FE], 0x20);
    EXPECT_EQ(cpu.s, 0xFD);
}

// ---------------------------------------------------------------- the run loop

using CpuRunTest = CpuTest;

TEST_F(CpuRunTest, ReturnsAtOnceWhenRunFlagIsClear) {
    load_program({0xA9, 0x55});  // LDA #$55
    // The fixture sets this flag in SetUp; clearing it makes cpu_run return before the trace
    // hook's count matters, so the LDA never runs and costs nothing.
    run_flag = 0;
    EXPECT_EQ(step(1), PROGRAM);
    EXPECT_EQ(cpu.a, 0);
    EXPECT_EQ(cpu.cycles_left, cpu.period);
}

TEST_F(CpuRunTest, TraceHookSeesTheRegistersBeforeEachInstruction) {
    // Static so that the lambda can reach it without a capture, and cleared because a static
    // outlives one run of the test.
    static std::vector<std::uint16_t> seen;
    seen.clear();
    cpu_trace_hook = [](const Cpu6502& state) {
        seen.push_back(state.pc);
        // The size is tested after the push, so the fourth call records its pc and then returns
        // false, which stops the loop. Four addresses are seen but three instructions run.
        return seen.size() <= 3;
    };
    load_program({0xA2, 0x01, 0xE8, NOP, NOP});  // LDX #1; INX; NOP; NOP
    // Calls cpu_run rather than step, because step would replace the hook installed above with its
    // own counter.
    EXPECT_EQ(cpu_run(cpu), PROGRAM + 4);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{PROGRAM, PROGRAM + 2, PROGRAM + 3, PROGRAM + 4}));
    EXPECT_EQ(cpu.x, 2);
    EXPECT_EQ(cpu.pc, PROGRAM + 4);
}

struct BudgetCase {
    const char* name;
    int cycles_left_before;
    std::uint8_t opcode;
    int cycles_left_after;
};

class CpuBudgetTest : public CpuTest, public ::testing::WithParamInterface<BudgetCase> {};

// Runs one instruction from a chosen budget. The two bytes after the opcode form the address $0200
// for LDA absolute; after a NOP they are not reached.
TEST_P(CpuBudgetTest, HookRunsWhenTheBudgetReachesZeroAndReloadsIt) {
    const BudgetCase& c = GetParam();
    load_program({c.opcode, 0x00, 0x02});
    cpu.cycles_left = c.cycles_left_before;
    step(1);
    EXPECT_EQ(cpu.cycles_left, c.cycles_left_after);
}

// Three cycles less a NOP's two leaves 1, so nothing is reloaded. Two less two is exactly 0, which
// already reloads 100. One less four is -3, and the reload still gives 100 rather than 97.
INSTANTIATE_TEST_SUITE_P(Budgets, CpuBudgetTest,
                         ::testing::Values(BudgetCase{"StillPositiveGoesOn", 3, NOP, 1},
                                           BudgetCase{"ExactlyZeroCallsTheHook", 2, NOP, 100},
                                           // The overshoot below zero is dropped, not carried.
                                           BudgetCase{"OvershootIsDropped", 1, LDA_ABSOLUTE, 100}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CpuRunTest, NmiAnsweredByTheHookCostsSevenCyclesOfTheFreshBudget) {
    // The hook's next line is the sprite-0 line with the sprite-0 NMI enabled.
    pause_flag = 0;
    scanline = 99;
    sprite0_line = 100;
    ppu_mask = 0x10;
    ppu_ctrl = 0x40;
    scroll_dirty = 0;
    load_program({NOP, NOP});
    cpu.cycles_left = 2;
    step(1);
    EXPECT_EQ(cpu.pc, NMI_HANDLER);
    EXPECT_EQ(cpu.cycles_left, cpu.period - 7);
    // The return address is that of the second NOP, $6001, because the interrupt comes in between
    // two instructions.
    EXPECT_EQ(cpu_ram[0x1FF], (PROGRAM + 1) >> 8);
    EXPECT_EQ(cpu_ram[0x1FE], (PROGRAM + 1) & 0xFF);
    // These are globals that outlive the test, and TearDown itself restores just the hooks and the
    // run and pause flags.
    ppu_mask = ppu_ctrl = 0;
}

// ---------------------------------------------------------------- the delayed interrupt

TEST_F(CpuRunTest, CliWithAPendingIrqTakesItAfterOneMoreInstruction) {
    load_program({CLI, NOP, NOP});
    cpu.p = 0x24;
    cpu.pending_interrupt = REQ_IRQ;
    // CLI costs 2, so 48 cycles remain. They move to saved_cycles and the live budget is cut to 1,
    // which makes the very next instruction exhaust it and bring the loop to the point where the
    // IRQ is taken.
    cpu.cycles_left = 50;
    step(1);
    EXPECT_EQ(cpu.cli_pending, 1);
    EXPECT_EQ(cpu.saved_cycles, 48);
    EXPECT_EQ(cpu.cycles_left, 1);
    step(1);
    // 48 set aside, minus the NOP, minus the interrupt entry.
    EXPECT_EQ(cpu.cycles_left, 48 - 2 - 7);
    EXPECT_EQ(cpu.cli_pending, 0);
    EXPECT_EQ(cpu.pc, IRQ_HANDLER);
    EXPECT_EQ(cpu_ram[0x1FE], (PROGRAM + 2) & 0xFF);
    EXPECT_EQ(cpu_ram[0x1FD], 0x20);
    // The core never lowers the line; the host does.
    EXPECT_EQ(cpu.pending_interrupt, REQ_IRQ);
}

// CLI arms the delayed path for a quit request just as for an IRQ, but after the NOP the loop ends
// instead of entering a handler. The ten instructions allowed are not used up, and the cost is 2 +
// 2 with no seven-cycle entry.
TEST_F(CpuRunTest, PendingQuitReturnsTheNextPcWithNothingPushed) {
    load_program({CLI, NOP, NOP});
    cpu.p = 0x24;
    cpu.pending_interrupt = REQ_QUIT;
    EXPECT_EQ(step(10), PROGRAM + 2);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_EQ(cpu.cli_pending, 0);
    EXPECT_EQ(cpu.cycles_left, cpu.period - 4);
}

struct ArmCase {
    const char* name;
    std::uint8_t opcode;
    std::uint8_t p_before;
    std::uint8_t pulled;  // for PLP and RTI
    std::uint8_t pending;
    bool arms;
};

class CpuDelayedInterruptTest : public CpuTest, public ::testing::WithParamInterface<ArmCase> {};

// Arming shows in two places at once: cli_pending becomes 1 and the live budget is cut to 1. When
// nothing arms, the budget just loses the instruction's table cost.
TEST_P(CpuDelayedInterruptTest, ArmsOnlyWhenASetIIsClearedWithAnInterruptPending) {
    const ArmCase& c = GetParam();
    load_program({c.opcode});
    cpu.p = c.p_before;
    cpu.pending_interrupt = c.pending;
    cpu.s = 0xFC;
    // With s at 0xFC a pull starts at $01FD, so PLP and RTI both take their status from there. RTI
    // goes on to pull 0x00 and 0x80, giving the return address $8000.
    place(0x1FD, {c.pulled, 0x00, 0x80});
    step(1);
    EXPECT_EQ(cpu.cli_pending, c.arms ? 1 : 0);
    EXPECT_EQ(cpu.cycles_left, c.arms ? 1 : cpu.period - cycle_table[c.opcode]);
}

INSTANTIATE_TEST_SUITE_P(
    Instructions, CpuDelayedInterruptTest,
    ::testing::Values(ArmCase{"CliReleasingI", CLI, 0x24, 0, REQ_IRQ, true},
                      ArmCase{"CliWithIAlreadyClear", CLI, 0x20, 0, REQ_IRQ, false},
                      ArmCase{"CliWithNothingPending", CLI, 0x24, 0, REQ_NONE, false},
                      ArmCase{"PlpPullingIClear", PLP, 0x24, 0x20, REQ_IRQ, true},
                      ArmCase{"PlpPullingISet", PLP, 0x24, 0x24, REQ_IRQ, false},
                      ArmCase{"PlpWithIAlreadyClear", PLP, 0x20, 0x20, REQ_IRQ, false},
                      ArmCase{"RtiNeverArms", RTI, 0x24, 0x20, REQ_IRQ, false}),
    [](const auto& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------- opcodes outside the set

// The 105 bytes that are not documented 6502 instructions.
const std::vector<std::uint8_t> undocumented = {
    0x02, 0x03, 0x04, 0x07, 0x0B, 0x0C, 0x0F, 0x12, 0x13, 0x14, 0x17, 0x1A, 0x1B, 0x1C, 0x1F,
    0x22, 0x23, 0x27, 0x2B, 0x2F, 0x32, 0x33, 0x34, 0x37, 0x3A, 0x3B, 0x3C, 0x3F, 0x42, 0x43,
    0x44, 0x47, 0x4B, 0x4F, 0x52, 0x53, 0x54, 0x57, 0x5A, 0x5B, 0x5C, 0x5F, 0x62, 0x63, 0x64,
    0x67, 0x6B, 0x6F, 0x72, 0x73, 0x74, 0x77, 0x7A, 0x7B, 0x7C, 0x7F, 0x80, 0x82, 0x83, 0x87,
    0x89, 0x8B, 0x8F, 0x92, 0x93, 0x97, 0x9B, 0x9C, 0x9E, 0x9F, 0xA3, 0xA7, 0xAB, 0xAF, 0xB2,
    0xB3, 0xB7, 0xBB, 0xBF, 0xC2, 0xC3, 0xC7, 0xCB, 0xCF, 0xD2, 0xD3, 0xD4, 0xD7, 0xDA, 0xDB,
    0xDC, 0xDF, 0xE2, 0xE3, 0xE7, 0xEB, 0xEF, 0xF2, 0xF3, 0xF4, 0xF7, 0xFA, 0xFB, 0xFC, 0xFF};

class CpuBadOpcodeTest : public CpuTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(CpuBadOpcodeTest, ActsAsAOneByteNoOperationChargedFromTheTable) {
    const std::uint8_t opcode = GetParam();
    // Read as an absolute operand, the next two bytes spell $4000, where a stray store would reach
    // the low hook and show up in writes(). Skipping operand bytes would move pc past PROGRAM + 1.
    load_program({opcode, 0x00, 0x40, 0x00});
    cpu.a = 0x11, cpu.x = 0x22, cpu.y = 0x33, cpu.p = 0xE5;
    step(1);
    EXPECT_EQ(cpu.pc, PROGRAM + 1);
    EXPECT_EQ(cycles_spent(), cycle_table[opcode]);
    EXPECT_EQ(cpu.a, 0x11);
    EXPECT_EQ(cpu.x, 0x22);
    EXPECT_EQ(cpu.y, 0x33);
    EXPECT_EQ(cpu.p, 0xE5);
    EXPECT_EQ(cpu.s, 0xFF);
    EXPECT_TRUE(writes().empty());
    // This test does not switch on report_bad_opcodes, so no trace is requested.
    EXPECT_EQ(cpu.trace_request, 0);
}

INSTANTIATE_TEST_SUITE_P(Undocumented, CpuBadOpcodeTest, ::testing::ValuesIn(undocumented),
                         [](const auto& row) {
                             static const char digits[] = "0123456789ABCDEF";
                             // Two digits, high nibble first, keep the names unique and
                             // alphanumeric, as GoogleTest requires: 0x1A becomes Opcode1A.
                             return std::string("Opcode") + digits[row.param >> 4] +
                                    digits[row.param & 15];
                         });

// The report gives the address of the opcode itself, $0300, although pc has moved on to 0x0301 by
// the end. The tag and the opcode are printed in hexadecimal.
TEST_F(CpuTest, BadOpcodeReportNamesTagOpcodeAndAddress) {
    load_program({0x02}, 0x0300);
    cpu.report_bad_opcodes = 1;
    cpu.instance_tag = 0x2A;
    ::testing::internal::CaptureStdout();
    step(1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[M6502 2A] Unrecognized instruction: $02 at PC=$0300\n");
    EXPECT_EQ(cpu.trace_request, 1);
    EXPECT_EQ(cpu.pc, 0x0301);
}

TEST_F(CpuTest, OnlyTheUndocumentedOpcodesAreReported) {
    cpu.report_bad_opcodes = 1;
    std::vector<int> reported;
    ::testing::internal::CaptureStdout();
    for (int opcode = 0; opcode < 256; ++opcode) {
        load_program({static_cast<std::uint8_t>(opcode), 0x00, 0x03}, 0x0200);
        // The previous opcode may have changed p, s or trace_request, so each pass sets them
        // again; a leftover request would report the next opcode too.
        cpu.p = 0x20, cpu.s = 0xFF, cpu.trace_request = 0;
        step(1);
        if (cpu.trace_request != 0) reported.push_back(opcode);
    }
    ::testing::internal::GetCapturedStdout();
    // Opcodes are collected in rising order and the vectors are compared element by element, so
    // the undocumented list must stay sorted.
    EXPECT_EQ(reported, std::vector<int>(undocumented.begin(), undocumented.end()));
}

// ---------------------------------------------------------------- charging

TEST_F(CpuTest, EveryOpcodeChargesItsTableEntryAndATakenBranchOneMore) {
    for (int opcode = 0; opcode < 256; ++opcode) {
        load_program({static_cast<std::uint8_t>(opcode), 0x00, 0x03}, 0x0200);
        // Refilled on each pass: cycles_spent measures from a full budget, and a reload in
        // mid-measurement would hide the cost.
        cpu.p = 0x20, cpu.s = 0xFF, cpu.cycles_left = cpu.period;
        step(1);
        // With only bit 5 set, BPL, BVC, BCC and BNE are taken.
        const bool taken_branch =
            opcode == 0x10 || opcode == 0x50 || opcode == 0x90 || opcode == 0xD0;
        EXPECT_EQ(cycles_spent(), cycle_table[opcode] + (taken_branch ? 1 : 0))
            << "opcode " << opcode;
    }
}

struct CostCase {
    std::uint8_t opcode;
    int cycles;
};

// The loop over all opcodes compares the core with its own table, so a wrong entry would pass
// there. These literal costs pin the table itself, for example 5 for ORA absolute,X (0x1D) against
// 4 for ORA absolute,Y (0x19).
TEST_F(CpuTest, CycleTableSpotChecks) {
    const CostCase cases[] = {{0x00, 7}, {0x03, 8}, {0x20, 6}, {0x4C, 3}, {0x6C, 5},
                              {0xBD, 4}, {0xB9, 4}, {0xBC, 4}, {0x1D, 5}, {0x3D, 5},
                              {0x5D, 5}, {0x7D, 5}, {0xDD, 5}, {0xFD, 5}, {0x19, 4},
                              {0x9D, 5}, {0xB1, 5}, {0x91, 6}, {0xFE, 7}, {0xFF, 7}};
    // The conversion to int makes a failure print the opcode as a number instead of a character.
    for (const CostCase& c : cases) EXPECT_EQ(cycle_table[c.opcode], c.cycles) << int{c.opcode};
}

// The table is indexed by the result byte: zero gives Z, bit 7 gives N, and the values on either
// side of 0x80 fix the boundary.
TEST_F(CpuTest, ZnTableFlagsZeroAndNegativeResults) {
    EXPECT_EQ(zn_table[0x00], FLAG_Z);
    EXPECT_EQ(zn_table[0x01], 0);
    EXPECT_EQ(zn_table[0x7F], 0);
    EXPECT_EQ(zn_table[0x80], FLAG_N);
    EXPECT_EQ(zn_table[0xFF], FLAG_N);
}

}  // namespace
}  // namespace tarnwick::test
