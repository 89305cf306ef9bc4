/*
 * Prints one comparable line per frame from three hashes. While attached, on_budget_end folds the
 * CPU's registers and cycle counts into budget_digest each time the observer is called;
 * probe_frame prints that running value beside fresh hashes of the frame buffer and the shown
 * surface. The digest is not reset between frames, so a difference carries on into later lines.
 */
#include "tools/tarnwick-run/probe.h"

#include <cstdio>
#include <cstring>

#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "tools/tarnwick-run/capture.h"

namespace tarnwick {

namespace {

std::uint64_t budget_digest = 0;

// A word-wide mix: the probe hashes a whole surface every frame.
std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
    // The multiplication carries differences upwards only; the shift brings the high bits back
    // down.
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ULL;
    return hash ^ (hash >> 29);
}

// Takes eight bytes at a time and the rest singly: 20 bytes make two words and four single steps.
// memcpy allows any alignment.
std::uint64_t bytes_hash(std::uint64_t hash, const std::uint8_t* bytes, std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = mix(hash, word);
    }
    for (; i < count; ++i) hash = mix(hash, bytes[i]);
    return hash;
}

void on_budget_end(const Cpu6502& cpu) {
    // Each register has its own bits: pc 0 to 15, a from 16, x from 24, and so on.
    const std::uint64_t registers = std::uint64_t{cpu.pc} | std::uint64_t{cpu.a} << 16 |
                                    std::uint64_t{cpu.x} << 24 | std::uint64_t{cpu.y} << 32 |
                                    std::uint64_t{cpu.p} << 40 | std::uint64_t{cpu.s} << 48 |
                                    std::uint64_t{cpu.cli_pending} << 56;
    // The 32-bit casts stop a negative count from spreading its sign: -1 fills only its own half.
    const std::uint64_t budget = static_cast<std::uint32_t>(cpu.cycles_left) |
                                 std::uint64_t{static_cast<std::uint32_t>(cpu.saved_cycles)} << 32;
    budget_digest = mix(mix(budget_digest, registers), budget);
}

// The surface as shown, with its palette when it has one.
std::uint64_t picture_hash() {
    const Surface* shown = shown_surface();
    if (shown == nullptr) return 0;
    std::uint64_t hash =
        bytes_hash(0, shown->pixels(), static_cast<std::size_t>(shown->pitch()) * shown->height());
    if (shown->has_palette())
        hash = bytes_hash(hash, reinterpret_cast<const std::uint8_t*>(shown->palette().data()),
                          sizeof(Palette));
    return hash;
}

}  // namespace

void probe_attach(bool on) {
    budget_digest = 0;
    cpu_budget_observer = on ? on_budget_end : nullptr;
}

void probe_frame(std::uint64_t frame) {
    const std::uint64_t frame_bytes = frame_buffer != nullptr ? frame_hash(*frame_buffer) : 0;
    std::printf("%llu %016llx %016llx %016llx\n", static_cast<unsigned long long>(frame),
                static_cast<unsigned long long>(frame_bytes),
                static_cast<unsigned long long>(budget_digest),
                static_cast<unsigned long long>(picture_hash()));
}

}  // namespace tarnwick
