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
    // effects: once an iteration ends in the state it began in, so do all.
    repeating,
    // INX, INY, DEX or DEY and a BNE back to it: a delay of known length.
    counting,
};

// What the loop from `target` back to the branch or jump at `back` is, both
// in the ROM slot that `entry` maps. Its bytes are read through `entry`.
LoopKind loop_kind(PageEntry entry, unsigned target, unsigned back);

}  // namespace tarnwick
