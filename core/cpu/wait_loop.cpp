#include "core/cpu/wait_loop.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"

namespace tarnwick {

LoopSite loop_sites[LOOP_SITES];
LoopPass last_pass;

namespace {

// How an instruction may appear in a repeating loop.
enum class Step : std::uint8_t {
    barred,    // writes memory, moves control, touches the stack or the interrupt mask
    implied,   // registers and flags only
    ram,       // immediate, or a zero-page read (RAM, never the bus)
    absolute,  // a bus read of the operand address
    indexed,   // a bus read of the operand address plus X or Y
};

constexpr auto steps = [] {
    std::array<Step, 256> table{};
    const auto mark = [&table](Step step, std::initializer_list<int> opcodes) {
        for (const int opcode : opcodes) table[static_cast<std::size_t>(opcode)] = step;
    };
    // ASL A, CLC, ROL A, SEC, LSR A, ROR A, DEY, TXA, TYA, TXS, TAY, TAX, CLV,
    // TSX, INY, DEX, CLD, INX, NOP, SED.
    mark(Step::implied, {0x0A, 0x18, 0x2A, 0x38, 0x4A, 0x6A, 0x88, 0x8A, 0x98, 0x9A,
                         0xA8, 0xAA, 0xB8, 0xBA, 0xC8, 0xCA, 0xD8, 0xE8, 0xEA, 0xF8});
    // Immediate: ORA AND EOR ADC LDY LDX LDA CPY CMP CPX SBC.
    mark(Step::ram, {0x09, 0x29, 0x49, 0x69, 0xA0, 0xA2, 0xA9, 0xC0, 0xC9, 0xE0, 0xE9});
    // Zero page, then zero page indexed.
    mark(Step::ram, {0x05, 0x24, 0x25, 0x45, 0x65, 0xA4, 0xA5, 0xA6, 0xC4, 0xC5, 0xE4, 0xE5});
    mark(Step::ram, {0x15, 0x35, 0x55, 0x75, 0xB4, 0xB5, 0xB6, 0xD5, 0xF5});
    mark(Step::absolute, {0x0D, 0x2C, 0x2D, 0x4D, 0x6D, 0xAC, 0xAD, 0xAE, 0xCC, 0xCD, 0xEC, 0xED});
    // Absolute,X then absolute,Y.
    mark(Step::indexed, {0x1D, 0x3D, 0x5D, 0x7D, 0xBC, 0xBD, 0xDD, 0xFD});
    mark(Step::indexed, {0x19, 0x39, 0x59, 0x79, 0xB9, 0xBE, 0xD9, 0xF9});
    return table;
}();

// Reads that change what a later read returns: the PPU data port moves its
// address, the controller port shifts. $2002's clearing is caught by the run
// loop, which compares the status from one iteration to the next.
constexpr unsigned PPU_DATA = 0x2007;
constexpr unsigned CONTROLLER_PORT = 0x4016;

bool reaches(unsigned base, unsigned span, unsigned address) {
    return ((address - base) & 0xFFFF) <= span;
}

bool quiet_read(unsigned base, unsigned span) {
    return !reaches(base, span, PPU_DATA) && !reaches(base, span, CONTROLLER_PORT);
}

bool counting_loop(PageEntry entry, unsigned target, unsigned back) {
    const std::uint8_t counter = page_byte(entry, target);
    const bool steps_a_counter =
        counter == 0xE8 || counter == 0xC8 || counter == 0xCA || counter == 0x88;
    return back == target + 1 && steps_a_counter && page_byte(entry, back) == 0xD0;
}

// The counter reaches zero after a known number of passes; every pass but
// the last takes the branch.
LoopResult skip_count(LoopResult state, std::uint8_t opcode) {
    std::uint8_t& counter = (opcode == 0xE8 || opcode == 0xCA) ? state.x : state.y;
    const bool up = opcode == 0xE8 || opcode == 0xC8;
    const int to_zero = up ? 256 - counter : (counter == 0 ? 256 : counter);
    const std::int32_t pass = cycle_table[opcode] + cycle_table[0xD0] + 1;
    if (state.cycles_left <= 0) return state;
    const std::int32_t passes = std::min(to_zero - 1, (state.cycles_left - 1) / pass);
    if (passes <= 0) return state;
    counter = static_cast<std::uint8_t>(up ? counter + passes : counter - passes);
    state.nz = counter;
    state.cycles_left -= passes * pass;
    return state;
}

// What the loop from `target` back to the branch or jump at `back` is, both
// in the ROM slot that `entry` maps. Its bytes are read through `entry`.
LoopSite loop_site(PageEntry entry, unsigned target, unsigned back) {
    LoopSite site{back, entry, LoopKind::none, 0};
    if (target > back || (target >> 13) != (back >> 13) || target < 0x8000) return site;
    if (counting_loop(entry, target, back)) {
        site.kind = LoopKind::counting;
        return site;
    }
    const std::uint8_t closing = page_byte(entry, back);
    // A taken branch costs one cycle more; JMP costs what the table says.
    std::int32_t cycles = cycle_table[closing] + (closing == 0x4C ? 0 : 1);
    for (unsigned at = target; at < back;) {
        const std::uint8_t opcode = page_byte(entry, at);
        const Step step = steps[opcode];
        if (step == Step::barred) return site;
        const unsigned next = at + 1 + operand_bytes[opcode];
        if (next > back) return site;
        if (step == Step::absolute || step == Step::indexed) {
            const unsigned base = page_word(entry, at + 1);
            if (!quiet_read(base, step == Step::indexed ? 0xFF : 0)) return site;
        }
        cycles += cycle_table[opcode];
        at = next;
    }
    site.kind = LoopKind::repeating;
    site.pass_cycles = cycles;
    return site;
}

}  // namespace

void loop_watch_reset() {
    std::fill(std::begin(loop_sites), std::end(loop_sites), LoopSite{});
    loop_pass_reset();
}

LoopResult loop_skip(std::uint64_t registers, std::int32_t cycles_left, unsigned back,
                     unsigned target, PageEntry entry) {
    const LoopResult state{static_cast<std::uint8_t>(registers >> 8),
                           static_cast<std::uint8_t>(registers >> 16),
                           static_cast<unsigned>(registers >> 40), cycles_left};
    LoopSite& site = loop_sites[back % LOOP_SITES];
    if (site.back != back || site.entry != entry) site = loop_site(entry, target, back);
    switch (site.kind) {
        case LoopKind::repeating:
            return {state.x, state.y, state.nz, skip_repeats(registers, cycles_left, site)};
        case LoopKind::counting: return skip_count(state, page_byte(entry, target));
        case LoopKind::none: break;
    }
    return state;
}


}  // namespace tarnwick
