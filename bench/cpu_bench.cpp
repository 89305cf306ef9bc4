// Instructions per second of the CPU run loop on a tight counting loop, with
// the scanline hook paused so that only the CPU works.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "core/bus/bus.h"
#include "core/cartridge/page_table.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"

namespace tarnwick {
namespace {

// 256 passes of 256 x 7 instructions, then CLI. Started with I set and
// REQ_QUIT pending, the instruction after CLI ends cpu_run, so every run
// executes the same number of instructions. Position independent.
constexpr std::uint8_t counting_loop[] = {
    0xA0, 0x00,        //        LDY #0
    0xA2, 0x00,        // outer: LDX #0
    0xB5, 0x10,        // inner: LDA $10,X
    0x18,              //        CLC
    0x69, 0x01,        //        ADC #1
    0x95, 0x10,        //        STA $10,X
    0x9D, 0x00, 0x03,  //        STA $0300,X
    0xE8,              //        INX
    0xD0, 0xF3,        //        BNE inner
    0x88,              //        DEY
    0xD0, 0xEE,        //        BNE outer
    0x58,              //        CLI
    0xEA,              //        NOP
};
constexpr std::int64_t LOOP_INSTRUCTIONS = 1 + 256 * (1 + 256 * 7 + 2) + 2;

// Stands in for a cartridge: 32 KB mapped at $8000-$FFFF.
std::uint8_t rom[0x8000];

template <std::size_t Size>
void map_rom(const std::uint8_t (&program)[Size]) {
    std::copy(std::begin(program), std::end(program), rom);
    for (std::uint32_t slot = 4; slot < 8; ++slot)
        cpu_pages[slot] = page_entry(rom + (slot - 4) * 0x2000, slot * 0x2000);
}

void run_loop_at(benchmark::State& state, std::uint16_t origin, std::int64_t instructions) {
    run_flag = 1;
    pause_flag = 1;
    for (auto _ : state) {
        main_cpu = {};
        main_cpu.period = main_cpu.cycles_left = 100;
        main_cpu.pc = origin;
        main_cpu.p = FLAG_U | FLAG_I;
        main_cpu.s = 0xFF;
        main_cpu.pending_interrupt = REQ_QUIT;
        benchmark::DoNotOptimize(cpu_run(main_cpu));
    }
    state.SetItemsProcessed(state.iterations() * instructions);
    run_flag = 0;
    pause_flag = 0;
}

// 256 x 256 passes of the wait most games spend their frames in (compare a
// zero-page flag, branch while it is unchanged), then CLI as above.
constexpr std::uint8_t waiting_loop[] = {
    0xA0, 0x00,  //        LDY #0
    0xA2, 0x00,  // outer: LDX #0
    0xC5, 0x13,  // inner: CMP $13
    0xF0, 0x00,  //        BEQ next (always taken: A and $13 are 0)
    0xCA,        // next:  DEX
    0xD0, 0xF9,  //        BNE inner
    0x88,        //        DEY
    0xD0, 0xF4,  //        BNE outer
    0x58,        //        CLI
    0xEA,        //        NOP
};
constexpr std::int64_t WAITING_INSTRUCTIONS = 1 + 256 * (1 + 256 * 4 + 2) + 2;

void BM_CpuRunFromRam(benchmark::State& state) {
    std::copy(std::begin(counting_loop), std::end(counting_loop), cpu_ram + 0x200);
    run_loop_at(state, 0x0200, LOOP_INSTRUCTIONS);
}
BENCHMARK(BM_CpuRunFromRam)->Unit(benchmark::kMillisecond);

void BM_CpuRunFromRom(benchmark::State& state) {
    map_rom(counting_loop);
    run_loop_at(state, 0x8000, LOOP_INSTRUCTIONS);
}
BENCHMARK(BM_CpuRunFromRom)->Unit(benchmark::kMillisecond);

void BM_CpuWaitFromRom(benchmark::State& state) {
    map_rom(waiting_loop);
    cpu_ram[0x13] = 0;
    run_loop_at(state, 0x8000, WAITING_INSTRUCTIONS);
}
BENCHMARK(BM_CpuWaitFromRom)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarnwick
