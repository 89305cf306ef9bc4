// Loops the run loop may skip through: a program waiting for the next
// interrupt spins on a few instructions that change nothing, and charging
// their cycles at once lands on the instruction the step-by-step run reaches.
#pragma once

#include <cstdint>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/page_table.h"

namespace tarnwick {

enum class LoopKind : std::uint8_t {
    none,
    // Straight-line code of register operations and reads without side
    // effects: once a pass ends in the state it began in, so do all.
    repeating,
    // INX, INY, DEX or DEY and a BNE back to it: a delay of known length.
    counting,
};

// A branch or jump back met in this run, and what the loop it closes is.
struct LoopSite {
    unsigned back = 0x10000;  // address of the branch or jump; none yet
    PageEntry entry = 0;      // the ROM mapped there when it was looked at
    LoopKind kind = LoopKind::none;
    // Cycles of one pass of a repeating loop, its jump back included.
    std::int32_t pass_cycles = 0;
};

// What a skip leaves: the registers a counting loop steps, and the budget.
struct LoopResult {
    std::uint8_t x, y;
    unsigned nz;
    std::int32_t cycles_left;
};

// The state a repeating loop was in just after its last jump back.
struct LoopPass {
    unsigned back = 0x10000;
    std::uint64_t registers = 0;
    std::uint8_t status = 0;  // $2002 reads clear bits of it
    std::int32_t cycles_left = 0;
};

constexpr unsigned LOOP_SITES = 16;

// The loops met, by the address of their branch or jump.
extern LoopSite loop_sites[LOOP_SITES];
extern LoopPass last_pass;

// wait_loop.cpp
// Forgets every loop: at the start of a run, whose ROM may be another.
void loop_watch_reset();
// Forgets the pass under way: at a budget end that ran an interrupt or may
// have changed what a loop reads.
inline void loop_pass_reset() { last_pass.back = 0x10000; }
// The budget was reloaded from `ended_at` to `period` and nothing a loop
// reads changed: the pass under way goes on, its cycles counted across.
inline void loop_budget_reloaded(std::int32_t ended_at, std::int32_t period) {
    last_pass.cycles_left += period - ended_at;
}
// Control went back from `back` to `target`: charges the whole passes that
// end inside the budget, and steps the counter of a counting loop with them.
// `registers` holds A, X, Y, S and P in bytes 0-4 and from bit 40 on N and
// Z as the run loop keeps them.
LoopResult loop_skip(std::uint64_t registers, std::int32_t cycles_left, unsigned back,
                     unsigned target, PageEntry entry);

// Control went back over the repeating loop of `site`, with `registers` as
// for loop_skip. Two passes in one budget that leave the same registers and
// status repeat for ever: nothing else runs until the budget ends. Whole
// passes are charged; the last, partial one is stepped. Returns the budget.
// Inline: a program waiting for its interrupt comes here every budget.
inline std::int32_t skip_repeats(std::uint64_t registers, std::int32_t cycles_left,
                                 const LoopSite& site) {
    const unsigned back = site.back;
    LoopPass& last = last_pass;
    if (last.back == back && last.registers == registers && last.status == ppu_status &&
        cycles_left > 0) {
        // Exactly one pass's cycles: control never left the loop in between,
        // for leaving it and coming back always costs more.
        const std::int32_t pass = last.cycles_left - cycles_left;
        if (pass == site.pass_cycles) cycles_left -= (cycles_left - 1) / pass * pass;
    }
    last = {back, registers, ppu_status, cycles_left};
    return cycles_left;
}

// The site met before at `back` with the ROM `entry`, or null.
inline const LoopSite* known_loop_site(unsigned back, PageEntry entry) {
    const LoopSite& site = loop_sites[back % LOOP_SITES];
    return site.back == back && site.entry == entry ? &site : nullptr;
}

}  // namespace tarnwick
