// Wait loops are charged at once rather than stepped: every budget must
// still end on the same instruction, in the same state, as when stepping.
// Each program runs twice from the same start, with the shortcuts and
// without, and the record is compared at every budget end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "tests/cpu/cpu_fixture.h"

namespace tarnwick::test {
namespace {

constexpr std::uint16_t LOOP = 0x8000;

struct BudgetEnd {
    std::uint16_t pc;
    std::uint8_t a, x, y, p, s;
    std::int32_t cycles_left;
    std::uint64_t ram;  // a digest of internal RAM
    bool operator==(const BudgetEnd&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BudgetEnd& end) {
    return out << "pc=" << end.pc << " a=" << int{end.a} << " x=" << int{end.x}
               << " y=" << int{end.y} << " p=" << int{end.p} << " s=" << int{end.s}
               << " cycles_left=" << end.cycles_left << " ram=" << end.ram;
}

std::vector<BudgetEnd> budget_ends;
std::size_t budgets_wanted = 0;

std::uint64_t ram_digest() {
    std::uint64_t digest = 0xCBF29CE484222325ULL;
    for (const std::uint8_t byte : cpu_ram) digest = (digest ^ byte) * 0x100000001B3ULL;
    return digest;
}

void record_budget_end(const Cpu6502& cpu) {
    budget_ends.push_back(
        {cpu.pc, cpu.a, cpu.x, cpu.y, cpu.p, cpu.s, cpu.cycles_left, ram_digest()});
    if (budget_ends.size() >= budgets_wanted) run_flag = 0;
}

struct LoopCase {
    const char* name;
    std::vector<std::uint8_t> program;  // at $8000
    std::vector<std::uint8_t> nmi;      // at the NMI handler, in cartridge RAM
    std::vector<Poke> memory;
    int budgets;  // 260 a frame
};

void PrintTo(const LoopCase& row, std::ostream* out) { *out << row.name; }

// The handler's body, then RTI.
const std::vector<std::uint8_t> count_in_13 = {0xE6, 0x13, 0x40};  // INC $13; RTI
// Flips Z in the pushed status, so the program resumes on its branch with a
// flag its loop did not set.
const std::vector<std::uint8_t> flip_pushed_z = {0x68, 0x49, 0x02, 0x48, 0x40};

const LoopCase loop_cases[] = {
    // LDA #$80; STA $2000; LDA $13; CMP $13; BEQ -4; JMP $8005
    {"CompareUntilTheNmiCounts",
     {0xA9, 0x80, 0x8D, 0x00, 0x20, 0xA5, 0x13, 0xC5, 0x13, 0xF0, 0xFC, 0x4C, 0x05, 0x80},
     count_in_13,
     {},
     800},
    // LDA #$10; STA $2001; BIT $2002; BVC -5; JMP $8005: the sprite-0 flag.
    {"BitStatusUntilSpriteZero",
     {0xA9, 0x10, 0x8D, 0x01, 0x20, 0x2C, 0x02, 0x20, 0x50, 0xFB, 0x4C, 0x05, 0x80},
     {},
     {},
     800},
    // LDA $2002; BPL -5; JMP $8000: VBlank, whose first read clears it.
    {"LoadStatusUntilVblank", {0xAD, 0x02, 0x20, 0x10, 0xFB, 0x4C, 0x00, 0x80}, {}, {}, 800},
    // INY; BNE -3; INX; JMP $8000, with Y from 0: 256 passes a delay.
    {"CountYUp", {0xC8, 0xD0, 0xFD, 0xE8, 0x4C, 0x00, 0x80}, {}, {}, 300},
    // LDY #$C3; DEY; BNE -3; DEX; BNE -8; JMP $8000: a nested delay.
    {"CountYDownInsideX",
     {0xA0, 0xC3, 0x88, 0xD0, 0xFD, 0xCA, 0xD0, 0xF8, 0x4C, 0x00, 0x80},
     {},
     {},
     300},
    // LDA #$80; STA $2000; DEX; BNE -3; JMP $8005, with an NMI that flips
    // Z on the way back: the branch is then taken with X = 0.
    {"CountWithFlagsChangedByTheNmi",
     {0xA9, 0x80, 0x8D, 0x00, 0x20, 0xCA, 0xD0, 0xFD, 0x4C, 0x05, 0x80},
     flip_pushed_z,
     {},
     1300},
    // LDA #$80; STA $2000; LDA #1; LDX $10; BNE -4; JMP $8005, RAM $10 = 1,
    // with the same NMI: the loop is resumed once with Z set by the handler.
    {"RepeatWithFlagsChangedByTheNmi",
     {0xA9, 0x80, 0x8D, 0x00, 0x20, 0xA9, 0x01, 0xA6, 0x10, 0xD0, 0xFC, 0x4C, 0x05, 0x80},
     flip_pushed_z,
     {{0x10, 1}},
     1300},
    // JMP $8000: a program that has nothing left to do.
    {"JumpToItself", {0x4C, 0x00, 0x80}, {}, {}, 300},
    // LDA $7FF0,X; ORA #0; CLC; ADC $0500; CMP $0600; BNE -14, reading
    // cartridge RAM and RAM through the bus.
    {"ReadsThroughTheBus",
     {0xBD, 0xF0, 0x7F, 0x09, 0x00, 0x18, 0x6D, 0x00, 0x05, 0xCD, 0x00, 0x06, 0xD0, 0xF2},
     {},
     {{0x0600, 0x44}},
     300},
    // LDA $2007; BNE -5; JMP $8000: each read moves the PPU address.
    {"PpuDataMovesOn", {0xAD, 0x07, 0x20, 0xD0, 0xFB, 0x4C, 0x00, 0x80}, {}, {}, 300},
    // LDA $4016; BNE -5; JMP $8000: each read shifts the controller port.
    {"ControllerPortShifts", {0xAD, 0x16, 0x40, 0xD0, 0xFB, 0x4C, 0x00, 0x80}, {}, {}, 300},
    // LDA $4010,X; BNE -5; JMP $8000: what X may reach includes the port.
    {"IndexedSpanOverThePort", {0xBD, 0x10, 0x40, 0xD0, 0xFB, 0x4C, 0x00, 0x80}, {}, {}, 300},
    // LDX #$0E; INX; CPX #$10; BNE -5; INC $11; JMP $8000: the loop is left
    // and entered again with the registers it had, but RAM has moved on.
    {"LeftAndEnteredAgain",
     {0xA2, 0x0E, 0xE8, 0xE0, 0x10, 0xD0, 0xFB, 0xE6, 0x11, 0x4C, 0x00, 0x80},
     {},
     {},
     300},
    // INC $10; BNE -4; JMP $8000: a write in the loop.
    {"LoopThatWrites", {0xE6, 0x10, 0xD0, 0xFC, 0x4C, 0x00, 0x80}, {}, {}, 300},
};

class WaitLoopTest : public CpuTest, public ::testing::WithParamInterface<LoopCase> {
   protected:
    void TearDown() override {
        cpu_budget_observer = nullptr;
        fast_paths_enabled = true;
        ppu_ctrl = ppu_mask = ppu_status = 0;
        CpuTest::TearDown();
    }

    std::vector<BudgetEnd> run(const LoopCase& row, bool fast) {
        patch_rom(LOOP, {});
        for (std::size_t i = 0; i < row.program.size(); ++i)
            patch_rom(static_cast<std::uint16_t>(LOOP + i), {row.program[i]});
        for (const Poke& poke : row.memory) place(poke.address, {poke.value});
        place(NMI_HANDLER, row.nmi.empty() ? std::vector<std::uint8_t>{0x40} : row.nmi);
        ppu_ctrl = ppu_mask = ppu_status = 0;
        cpu.pc = LOOP;
        // The real hook: frames, VBlank, NMI and the sprite-0 line.
        pause_flag = 0;
        run_flag = 1;
        fast_paths_enabled = fast;
        budget_ends.clear();
        budgets_wanted = static_cast<std::size_t>(row.budgets);
        cpu_budget_observer = record_budget_end;
        cpu_run(cpu);
        cpu_budget_observer = nullptr;
        return budget_ends;
    }
};

TEST_P(WaitLoopTest, EveryBudgetEndsAsWhenStepping) {
    const LoopCase& row = GetParam();
    const std::vector<BudgetEnd> stepped = run(row, false);
    const std::vector<BudgetEnd> skipped = run(row, true);
    ASSERT_EQ(stepped.size(), static_cast<std::size_t>(row.budgets));
    ASSERT_EQ(skipped.size(), stepped.size());
    for (std::size_t i = 0; i < stepped.size(); ++i)
        ASSERT_EQ(skipped[i], stepped[i]) << "budget " << i;
}

INSTANTIATE_TEST_SUITE_P(Loops, WaitLoopTest, ::testing::ValuesIn(loop_cases),
                         [](const auto& row) { return std::string(row.param.name); });

using WaitLoopRunTest = CpuTest;

// The window thread stops a run by clearing run_flag; a skipped spin must
// still see it within a budget.
TEST_F(WaitLoopRunTest, ClearedRunFlagStopsASkippedSpin) {
    patch_rom(LOOP, {0x4C, 0x00, 0x80});  // JMP $8000
    cpu.pc = LOOP;
    std::atomic<bool> returned{false};
    std::thread emulation([this, &returned] {
        cpu_run(cpu);
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    run_flag = 0;
    emulation.join();
    EXPECT_EQ(cpu.pc, LOOP);
}

// Untraced, as in a normal run: an operand at $FFFF, then on at $0000.
TEST_F(WaitLoopRunTest, UntracedRunWrapsFromFFFFIntoRam) {
    patch_rom(0xFFFE, {0xA9, 0x55});    // LDA #$55
    place(0x0000, {0x4C, 0x00, 0x00});  // JMP $0000
    cpu.pc = 0xFFFE;
    budget_ends.clear();
    budgets_wanted = 1;
    cpu_budget_observer = record_budget_end;
    cpu_run(cpu);
    cpu_budget_observer = nullptr;
    EXPECT_EQ(cpu.a, 0x55);
    EXPECT_EQ(cpu.pc, 0x0000);
    // 2 cycles, then 33 jumps of 3 end the budget at -1.
    ASSERT_EQ(budget_ends.size(), 1u);
    EXPECT_EQ(budget_ends[0].cycles_left, -1);
}

// Untraced: operands that lie past the end of an 8 KB ROM slot, and a
// program in RAM, come from the bytes at their addresses.
TEST_F(WaitLoopRunTest, UntracedRunReadsOperandsAcrossSlotsAndInRam) {
    patch_rom(0x9FFF, {0xAD, 0x10, 0x00});  // LDA $0010, its operand at $A000-$A001
    patch_rom(0xA002, {0x4C, 0x00, 0x03});  // JMP $0300
    // LDX #$33; STX $0040; STA $0041; JMP $0308
    place(0x0300, {0xA2, 0x33, 0x8E, 0x40, 0x00, 0x8D, 0x41, 0x00, 0x4C, 0x08, 0x03});
    place(0x0010, {0x5A});
    cpu.pc = 0x9FFF;
    budget_ends.clear();
    budgets_wanted = 1;
    cpu_budget_observer = record_budget_end;
    cpu_run(cpu);
    cpu_budget_observer = nullptr;
    EXPECT_EQ(cpu.a, 0x5A);
    EXPECT_EQ(cpu.x, 0x33);
    EXPECT_EQ(cpu_ram[0x40], 0x33);
    EXPECT_EQ(cpu_ram[0x41], 0x5A);
    EXPECT_EQ(cpu.pc, 0x0308);
}

// A traced run sees every instruction: 34 three-cycle jumps end a 100-cycle budget.
TEST_F(WaitLoopRunTest, TracedRunsStepEveryPass) {
    static int seen = 0;
    seen = 0;
    patch_rom(LOOP, {0x4C, 0x00, 0x80});
    cpu.pc = LOOP;
    budget_ends.clear();
    budgets_wanted = 3;
    cpu_budget_observer = record_budget_end;
    cpu_trace_hook = [](const Cpu6502&) { return ++seen > 0; };
    cpu_run(cpu);
    cpu_budget_observer = nullptr;
    EXPECT_EQ(seen, 3 * 34);
    ASSERT_EQ(budget_ends.size(), 3u);
    EXPECT_EQ(budget_ends[0].cycles_left, -2);
}

}  // namespace
}  // namespace tarnwick::test
