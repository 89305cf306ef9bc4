// The run loop and the instruction set: one switch over the opcode byte,
// each case built from an addressing helper and an operation helper.
#include <atomic>
#include <cstdio>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"
#include "core/cpu/wait_loop.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"

namespace tarnwick {

namespace {

using Byte = std::uint8_t;
using Word = std::uint16_t;

constexpr Word IRQ_VECTOR = 0xFFFE;
// Never the start of a ROM slot: pc, even at $10000-$10002 where it may
// stand for a moment, always lies more than a slot away from it.
constexpr unsigned NO_SLOT = 15u << 13;
// Instructions starting below slot + SLOT_REACH fit wholly in the slot.
constexpr unsigned SLOT_REACH = 0x1FFE;
// The registers, in locals the compiler can keep in machine registers; the
// rest of the record (interrupt state, reporting) is used in place. store()
// brings the record up to date wherever someone else may look at it.
struct Registers {
    explicit Registers(Cpu6502& cpu) : record(cpu) { load(); }

    void store() const {
        record.pc = static_cast<Word>(pc());
        record.a = a;
        record.p = status();
        record.x = x;
        record.y = y;
        record.s = s;
        record.cycles_left = cycles_left;
    }

    void load() {
        a = record.a;
        set_status(record.p);
        x = record.x;
        y = record.y;
        s = record.s;
        cycles_left = record.cycles_left;
        forget_slot(record.pc);
    }

    // The address of the next code byte; $10000-$10002 after an instruction at the top.
    unsigned pc() const { return static_cast<unsigned>(ip - code_entry); }

    // No slot kept: the next fetch takes the slot of `at`, or reads through the bus.
    void forget_slot(unsigned at) {
        code_slot = NO_SLOT;
        code_entry = 0;
        code_limit = 0;
        dull_branch = 0;
        ip = at;
    }

    // Control moves to `target`; the slot is kept only while the target lies in it.
    void jump(unsigned target) {
        ip = code_entry + target;
        if (target - code_slot >= SLOT_REACH) code_limit = 0;
    }

    // P, from p for the other flags and nz for N and Z.
    Byte status() const {
        return Byte((p & 0x7D) | ((nz & 0x180) != 0 ? FLAG_N : 0) |
                    ((nz & 0xFF) == 0 ? FLAG_Z : 0));
    }
    void set_status(Byte value) {
        p = value;
        nz = static_cast<unsigned>(value & FLAG_N) << 1 | ((value & FLAG_Z) != 0 ? 0 : 1);
    }
    bool negative() const { return (nz & 0x180) != 0; }
    bool zero() const { return (nz & 0xFF) == 0; }

    Cpu6502& record;
    // code_entry + pc: where the next code byte is seen. Fetches go through
    // it alone while it stays below code_limit, the end of the reach of the
    // kept slot, or 0 when none is kept; any other move of control checks
    // the lower end itself.
    std::uintptr_t ip = 0;
    std::uintptr_t code_limit = 0;
    Byte a = 0, p = 0, x = 0, y = 0, s = 0;
    // N and Z as the last result left them, so that setting them costs one
    // store: Z while the low byte is zero, N while bit 7 or bit 8 is set.
    // BIT and a restored P, whose N is not bit 7 of that byte, use bit 8.
    unsigned nz = 0;
    std::int32_t cycles_left = 0;
    // The start of the ROM slot the program last ran from, and that slot's
    // page entry, kept while nothing can have remapped it. While an
    // instruction runs that lies only partly in the slot, or outside the
    // ROM, the entry points its operand bytes at a copy of them.
    unsigned code_slot = NO_SLOT;
    PageEntry code_entry = 0;
    // Where the last branch back that closes no skippable loop lies (entry
    // plus address), while the slot it was met in stays kept: the program
    // looping through it meets it on every pass.
    std::uintptr_t dull_branch = 0;
    // Whether wait loops are skipped through; traced runs step every instruction.
    bool skip_loops = false;
};

// Only writes reach a mapper, and internal RAM has none: the kept slot's
// entry is read again after any other write, which may have remapped it.
inline void write(Registers& r, Word address, Byte value) {
    bus_store(address, value);
    if (address < 0x2000 || r.code_slot == NO_SLOT) return;
    const PageEntry now = cpu_pages[r.code_slot >> 13];
    if (now == r.code_entry) return;
    const PageEntry moved = now - r.code_entry;
    r.code_entry = now;
    r.dull_branch = 0;
    r.ip += moved;
    if (r.code_limit != 0) r.code_limit += moved;
}

// Operands and effective addresses. Every operand byte is the one the bus
// showed at its address when the instruction started: ROM through the kept
// page entry, anything else through its copy.


// Branches ($10, $30 ... $F0) test N, V, C or Z by bits 7-6 against bit 5.
bool branch_taken(Byte opcode, Byte p, unsigned nz) {
    bool set = false;
    switch (opcode >> 6) {
        case 0: set = (nz & 0x180) != 0; break;
        case 1: set = (p & FLAG_V) != 0; break;
        case 2: set = (p & FLAG_C) != 0; break;
        default: set = (nz & 0xFF) == 0; break;
    }
    return set == ((opcode & 0x20) != 0);
}

// The operand bytes of an instruction that does not lie wholly in one ROM
// slot, read in order before the instruction runs, as it would read them.
Byte operand_copy[2];

struct CodeStart {
    PageEntry entry;
    unsigned slot;
    unsigned opcode;
};

// The opcode at `at` (below $10000) and where its operands are found.
[[gnu::noinline]] CodeStart start_outside(unsigned at, Byte p, unsigned nz) {
    const Byte opcode = bus_read(static_cast<Word>(at));
    unsigned count = operand_bytes[opcode];
    if ((opcode & 0x1F) == 0x10 && !branch_taken(opcode, p, nz)) count = 0;
    if (at >= 0x8000 && (at & 0x1FFF) + count <= 0x1FFF) {
        const unsigned slot = at & 0xE000;
        return {cpu_pages[slot >> 13], slot, opcode};
    }
    for (unsigned i = 0; i < count; ++i)
        operand_copy[i] = bus_read(static_cast<Word>((at + 1 + i) & 0xFFFF));
    const auto copy = reinterpret_cast<PageEntry>(operand_copy);
    return {copy - (at + 1), NO_SLOT, opcode};
}

inline Byte code_byte(std::uintptr_t at) { return *reinterpret_cast<const Byte*>(at); }

// Another slot, or the same after a budget end or a jump: taken here, as often as that is.
inline Byte fetch_opcode_elsewhere(Registers& r) {
    // pc may stand at $10000-$10002 after the last instruction, or past
    // either end after a branch.
    const unsigned at = r.pc() & 0xFFFF;
    if (at >= 0x8000 && (at & 0x1FFF) < SLOT_REACH) {
        r.code_slot = at & 0xE000;
        r.code_entry = cpu_pages[at >> 13];
        r.code_limit = r.code_entry + r.code_slot + SLOT_REACH;
        r.ip = r.code_entry + at + 1;
        r.dull_branch = 0;
        return page_byte(r.code_entry, at);
    }
    const CodeStart start = start_outside(at, r.p, r.nz);
    r.code_slot = start.slot;
    r.code_entry = start.entry;
    r.code_limit = start.slot != NO_SLOT ? start.entry + start.slot + SLOT_REACH : 0;
    r.ip = start.entry + at + 1;
    r.dull_branch = 0;
    return static_cast<Byte>(start.opcode);
}

// The opcode: through the kept entry while its instruction fits in the slot.
inline Byte fetch_opcode(Registers& r) {
    if (r.ip < r.code_limit) [[likely]]
        return code_byte(r.ip++);
    return fetch_opcode_elsewhere(r);
}

inline Byte fetch(Registers& r) { return code_byte(r.ip++); }

inline Word fetch_word(Registers& r) {
    const Word word = Word(code_byte(r.ip) | code_byte(r.ip + 1) << 8);
    r.ip += 2;
    return word;
}

inline Byte immediate(Registers& r) { return fetch(r); }
inline Byte zero_page(Registers& r) { return fetch(r); }
inline Byte zero_page_x(Registers& r) { return Byte(fetch(r) + r.x); }
inline Byte zero_page_y(Registers& r) { return Byte(fetch(r) + r.y); }
inline Word absolute(Registers& r) { return fetch_word(r); }
inline Word absolute_x(Registers& r) { return Word(fetch_word(r) + r.x); }
inline Word absolute_y(Registers& r) { return Word(fetch_word(r) + r.y); }

// Two consecutive RAM bytes with no wrap: a pointer at $FF takes its high byte from $0100.
inline Word zero_page_pointer(Byte address) {
    return Word(cpu_ram[address] | cpu_ram[address + 1] << 8);
}

inline Word indirect_x(Registers& r) { return zero_page_pointer(zero_page_x(r)); }
inline Word indirect_y(Registers& r) { return Word(zero_page_pointer(zero_page(r)) + r.y); }

inline Word read_vector(Word vector) {
    const Byte low = bus_read(vector);
    return Word(low | bus_read(Word(vector + 1)) << 8);
}

// The stack page lives in RAM and never goes through the bus.
inline void push(Registers& r, Byte value) { cpu_ram[0x100 + r.s--] = value; }
inline Byte pull(Registers& r) { return cpu_ram[0x100 + ++r.s]; }

// Flags.

inline void set_zn(Registers& r, Byte result) { r.nz = result; }

inline void set_flag(Registers& r, Byte flag, bool on) {
    r.p = on ? Byte(r.p | flag) : Byte(r.p & ~flag);
}

// Loads, logic, compares.

inline void lda(Registers& r, Byte value) { set_zn(r, r.a = value); }
inline void ldx(Registers& r, Byte value) { set_zn(r, r.x = value); }
inline void ldy(Registers& r, Byte value) { set_zn(r, r.y = value); }
inline void ora(Registers& r, Byte value) { lda(r, r.a | value); }
inline void and_(Registers& r, Byte value) { lda(r, r.a & value); }
inline void eor(Registers& r, Byte value) { lda(r, r.a ^ value); }

inline void compare(Registers& r, Byte held, Byte value) {
    const Byte carry = held >= value ? FLAG_C : 0;
    r.p = Byte((r.p & ~FLAG_C) | carry);
    r.nz = Byte(held - value);
}

inline void bit(Registers& r, Byte value) {
    r.p = Byte((r.p & ~FLAG_V) | (value & FLAG_V));
    r.nz = static_cast<unsigned>(value & FLAG_N) << 1 | (r.a & value);
}

// Arithmetic. SBC in binary is ADC of the operand's complement.

inline void add_binary(Registers& r, Byte value) {
    const unsigned sum = r.a + value + (r.p & FLAG_C);
    set_flag(r, FLAG_V, (~(r.a ^ value) & (r.a ^ sum) & 0x80) != 0);
    set_flag(r, FLAG_C, sum > 0xFF);
    lda(r, Byte(sum));
}

// Packed decimal, one digit at a time, in 8-bit intermediates; only C changes.
void adc_decimal(Registers& r, Byte value) {
    Byte low = (r.a & 0x0F) + (value & 0x0F) + (r.p & FLAG_C);
    Byte high = (r.a >> 4) + (value >> 4);
    if (low > 9) {
        low += 6;
        ++high;
    }
    if (high > 9) high += 6;
    r.a = Byte(high << 4 | (low & 0x0F));
    set_flag(r, FLAG_C, high > 15);
}

// The borrow out of the low digit is taken from the raw difference, before its adjustment.
void sbc_decimal(Registers& r, Byte value) {
    Byte low = (r.a & 0x0F) - (value & 0x0F) - (1 - (r.p & FLAG_C));
    const bool borrow = (low & 0x10) != 0;
    if (borrow) low -= 6;
    Byte high = (r.a >> 4) - (value >> 4) - (borrow ? 1 : 0);
    if ((high & 0x10) != 0) high -= 6;
    r.a = Byte(high << 4 | (low & 0x0F));
    set_flag(r, FLAG_C, high <= 15);
}

inline void adc(Registers& r, Byte value) {
    if ((r.p & FLAG_D) != 0) return adc_decimal(r, value);
    add_binary(r, value);
}

inline void sbc(Registers& r, Byte value) {
    if ((r.p & FLAG_D) != 0) return sbc_decimal(r, value);
    add_binary(r, Byte(~value));
}

// Shifts, rotates, increments: value in, new value out, flags set.

inline Byte asl(Registers& r, Byte value) {
    set_flag(r, FLAG_C, (value & 0x80) != 0);
    set_zn(r, value = Byte(value << 1));
    return value;
}

inline Byte lsr(Registers& r, Byte value) {
    set_flag(r, FLAG_C, (value & 0x01) != 0);
    set_zn(r, value = Byte(value >> 1));
    return value;
}

inline Byte rol(Registers& r, Byte value) {
    const Byte result = Byte(value << 1 | (r.p & FLAG_C));
    set_flag(r, FLAG_C, (value & 0x80) != 0);
    set_zn(r, result);
    return result;
}

inline Byte ror(Registers& r, Byte value) {
    const Byte result = Byte(value >> 1 | (r.p & FLAG_C) << 7);
    set_flag(r, FLAG_C, (value & 0x01) != 0);
    set_zn(r, result);
    return result;
}

inline Byte inc(Registers& r, Byte value) {
    set_zn(r, ++value);
    return value;
}

inline Byte dec(Registers& r, Byte value) {
    set_zn(r, --value);
    return value;
}

using Modify = Byte (*)(Registers&, Byte);

template <Modify Operation>
inline void modify_zero_page(Registers& r, Byte address) {
    cpu_ram[address] = Operation(r, cpu_ram[address]);
}

// One read and one write of the new value; the old value is not written back first.
template <Modify Operation>
inline void modify(Registers& r, Word address) {
    write(r, address, Operation(r, bus_read(address)));
}

// Wait loops. A program waiting for an interrupt spins until the budget
// ends; charging the spin's cycles at once leaves the budget to end on the
// same instruction, in the same state, as stepping would.

// Control went back from the instruction at `back` to pc.
inline void jumped_back(Registers& r, unsigned back) {
    if (!r.skip_loops || (back & 0xE000) != r.code_slot) return;
    const LoopSite* const site = known_loop_site(back, r.code_entry);
    if (site != nullptr && site->kind == LoopKind::none) {
        r.dull_branch = r.code_entry + back;
        return;
    }
    // Packed here, so that the registers need no home in memory for the call.
    const std::uint64_t registers = std::uint64_t{r.a} | std::uint64_t{r.x} << 8 |
                                    std::uint64_t{r.y} << 16 | std::uint64_t{r.s} << 24 |
                                    std::uint64_t{r.p} << 32 | std::uint64_t{r.nz} << 40;
    // A loop that only waits, the one met at nearly every budget, without a call.
    if (site != nullptr && site->kind == LoopKind::repeating) {
        r.cycles_left = skip_repeats(registers, r.cycles_left, *site);
        return;
    }
    const LoopResult after =
        loop_skip(registers, r.cycles_left, back, r.pc() & 0xFFFF, r.code_entry);
    r.x = after.x;
    r.y = after.y;
    r.nz = after.nz;
    r.cycles_left = after.cycles_left;
}

// Branches and jumps.

// The offset byte is read only when the branch is taken; crossing a page costs nothing.
// A target past either end of the sequence reads as its 16-bit address at the next fetch.
inline void branch(Registers& r, bool taken) {
    if (!taken) {
        ++r.ip;
        return;
    }
    const auto offset = static_cast<std::int8_t>(fetch(r));
    r.ip += static_cast<std::uintptr_t>(std::intptr_t{offset});
    --r.cycles_left;
    // Forward, only the upper end can be passed, and the fetch checks that.
    if (offset >= 0) return;
    if (r.ip - (r.code_limit - SLOT_REACH) >= SLOT_REACH) r.code_limit = 0;
    if (r.ip - static_cast<std::uintptr_t>(std::intptr_t{offset}) - 2 == r.dull_branch) return;
    jumped_back(r, (r.pc() - offset - 2) & 0xFFFF);
}

inline void jmp(Registers& r) {
    const unsigned back = (r.pc() - 1) & 0xFFFF;
    const Word target = absolute(r);
    r.jump(target);
    if (target <= back) jumped_back(r, back);
}

// The high byte comes from pointer + 1 with a full carry: JMP ($30FF) reads $30FF and $3100.
inline void jmp_indirect(Registers& r) {
    const Word pointer = fetch_word(r);
    r.jump(read_vector(pointer));
}

// Pushes the address of its own last operand byte; RTS adds the missing 1.
inline void jsr(Registers& r) {
    const Byte low = fetch(r);
    const Word target = Word(low | code_byte(r.ip) << 8);
    const unsigned last = r.pc();
    push(r, Byte(last >> 8));
    push(r, Byte(last));
    r.jump(target);
}

inline void rts(Registers& r) {
    const Byte low = pull(r);
    r.jump(Word((low | pull(r) << 8) + 1));
}

inline void rti(Registers& r) {
    r.set_status(pull(r) | FLAG_U);
    const Byte low = pull(r);
    r.jump(Word(low | pull(r) << 8));
}

inline void brk(Registers& r) {
    const unsigned next = (r.pc() + 1) & 0xFFFF;
    push(r, Byte(next >> 8));
    push(r, Byte(next));
    push(r, r.status() | FLAG_B);
    r.p = Byte((r.p & ~FLAG_D) | FLAG_I);
    r.jump(read_vector(IRQ_VECTOR));
}

// Status changes that can release a held-back interrupt: it is then taken
// after one more instruction, by shrinking the budget to a single cycle.

inline void arm_delayed_interrupt(Registers& r) {
    r.record.cli_pending = 1;
    r.record.saved_cycles = r.cycles_left;
    r.cycles_left = 1;
}

inline void release_interrupt_mask(Registers& r, Byte before) {
    const bool released = (before & FLAG_I) != 0 && (r.p & FLAG_I) == 0;
    if (released && r.record.pending_interrupt != 0) arm_delayed_interrupt(r);
}

inline void cli(Registers& r) {
    const Byte before = r.p;
    r.p &= Byte(~FLAG_I);
    release_interrupt_mask(r, before);
}

// B is taken from the stack like any other bit; bit 5 always reads 1.
inline void plp(Registers& r) {
    const Byte before = r.p;
    r.set_status(pull(r) | FLAG_U);
    release_interrupt_mask(r, before);
}

// Opcodes outside the documented set: a one-byte no operation, reported on request.
void report_bad_opcode(Registers& r) {
    const Word at = Word(r.pc() - 1);
    std::printf("[M6502 %lX] Unrecognized instruction: $%02X at PC=$%04X\n",
                static_cast<unsigned long>(r.record.instance_tag), unsigned{bus_read(at)},
                unsigned{at});
    r.record.trace_request = 1;
}

inline void bad_opcode(Registers& r, Byte opcode) {
    r.cycles_left -= cycle_table[opcode];
    if (r.record.report_bad_opcodes != 0) report_bad_opcode(r);
}

// Each case charges its own cost, a constant, before it runs.
template <Byte Opcode>
inline void charge(Registers& r) {
    r.cycles_left -= cycle_table[Opcode];
}

// The budget is spent. Returns true when the loop must stop.
bool end_of_budget(Cpu6502& cpu) {
    if (cpu_budget_observer != nullptr) cpu_budget_observer(cpu);
    const std::int32_t ended_at = cpu.cycles_left;
    const std::uint8_t status = ppu_status;
    bool quiet = true;
    // The window thread's Reset and register edits land here, between two instructions.
    if (hold_request.load(std::memory_order_relaxed) != 0) {
        hold_point(cpu);
        quiet = false;
    }
    std::uint8_t request = REQ_NONE;
    if (cpu.cli_pending != 0) {
        request = cpu.pending_interrupt;
        cpu.cycles_left += cpu.saved_cycles - 1;
        cpu.cli_pending = 0;
        quiet = false;
    } else {
        request = scanline_hook(cpu);
        // A reload, not a carry: the overshoot below zero is dropped.
        cpu.cycles_left = cpu.period;
    }
    if (request == REQ_QUIT) return true;
    cpu_interrupt(cpu, request);
    // A wait loop's pass runs on across a budget end that changed nothing it can read.
    if (quiet && request == REQ_NONE && ppu_status == status)
        loop_budget_reloaded(ended_at, cpu.period);
    else
        loop_pass_reset();
    return false;
}

// Nothing at this budget end changes the record: no hold for the window
// thread, no interrupt released a moment ago.
inline bool record_left_alone(const Cpu6502& cpu) {
    return hold_request.load(std::memory_order_relaxed) == 0 && cpu.cli_pending == 0;
}

// end_of_budget for such a budget end, with the registers left in place and
// the slot kept: the hook writes no memory a mapper can see. Only an
// interrupt, and an observer, which only reads, need the record. Returns
// true when the loop must stop.
inline bool quiet_budget_end(Cpu6502& cpu, Registers& r) {
    if (cpu_budget_observer != nullptr) {
        r.store();
        cpu_budget_observer(cpu);
    }
    const std::int32_t ended_at = r.cycles_left;
    const std::uint8_t status = ppu_status;
    const std::uint8_t request = scanline_hook(cpu);
    r.cycles_left = cpu.period;
    if (request == REQ_QUIT) return true;
    if (request != REQ_NONE) {
        r.store();
        cpu_interrupt(cpu, request);
        loop_pass_reset();
        r.load();
        return false;
    }
    if (ppu_status == status)
        loop_budget_reloaded(ended_at, cpu.period);
    else
        loop_pass_reset();
    return false;
}

// The registers live in a local copy, and every helper is folded into the
// loop, so that they stay in machine registers; the record is brought up to
// date wherever someone else may look at it. One case per documented opcode;
// every other byte reaches bad_opcode.
template <bool Traced>
[[gnu::flatten]] std::uint16_t run_loop(Cpu6502& cpu, CpuTraceHook hook) {
    Registers r(cpu);
    r.skip_loops = !Traced && fast_paths_enabled;
    loop_watch_reset();
    while (run_flag.load(std::memory_order_relaxed) != 0) {
        if constexpr (Traced) {
            r.store();
            if (!hook(cpu)) break;
            // The hook may have remapped the slot the program runs in.
            r.forget_slot(r.pc());
        }
        const Byte opcode = fetch_opcode(r);
        switch (opcode) {
            // clang-format off
            case 0x00: charge<0x00>(r); brk(r); break;
            case 0x01: charge<0x01>(r); ora(r, bus_read(indirect_x(r))); break;
            case 0x05: charge<0x05>(r); ora(r, cpu_ram[zero_page(r)]); break;
            case 0x06: charge<0x06>(r); modify_zero_page<asl>(r, zero_page(r)); break;
            case 0x08: charge<0x08>(r); push(r, r.status()); break;
            case 0x09: charge<0x09>(r); ora(r, immediate(r)); break;
            case 0x0A: charge<0x0A>(r); r.a = asl(r, r.a); break;
            case 0x0D: charge<0x0D>(r); ora(r, bus_read(absolute(r))); break;
            case 0x0E: charge<0x0E>(r); modify<asl>(r, absolute(r)); break;
            case 0x10: charge<0x10>(r); branch(r, !r.negative()); break;
            case 0x11: charge<0x11>(r); ora(r, bus_read(indirect_y(r))); break;
            case 0x15: charge<0x15>(r); ora(r, cpu_ram[zero_page_x(r)]); break;
            case 0x16: charge<0x16>(r); modify_zero_page<asl>(r, zero_page_x(r)); break;
            case 0x18: charge<0x18>(r); r.p &= Byte(~FLAG_C); break;
            case 0x19: charge<0x19>(r); ora(r, bus_read(absolute_y(r))); break;
            case 0x1D: charge<0x1D>(r); ora(r, bus_read(absolute_x(r))); break;
            case 0x1E: charge<0x1E>(r); modify<asl>(r, absolute_x(r)); break;
            case 0x20: charge<0x20>(r); jsr(r); break;
            case 0x21: charge<0x21>(r); and_(r, bus_read(indirect_x(r))); break;
            case 0x24: charge<0x24>(r); bit(r, cpu_ram[zero_page(r)]); break;
            case 0x25: charge<0x25>(r); and_(r, cpu_ram[zero_page(r)]); break;
            case 0x26: charge<0x26>(r); modify_zero_page<rol>(r, zero_page(r)); break;
            case 0x28: charge<0x28>(r); plp(r); break;
            case 0x29: charge<0x29>(r); and_(r, immediate(r)); break;
            case 0x2A: charge<0x2A>(r); r.a = rol(r, r.a); break;
            case 0x2C: charge<0x2C>(r); bit(r, bus_read(absolute(r))); break;
            case 0x2D: charge<0x2D>(r); and_(r, bus_read(absolute(r))); break;
            case 0x2E: charge<0x2E>(r); modify<rol>(r, absolute(r)); break;
            case 0x30: charge<0x30>(r); branch(r, r.negative()); break;
            case 0x31: charge<0x31>(r); and_(r, bus_read(indirect_y(r))); break;
            case 0x35: charge<0x35>(r); and_(r, cpu_ram[zero_page_x(r)]); break;
            case 0x36: charge<0x36>(r); modify_zero_page<rol>(r, zero_page_x(r)); break;
            case 0x38: charge<0x38>(r); r.p |= FLAG_C; break;
            case 0x39: charge<0x39>(r); and_(r, bus_read(absolute_y(r))); break;
            case 0x3D: charge<0x3D>(r); and_(r, bus_read(absolute_x(r))); break;
            case 0x3E: charge<0x3E>(r); modify<rol>(r, absolute_x(r)); break;
            case 0x40: charge<0x40>(r); rti(r); break;
            case 0x41: charge<0x41>(r); eor(r, bus_read(indirect_x(r))); break;
            case 0x45: charge<0x45>(r); eor(r, cpu_ram[zero_page(r)]); break;
            case 0x46: charge<0x46>(r); modify_zero_page<lsr>(r, zero_page(r)); break;
            case 0x48: charge<0x48>(r); push(r, r.a); break;
            case 0x49: charge<0x49>(r); eor(r, immediate(r)); break;
            case 0x4A: charge<0x4A>(r); r.a = lsr(r, r.a); break;
            case 0x4C: charge<0x4C>(r); jmp(r); break;
            case 0x4D: charge<0x4D>(r); eor(r, bus_read(absolute(r))); break;
            case 0x4E: charge<0x4E>(r); modify<lsr>(r, absolute(r)); break;
            case 0x50: charge<0x50>(r); branch(r, (r.p & FLAG_V) == 0); break;
            case 0x51: charge<0x51>(r); eor(r, bus_read(indirect_y(r))); break;
            case 0x55: charge<0x55>(r); eor(r, cpu_ram[zero_page_x(r)]); break;
            case 0x56: charge<0x56>(r); modify_zero_page<lsr>(r, zero_page_x(r)); break;
            case 0x58: charge<0x58>(r); cli(r); break;
            case 0x59: charge<0x59>(r); eor(r, bus_read(absolute_y(r))); break;
            case 0x5D: charge<0x5D>(r); eor(r, bus_read(absolute_x(r))); break;
            case 0x5E: charge<0x5E>(r); modify<lsr>(r, absolute_x(r)); break;
            case 0x60: charge<0x60>(r); rts(r); break;
            case 0x61: charge<0x61>(r); adc(r, bus_read(indirect_x(r))); break;
            case 0x65: charge<0x65>(r); adc(r, cpu_ram[zero_page(r)]); break;
            case 0x66: charge<0x66>(r); modify_zero_page<ror>(r, zero_page(r)); break;
            case 0x68: charge<0x68>(r); lda(r, pull(r)); break;
            case 0x69: charge<0x69>(r); adc(r, immediate(r)); break;
            case 0x6A: charge<0x6A>(r); r.a = ror(r, r.a); break;
            case 0x6C: charge<0x6C>(r); jmp_indirect(r); break;
            case 0x6D: charge<0x6D>(r); adc(r, bus_read(absolute(r))); break;
            case 0x6E: charge<0x6E>(r); modify<ror>(r, absolute(r)); break;
            case 0x70: charge<0x70>(r); branch(r, (r.p & FLAG_V) != 0); break;
            case 0x71: charge<0x71>(r); adc(r, bus_read(indirect_y(r))); break;
            case 0x75: charge<0x75>(r); adc(r, cpu_ram[zero_page_x(r)]); break;
            case 0x76: charge<0x76>(r); modify_zero_page<ror>(r, zero_page_x(r)); break;
            case 0x78: charge<0x78>(r); r.p |= FLAG_I; break;
            case 0x79: charge<0x79>(r); adc(r, bus_read(absolute_y(r))); break;
            case 0x7D: charge<0x7D>(r); adc(r, bus_read(absolute_x(r))); break;
            case 0x7E: charge<0x7E>(r); modify<ror>(r, absolute_x(r)); break;
            case 0x81: charge<0x81>(r); write(r, indirect_x(r), r.a); break;
            case 0x84: charge<0x84>(r); cpu_ram[zero_page(r)] = r.y; break;
            case 0x85: charge<0x85>(r); cpu_ram[zero_page(r)] = r.a; break;
            case 0x86: charge<0x86>(r); cpu_ram[zero_page(r)] = r.x; break;
            case 0x88: charge<0x88>(r); ldy(r, Byte(r.y - 1)); break;
            case 0x8A: charge<0x8A>(r); lda(r, r.x); break;
            case 0x8C: charge<0x8C>(r); write(r, absolute(r), r.y); break;
            case 0x8D: charge<0x8D>(r); write(r, absolute(r), r.a); break;
            case 0x8E: charge<0x8E>(r); write(r, absolute(r), r.x); break;
            case 0x90: charge<0x90>(r); branch(r, (r.p & FLAG_C) == 0); break;
            case 0x91: charge<0x91>(r); write(r, indirect_y(r), r.a); break;
            case 0x94: charge<0x94>(r); cpu_ram[zero_page_x(r)] = r.y; break;
            case 0x95: charge<0x95>(r); cpu_ram[zero_page_x(r)] = r.a; break;
            case 0x96: charge<0x96>(r); cpu_ram[zero_page_y(r)] = r.x; break;
            case 0x98: charge<0x98>(r); lda(r, r.y); break;
            case 0x99: charge<0x99>(r); write(r, absolute_y(r), r.a); break;
            case 0x9A: charge<0x9A>(r); r.s = r.x; break;
            case 0x9D: charge<0x9D>(r); write(r, absolute_x(r), r.a); break;
            case 0xA0: charge<0xA0>(r); ldy(r, immediate(r)); break;
            case 0xA1: charge<0xA1>(r); lda(r, bus_read(indirect_x(r))); break;
            case 0xA2: charge<0xA2>(r); ldx(r, immediate(r)); break;
            case 0xA4: charge<0xA4>(r); ldy(r, cpu_ram[zero_page(r)]); break;
            case 0xA5: charge<0xA5>(r); lda(r, cpu_ram[zero_page(r)]); break;
            case 0xA6: charge<0xA6>(r); ldx(r, cpu_ram[zero_page(r)]); break;
            case 0xA8: charge<0xA8>(r); ldy(r, r.a); break;
            case 0xA9: charge<0xA9>(r); lda(r, immediate(r)); break;
            case 0xAA: charge<0xAA>(r); ldx(r, r.a); break;
            case 0xAC: charge<0xAC>(r); ldy(r, bus_read(absolute(r))); break;
            case 0xAD: charge<0xAD>(r); lda(r, bus_read(absolute(r))); break;
            case 0xAE: charge<0xAE>(r); ldx(r, bus_read(absolute(r))); break;
            case 0xB0: charge<0xB0>(r); branch(r, (r.p & FLAG_C) != 0); break;
            case 0xB1: charge<0xB1>(r); lda(r, bus_read(indirect_y(r))); break;
            case 0xB4: charge<0xB4>(r); ldy(r, cpu_ram[zero_page_x(r)]); break;
            case 0xB5: charge<0xB5>(r); lda(r, cpu_ram[zero_page_x(r)]); break;
            case 0xB6: charge<0xB6>(r); ldx(r, cpu_ram[zero_page_y(r)]); break;
            case 0xB8: charge<0xB8>(r); r.p &= Byte(~FLAG_V); break;
            case 0xB9: charge<0xB9>(r); lda(r, bus_read(absolute_y(r))); break;
            case 0xBA: charge<0xBA>(r); ldx(r, r.s); break;
            case 0xBC: charge<0xBC>(r); ldy(r, bus_read(absolute_x(r))); break;
            case 0xBD: charge<0xBD>(r); lda(r, bus_read(absolute_x(r))); break;
            case 0xBE: charge<0xBE>(r); ldx(r, bus_read(absolute_y(r))); break;
            case 0xC0: charge<0xC0>(r); compare(r, r.y, immediate(r)); break;
            case 0xC1: charge<0xC1>(r); compare(r, r.a, bus_read(indirect_x(r))); break;
            case 0xC4: charge<0xC4>(r); compare(r, r.y, cpu_ram[zero_page(r)]); break;
            case 0xC5: charge<0xC5>(r); compare(r, r.a, cpu_ram[zero_page(r)]); break;
            case 0xC6: charge<0xC6>(r); modify_zero_page<dec>(r, zero_page(r)); break;
            case 0xC8: charge<0xC8>(r); ldy(r, Byte(r.y + 1)); break;
            case 0xC9: charge<0xC9>(r); compare(r, r.a, immediate(r)); break;
            case 0xCA: charge<0xCA>(r); ldx(r, Byte(r.x - 1)); break;
            case 0xCC: charge<0xCC>(r); compare(r, r.y, bus_read(absolute(r))); break;
            case 0xCD: charge<0xCD>(r); compare(r, r.a, bus_read(absolute(r))); break;
            case 0xCE: charge<0xCE>(r); modify<dec>(r, absolute(r)); break;
            case 0xD0: charge<0xD0>(r); branch(r, !r.zero()); break;
            case 0xD1: charge<0xD1>(r); compare(r, r.a, bus_read(indirect_y(r))); break;
            case 0xD5: charge<0xD5>(r); compare(r, r.a, cpu_ram[zero_page_x(r)]); break;
            case 0xD6: charge<0xD6>(r); modify_zero_page<dec>(r, zero_page_x(r)); break;
            case 0xD8: charge<0xD8>(r); r.p &= Byte(~FLAG_D); break;
            case 0xD9: charge<0xD9>(r); compare(r, r.a, bus_read(absolute_y(r))); break;
            case 0xDD: charge<0xDD>(r); compare(r, r.a, bus_read(absolute_x(r))); break;
            case 0xDE: charge<0xDE>(r); modify<dec>(r, absolute_x(r)); break;
            case 0xE0: charge<0xE0>(r); compare(r, r.x, immediate(r)); break;
            case 0xE1: charge<0xE1>(r); sbc(r, bus_read(indirect_x(r))); break;
            case 0xE4: charge<0xE4>(r); compare(r, r.x, cpu_ram[zero_page(r)]); break;
            case 0xE5: charge<0xE5>(r); sbc(r, cpu_ram[zero_page(r)]); break;
            case 0xE6: charge<0xE6>(r); modify_zero_page<inc>(r, zero_page(r)); break;
            case 0xE8: charge<0xE8>(r); ldx(r, Byte(r.x + 1)); break;
            case 0xE9: charge<0xE9>(r); sbc(r, immediate(r)); break;
            case 0xEA: charge<0xEA>(r); break;
            case 0xEC: charge<0xEC>(r); compare(r, r.x, bus_read(absolute(r))); break;
            case 0xED: charge<0xED>(r); sbc(r, bus_read(absolute(r))); break;
            case 0xEE: charge<0xEE>(r); modify<inc>(r, absolute(r)); break;
            case 0xF0: charge<0xF0>(r); branch(r, r.zero()); break;
            case 0xF1: charge<0xF1>(r); sbc(r, bus_read(indirect_y(r))); break;
            case 0xF5: charge<0xF5>(r); sbc(r, cpu_ram[zero_page_x(r)]); break;
            case 0xF6: charge<0xF6>(r); modify_zero_page<inc>(r, zero_page_x(r)); break;
            case 0xF8: charge<0xF8>(r); r.p |= FLAG_D; break;
            case 0xF9: charge<0xF9>(r); sbc(r, bus_read(absolute_y(r))); break;
            case 0xFD: charge<0xFD>(r); sbc(r, bus_read(absolute_x(r))); break;
            case 0xFE: charge<0xFE>(r); modify<inc>(r, absolute_x(r)); break;
            // Listed, so that the jump table spans every byte and needs no range test.
            case 0xFF: bad_opcode(r, 0xFF); break;
            default: bad_opcode(r, opcode); break;
            // clang-format on
        }
        if (r.cycles_left > 0) continue;
        if (record_left_alone(cpu)) {
            if (quiet_budget_end(cpu, r)) break;
            continue;
        }
        r.store();
        const bool stop = end_of_budget(cpu);
        r.load();
        if (stop) break;
    }
    r.store();
    return Word(r.pc());
}

}  // namespace

std::uint16_t cpu_run(Cpu6502& cpu) {
    const CpuTraceHook hook = cpu_trace_hook;
    return hook != nullptr ? run_loop<true>(cpu, hook) : run_loop<false>(cpu, nullptr);
}

}  // namespace tarnwick
