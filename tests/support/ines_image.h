// Test images built in memory: every 1 KB of PRG and CHR holds its own bank
// number, so a mapper test is a table of writes and the bank each slot shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick::test {

struct ImageLayout {
    int prg_units = 1;           // 16 KB units (header byte 4)
    int chr_units = 1;           // 8 KB units (header byte 5)
    int mapper = 0;
    std::uint8_t flags6_low = 0;  // bits 0-3 of header byte 6
    bool trainer = false;        // adds 512 bytes of $EE after the header
    std::uint16_t reset_vector = 0;  // non-zero: written to the last PRG bank's $FFFC
};

// Each byte of 1 KB bank n of PRG (and of CHR) is n & $FF.
std::vector<std::uint8_t> make_image(const ImageLayout& layout);
// Writes bytes to a fresh file in a temporary folder and returns its path.
std::string write_temp_file(const std::vector<std::uint8_t>& bytes, const std::string& name = "image.nes");
// Writes the image and loads it with cartridge_load; returns its result.
int load_image(const std::vector<std::uint8_t>& bytes);
int load_image(const ImageLayout& layout);

// Collects message boxes instead of printing them, for one test's lifetime.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    struct Message {
        std::string text, caption;
        int flags;
    };
    const std::vector<Message>& messages() const;
    void clear();
};

}  // namespace tarnwick::test
