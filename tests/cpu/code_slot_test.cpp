// An untraced run reads code through a pointer into the ROM slot it last
// ran from. These programs leave that slot, or have it remapped under them,
// in the ways the pointer must notice; the slots hold banks that do not
// follow each other in memory, so a stale pointer reads other bytes (or
// none of the bank's at all).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "tests/cpu/cpu_fixture.h"

namespace tarnwick::test {
namespace {

// An 8 KB bank apart from the cartridge's ROM.
std::array<std::uint8_t, 0x2000> other_bank;

void stop_at_first_budget_end(const Cpu6502&) { run_flag = 0; }

// The bank switch of a board whose every write maps the other bank at $8000.
void map_other_bank_at_8000(std::int32_t, std::int32_t) {
    cpu_pages[4] = page_entry(other_bank.data(), 0x8000);
}

class CodeSlotTest : public CpuTest {
   protected:
    void TearDown() override {
        cpu_budget_observer = nullptr;
        CpuTest::TearDown();
    }

    void run_one_budget(std::uint16_t start) {
        cpu.pc = start;
        pause_flag = 1;
        run_flag = 1;
        cpu_budget_observer = stop_at_first_budget_end;
        cpu_run(cpu);
        cpu_budget_observer = nullptr;
    }
};

struct LeaveCase {
    const char* name;
    std::vector<std::uint8_t> program;  // at $A000, in the other bank
};

void PrintTo(const LeaveCase& row, std::ostream* out) { *out << row.name; }

class LeaveSlotTest : public CodeSlotTest, public ::testing::WithParamInterface<LeaveCase> {};

// Each program goes on at $9FF8, just below its slot, in the cartridge's ROM:
// LDA #$42, then JMP to itself at $9FFA.
TEST_P(LeaveSlotTest, GoesOnInTheSlotBelow) {
    patch_rom(0x9FF8, {0xA9, 0x42, 0x4C, 0xFA, 0x9F});
    other_bank.fill(0xEA);
    const std::vector<std::uint8_t>& program = GetParam().program;
    std::copy(program.begin(), program.end(), other_bank.begin());
    cpu_pages[5] = page_entry(other_bank.data(), 0xA000);
    run_one_budget(0xA000);
    EXPECT_EQ(cpu.a, 0x42);
    EXPECT_EQ(cpu.pc, 0x9FFA);
}

const LeaveCase leave_cases[] = {
    // LDX #1; BNE to $9FF8
    {"BranchBack", {0xA2, 0x01, 0xD0, 0xF4}},
    // JMP $9FF8
    {"Jump", {0x4C, 0xF8, 0x9F}},
    // LDA #$9F; PHA; LDA #$F7; PHA; RTS: returns to $9FF8
    {"Return", {0xA9, 0x9F, 0x48, 0xA9, 0xF7, 0x48, 0x60}},
};

INSTANTIATE_TEST_SUITE_P(Ways, LeaveSlotTest, ::testing::ValuesIn(leave_cases),
                         [](const auto& row) { return std::string(row.param.name); });

// STA $8000 maps the other bank under the running program: the next
// instruction, at $8003, comes from it (LDA #$22 there, LDA #$11 in ROM).
TEST_F(CodeSlotTest, WriteThatRemapsTheRunningSlotIsSeenAtTheNextInstruction) {
    patch_rom(0x8000, {0x8D, 0x00, 0x80, 0xA9, 0x11, 0x4C, 0x05, 0x80});
    other_bank.fill(0xEA);
    const std::array<std::uint8_t, 5> switched = {0xA9, 0x22, 0x4C, 0x05, 0x80};
    std::copy(switched.begin(), switched.end(), other_bank.begin() + 3);
    mapper_write_handler = map_other_bank_at_8000;
    run_one_budget(0x8000);
    EXPECT_EQ(cpu.a, 0x22);
    EXPECT_EQ(cpu.pc, 0x8005);
}

}  // namespace
}  // namespace tarnwick::test
