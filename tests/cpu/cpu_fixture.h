// Shared set-up of the opcode tests: a 32 KB mapper-0 cartridge with
// cartridge RAM, programs in RAM or at $6000, and a trace hook that stops
// the run loop after a given number of instructions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/cpu/cpu.h"

namespace tarnwick::test {

// Where the programs of most tests start (cartridge RAM).
constexpr std::uint16_t PROGRAM = 0x6000;
// Where the cartridge's NMI and IRQ/BRK vectors point.
constexpr std::uint16_t NMI_HANDLER = 0x7000;
constexpr std::uint16_t IRQ_HANDLER = 0x7100;

// A bus write seen by the cartridge: mapper writes carry their value, writes
// to $2000-$5FFF reach only the low hook, which sees no value (-1).
struct ObservedWrite {
    std::uint16_t address;
    int value;
    bool operator==(const ObservedWrite&) const = default;
};

struct Poke {
    std::uint16_t address;
    std::uint8_t value;
};

// Registers set before an instruction.
struct Registers {
    int a = 0, x = 0, y = 0, p = 0x20, s = 0xFF;
};

// Registers expected after it; -1 means "as before".
struct Expected {
    int a = -1, x = -1, y = -1, p = -1, s = -1;
};

// One row of an opcode table: a program, the state it starts from and the
// state it must leave. Memory is placed and checked through the bus.
struct OpCase {
    OpCase(const char* name_, std::vector<std::uint8_t> program_, Registers before_ = {},
           std::vector<Poke> memory_ = {}, Expected after_ = {}, std::vector<Poke> results_ = {},
           int cycles_ = -1, int pc_ = -1, std::uint16_t at_ = PROGRAM)
        : name(name_),
          program(std::move(program_)),
          before(before_),
          memory(std::move(memory_)),
          after(after_),
          results(std::move(results_)),
          cycles(cycles_),
          pc(pc_),
          at(at_) {}

    const char* name;
    std::vector<std::uint8_t> program;
    Registers before;
    std::vector<Poke> memory;
    Expected after;
    std::vector<Poke> results;
    int cycles;  // -1: not checked
    int pc;      // -1: just after the program
    std::uint16_t at;
};

class CpuTest : public ::testing::Test {
   protected:
    void SetUp() override;
    void TearDown() override;

    // Rebuilds the cartridge with these bytes in ROM ($8000-$FFFF), then resets.
    void patch_rom(std::uint16_t address, std::initializer_list<std::uint8_t> bytes);
    // Bytes into RAM or cartridge RAM through the bus.
    void place(std::uint16_t address, const std::vector<std::uint8_t>& bytes);
    // Places a program and points pc at it.
    void load_program(const std::vector<std::uint8_t>& bytes, std::uint16_t at = PROGRAM);
    // Runs exactly `count` instructions and returns what cpu_run returned.
    std::uint16_t step(int count = 1);
    // Cycles charged since the last reset or reload of the budget.
    int cycles_spent() const { return cpu.period - cpu.cycles_left; }

    Cpu6502& cpu = main_cpu;
    std::vector<ObservedWrite>& writes();

    // Runs one row of an opcode table and checks everything it names.
    void run_case(const OpCase& c);

   private:
    void load_cartridge();
    void reset_machine();
    std::vector<std::uint8_t> image_;
};

// Fixture for tables of OpCase rows.
class CpuCaseTest : public CpuTest, public ::testing::WithParamInterface<OpCase> {};

// Test names from the rows' names.
inline std::string case_name(const ::testing::TestParamInfo<OpCase>& info) {
    return info.param.name;
}

}  // namespace tarnwick::test
