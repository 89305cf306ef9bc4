// The millisecond clock; tests may install a fake one.
#pragma once

#include <cstdint>

namespace tarnwick {

using ClockSource = std::uint32_t (*)();

// clock.cpp
// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t clock_milliseconds();
// Replaces the clock (null restores the steady clock).
void set_clock_source(ClockSource source);

}  // namespace tarnwick
