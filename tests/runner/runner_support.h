// Helpers of the runner tests: tiny 6502 programs placed at $8000 of a
// test image, and PNG files read back.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/ines_image.h"

namespace tarnwick::test {

// Just the instructions the test programs need; each call appends one.
class Program {
   public:
    static constexpr std::uint16_t origin = 0x8000;

    Program& lda(std::uint8_t value) { return emit({0xA9, value}); }
    Program& ldx(std::uint8_t value) { return emit({0xA2, value}); }
    Program& sta(std::uint16_t address) { return emit({0x8D, low(address), high(address)}); }
    Program& lda_from(std::uint16_t address) { return emit({0xAD, low(address), high(address)}); }
    Program& lsr_a() { return emit({0x4A}); }
    Program& ror_zero_page(std::uint8_t address) { return emit({0x66, address}); }
    Program& dex() { return emit({0xCA}); }
    Program& bne(std::uint16_t target);
    Program& beq(std::uint16_t target);
    Program& jmp(std::uint16_t target) { return emit({0x4C, low(target), high(target)}); }
    // JMP to itself: the program ends here and frames go on.
    Program& halt() { return jmp(here()); }
    // LDA #value / STA address for each byte of `bytes`, from `address` on.
    Program& store_bytes(std::uint16_t address, const std::vector<std::uint8_t>& bytes);

    std::uint16_t here() const { return static_cast<std::uint16_t>(origin + code_.size()); }
    const std::vector<std::uint8_t>& code() const { return code_; }

   private:
    static std::uint8_t low(std::uint16_t word) { return word & 0xFF; }
    static std::uint8_t high(std::uint16_t word) { return word >> 8; }
    Program& emit(std::initializer_list<std::uint8_t> bytes);
    Program& branch(std::uint8_t opcode, std::uint16_t target);
    std::vector<std::uint8_t> code_;
};

// An image of `layout` whose first PRG bank starts with the program and
// whose reset vector points at it; written to a temporary file.
std::string program_image(const Program& program, ImageLayout layout = {});

// The program of a test that reports through cartridge RAM: the signature,
// the text at $6004, then the status at $6000.
Program reporting_program(std::uint8_t status, const std::string& text);

struct DecodedPng {
    bool ok = false;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* pixel(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    }
};

DecodedPng read_png(const std::string& path);

// Names the cases of a parameterised test after their `name` field.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& test_info) const {
        return test_info.param.name;
    }
};
// A fresh path for a file the runner writes, removed with this object.
class TempOutput {
   public:
    explicit TempOutput(const std::string& name);
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;
    operator const std::string&() const { return path_; }

   private:
    std::string path_;
};

}  // namespace tarnwick::test
