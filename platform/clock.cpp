/*
 * Reads milliseconds from an installed function or, by default, from the steady clock; the source
 * sits in an atomic pointer, so it can change while other threads read.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>

namespace tarnwick {

namespace {

// The installed fake clock, or null for the steady clock.
std::atomic<ClockSource> clock_source{nullptr};

std::uint32_t steady_milliseconds() {
    const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
    const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count();
    // Keeps the low 32 bits, so a count of 4294967296, about 49.7 days, reads as 0.
    return static_cast<std::uint32_t>(count);
}

}  // namespace

std::uint32_t clock_milliseconds() {
    const ClockSource source = clock_source.load(std::memory_order_acquire);
    return source != nullptr ? source() : steady_milliseconds();
}

void set_clock_source(ClockSource source) { clock_source.store(source, std::memory_order_release); }

}  // namespace tarnwick
