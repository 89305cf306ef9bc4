// Loops the run loop may skip through: a program waiting for the next
// interrupt spins on a few instructions that change nothing, and charging
// their cycles at once lands on the instruction the step-by-step run reaches.
#pragma once

#include <cstdint>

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

constexpr unsigned LOOP_SITES = 16;

// The loops met, by the address of their branch or jump.
extern LoopSite loop_sites[LOOP_SITES];

// wait_loop.cpp
// Forgets every loop: at the start of a run, whose ROM may be another.
void loop_watch_reset();
// Forgets the pass under way: at a budget end that ran an interrupt or may
// have changed what a loop reads.
void loop_pass_reset();
// The budget was reloaded from `ended_at` to `period` and nothing a loop
// reads changed: the pass under way goes on, its cycles counted across.
void loop_budget_reloaded(std::int32_t ended_at, std::int32_t period);
// Control went back from `back` to `target`: charges the whole passes that
// end inside the budget, and steps the counter of a counting loop with them.
// `registers` holds A, X, Y, S and P in bytes 0-4 and from bit 40 on N and
// Z as the run loop keeps them.
LoopResult loop_skip(std::uint64_t registers, std::int32_t cycles_left, unsigned back,
                     unsigned target, PageEntry entry);

// True when the branch or jump at `back` is known to close no loop worth a look.
inline bool loop_known_dull(unsigned back, PageEntry entry) {
    const LoopSite& site = loop_sites[back % LOOP_SITES];
    return site.back == back && site.entry == entry && site.kind == LoopKind::none;
}

}  // namespace tarnwick
