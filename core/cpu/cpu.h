// The 6502 core: register record, reset, interrupt entry and the run loop.
#pragma once

#include <cstdint>

namespace tarnwick {

struct Cpu6502 {
    std::uint16_t pc = 0;
    std::uint8_t a = 0;
    std::uint8_t p = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t s = 0;
    std::int32_t period = 0;
    std::int32_t cycles_left = 0;
    std::uint8_t pending_interrupt = 0;
    std::uint8_t cli_pending = 0;
    std::int32_t saved_cycles = 0;
    std::uint32_t instance_tag = 0;
    std::uint8_t report_bad_opcodes = 0;
    std::uint8_t trace_request = 0;
};

enum CpuRequest : std::uint8_t { REQ_NONE = 0, REQ_IRQ = 1, REQ_NMI = 2, REQ_QUIT = 3 };

// Status bits.
constexpr std::uint8_t FLAG_C = 0x01, FLAG_Z = 0x02, FLAG_I = 0x04, FLAG_D = 0x08;
constexpr std::uint8_t FLAG_B = 0x10, FLAG_U = 0x20, FLAG_V = 0x40, FLAG_N = 0x80;

// Called before each instruction when installed; returning false stops the loop.
using CpuTraceHook = bool (*)(const Cpu6502& cpu);
// Called with the record up to date each time a budget is spent, before the scanline hook.
using CpuBudgetObserver = void (*)(const Cpu6502& cpu);

// Cycles charged per opcode byte before it runs. The absolute,X forms of
// ORA, AND, EOR, ADC, CMP and SBC ($1D ... $FD) cost 5; no page-crossing
// penalty is ever added.
// clang-format off
inline constexpr std::uint8_t cycle_table[256] = {
    //      x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    /* 0x */ 7, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,
    /* 1x */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
    /* 2x */ 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,
    /* 3x */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
    /* 4x */ 6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,
    /* 5x */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
    /* 6x */ 6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,
    /* 7x */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
    /* 8x */ 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    /* 9x */ 2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,
    /* Ax */ 2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,
    /* Bx */ 2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 5, 4, 4, 4, 4,
    /* Cx */ 2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    /* Dx */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
    /* Ex */ 2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,
    /* Fx */ 2, 5, 2, 8, 4, 4, 6, 6, 2, 4, 2, 7, 5, 5, 7, 7,
};

// Bytes each opcode reads after itself; a branch's offset counts as read.
inline constexpr std::uint8_t operand_bytes[256] = {
    //      x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    /* 0x */ 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 2, 2, 0,
    /* 1x */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
    /* 2x */ 2, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* 3x */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
    /* 4x */ 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* 5x */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
    /* 6x */ 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* 7x */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
    /* 8x */ 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 2, 2, 2, 0,
    /* 9x */ 1, 1, 0, 0, 1, 1, 1, 0, 0, 2, 0, 0, 0, 2, 0, 0,
    /* Ax */ 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* Bx */ 1, 1, 0, 0, 1, 1, 1, 0, 0, 2, 0, 0, 2, 2, 2, 0,
    /* Cx */ 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* Dx */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
    /* Ex */ 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 2, 2, 2, 0,
    /* Fx */ 1, 1, 0, 0, 0, 1, 1, 0, 0, 2, 0, 0, 0, 2, 2, 0,
};
// clang-format on

// The one CPU record of the machine.
extern Cpu6502 main_cpu;
// N and Z for each result byte.
extern const std::uint8_t zn_table[256];
// Per-instruction hook for tracing and instruction limits; null in normal runs.
extern CpuTraceHook cpu_trace_hook;
// Sees every budget end; null in normal runs, set by the exactness tests.
extern CpuBudgetObserver cpu_budget_observer;

// cpu.cpp
void cpu_reset(Cpu6502& cpu);
// Enters an NMI, or an IRQ while I is clear; any other request does nothing.
void cpu_interrupt(Cpu6502& cpu, std::uint8_t request);

// cpu_run.cpp
// Runs until run_flag is clear before an instruction, the scanline hook answers
// REQ_QUIT or the trace hook returns false; returns pc at that moment.
std::uint16_t cpu_run(Cpu6502& cpu);

}  // namespace tarnwick
