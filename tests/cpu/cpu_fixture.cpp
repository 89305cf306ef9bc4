/*
 * Runs the real CPU core against a cartridge image built in memory. SetUp writes the three vectors
 * into the image, loads it, installs the write recorders and resets the machine; a test then
 * places bytes through the bus and calls step, whose trace hook ends the run after a set count.
 * The CPU, the hooks, the write log and the counter are globals, so one test at a time can use
 * them, and TearDown detaches the hooks before freeing the cartridge.
 */
#include "tests/cpu/cpu_fixture.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/seam.h"
#include "run/emulation.h"
#include "tests/support/ines_image.h"

namespace tarnwick::test {

namespace {

// Kept at file scope because the recorders below are plain functions with no access to the fixture
// object.
std::vector<ObservedWrite> observed;
int instructions_left = 0;

void record_mapper_write(std::int32_t address, std::int32_t value) {
    observed.push_back({static_cast<std::uint16_t>(address), value});
}

void record_low_write(std::int32_t address) {
    observed.push_back({static_cast<std::uint16_t>(address), -1});
}

// The test comes before the decrement: a count of 2 answers true, true, then false, so two
// instructions run.
bool count_down(const Cpu6502&) { return instructions_left-- > 0; }

// 32 KB of PRG, so $8000-$FFFF is one image offset per address.
constexpr std::size_t prg_offset(std::uint16_t address) { return 16 + (address - 0x8000u); }

// Stores the target low byte first, so 0x7000 for $FFFA puts 0x00 at $FFFA and 0x70 at $FFFB.
void set_vector(std::vector<std::uint8_t>& image, std::uint16_t vector, std::uint16_t target) {
    image[prg_offset(vector)] = static_cast<std::uint8_t>(target);
    image[prg_offset(vector + 1)] = static_cast<std::uint8_t>(target >> 8);
}

}  // namespace

void CpuTest::SetUp() {
    // Byte 6 non-zero asks for cartridge RAM at $6000.
    image_ = make_image({.prg_units = 2, .chr_units = 1, .mapper = 0, .flags6_low = 1});
    set_vector(image_, 0xFFFA, NMI_HANDLER);
    set_vector(image_, 0xFFFC, PROGRAM);
    set_vector(image_, 0xFFFE, IRQ_HANDLER);
    load_cartridge();
    // With this flag clear, cpu_run would return before the first instruction.
    run_flag = 1;
    // The scanline hook then returns at once, so only the CPU acts.
    pause_flag = 1;
}

void CpuTest::TearDown() {
    cpu_trace_hook = nullptr;
    mapper_write_handler = nullptr;
    low_write_hook = nullptr;
    run_flag = 0;
    pause_flag = 0;
    cartridge_free();
}

void CpuTest::load_cartridge() {
    // A failed ASSERT leaves this function but not its caller, so the recorders and the reset are
    // then skipped.
    ASSERT_EQ(load_image(image_), 0);
    mapper_write_handler = record_mapper_write;
    low_write_hook = record_low_write;
    reset_machine();
}

void CpuTest::reset_machine() {
    // Tests rely on untouched RAM reading zero. Cartridge RAM is not cleared here.
    std::fill(std::begin(cpu_ram), std::end(cpu_ram), 0);
    joypad_strobe = 0;
    observed.clear();
    machine_reset(cpu);
}

// Edits the kept image and reloads it, which also resets the CPU and clears RAM, so call it before
// setting up either. The bytes must fit within $8000-$FFFF.
void CpuTest::patch_rom(std::uint16_t address, std::initializer_list<std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) image_[prg_offset(address++)] = byte;
    cartridge_free();
    load_cartridge();
}

void CpuTest::place(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (const std::uint8_t byte : bytes) bus_write(address++, byte);
}

void CpuTest::load_program(const std::vector<std::uint8_t>& bytes, std::uint16_t at) {
    place(at, bytes);
    cpu.pc = at;
}

// Replaces whatever trace hook a test has set. A clear run_flag or a quit request ends the run
// before the count is used up.
std::uint16_t CpuTest::step(int count) {
    instructions_left = count;
    cpu_trace_hook = count_down;
    return cpu_run(cpu);
}

void CpuTest::run_case(const OpCase& c) {
    // Memory goes in before the program, so the program wins where they overlap.
    for (const Poke& poke : c.memory) bus_write(poke.address, poke.value);
    load_program(c.program, c.at);
    cpu.a = static_cast<std::uint8_t>(c.before.a);
    cpu.x = static_cast<std::uint8_t>(c.before.x);
    cpu.y = static_cast<std::uint8_t>(c.before.y);
    cpu.p = static_cast<std::uint8_t>(c.before.p);
    cpu.s = static_cast<std::uint8_t>(c.before.s);
    step(1);

    // Zero is a real expectation, so a negative value marks "unchanged".
    const auto expect = [](int expected, int before) { return expected >= 0 ? expected : before; };
    EXPECT_EQ(cpu.a, expect(c.after.a, c.before.a)) << "a";
    EXPECT_EQ(cpu.x, expect(c.after.x, c.before.x)) << "x";
    EXPECT_EQ(cpu.y, expect(c.after.y, c.before.y)) << "y";
    EXPECT_EQ(cpu.p, expect(c.after.p, c.before.p)) << "p";
    EXPECT_EQ(cpu.s, expect(c.after.s, c.before.s)) << "s";
    EXPECT_EQ(cpu.pc, c.pc >= 0 ? c.pc : static_cast<int>(c.at + c.program.size())) << "pc";
    if (c.cycles >= 0) {
        EXPECT_EQ(cycles_spent(), c.cycles) << "cycles";
    }
    for (const Poke& poke : c.results)
        EXPECT_EQ(bus_read(poke.address), poke.value) << "at address " << poke.address;
}

// A live reference to the shared log, which the next reset empties.
std::vector<ObservedWrite>& CpuTest::writes() { return observed; }

}  // namespace tarnwick::test
