#include "core/cpu/cpu.h"

#include "core/bus/bus.h"

namespace tarnwick {

Cpu6502 main_cpu;
CpuTraceHook cpu_trace_hook = nullptr;
CpuBudgetObserver cpu_budget_observer = nullptr;

// clang-format off
// Z for a zero result, N for $80-$FF; merged as p = (p & $7D) | zn_table[result].
namespace {
constexpr std::uint8_t Z = FLAG_Z, N = FLAG_N;
}  // namespace
const std::uint8_t zn_table[256] = {
    //      x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
    /* 0x */ Z, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 1x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 2x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 3x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 4x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 5x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 6x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 7x */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 8x */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* 9x */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Ax */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Bx */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Cx */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Dx */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Ex */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
    /* Fx */ N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N,
};
// clang-format on

namespace {

constexpr std::uint16_t NMI_VECTOR = 0xFFFA;
constexpr std::uint16_t RESET_VECTOR = 0xFFFC;
constexpr std::uint16_t IRQ_VECTOR = 0xFFFE;

void push(Cpu6502& cpu, std::uint8_t value) {
    cpu_ram[0x100 + cpu.s] = value;
    --cpu.s;
}

std::uint16_t read_vector(std::uint16_t vector) {
    const std::uint8_t low = bus_read(vector);
    return static_cast<std::uint16_t>(low | bus_read(vector + 1) << 8);
}

}  // namespace

void cpu_reset(Cpu6502& cpu) {
    cpu.a = cpu.x = cpu.y = 0;
    cpu.p = FLAG_Z | FLAG_U;
    // $FF rather than the $FD a real 6502 leaves after its dummy pushes.
    cpu.s = 0xFF;
    cpu.pc = read_vector(RESET_VECTOR);
    cpu.cycles_left = cpu.period;
    cpu.pending_interrupt = REQ_NONE;
    cpu.cli_pending = 0;
}

void cpu_interrupt(Cpu6502& cpu, std::uint8_t request) {
    const bool taken = request == REQ_NMI || (request == REQ_IRQ && (cpu.p & FLAG_I) == 0);
    if (!taken) return;
    cpu.cycles_left -= 7;
    push(cpu, static_cast<std::uint8_t>(cpu.pc >> 8));
    push(cpu, static_cast<std::uint8_t>(cpu.pc));
    push(cpu, static_cast<std::uint8_t>(cpu.p & ~FLAG_B));
    cpu.p &= static_cast<std::uint8_t>(~FLAG_D);
    // An NMI leaves I as it was, so a handler running with I clear stays interruptible.
    if (request == REQ_IRQ) cpu.p |= FLAG_I;
    cpu.pc = read_vector(request == REQ_IRQ ? IRQ_VECTOR : NMI_VECTOR);
}

}  // namespace tarnwick
