/*
 * Builds 6502 programs byte by byte, wraps them in cartridge image files and decodes the pictures
 * a run leaves behind. Instructions collect in one byte vector whose length gives the next
 * address, so code must be appended in execution order and a backward target noted before the loop
 * body. The finished bytes are then copied into an image and written to disk.
 */
#include "tests/runner/runner_support.h"

#include <png.h>
#include <unistd.h>

#include <filesystem>

namespace tarnwick::test {

Program& Program::emit(std::initializer_list<std::uint8_t> bytes) {
    code_.insert(code_.end(), bytes);
    return *this;
}

Program& Program::branch(std::uint8_t opcode, std::uint16_t target) {
    // The offset counts from the instruction after the two-byte branch: from $8005 back to $8004
    // it is -3, stored as FD. Targets must lie within -128 to 127, since the cast keeps just the
    // low byte.
    const int offset = target - (here() + 2);
    return emit({opcode, static_cast<std::uint8_t>(offset)});
}

Program& Program::bne(std::uint16_t target) { return branch(0xD0, target); }
Program& Program::beq(std::uint16_t target) { return branch(0xF0, target); }

Program& Program::store_bytes(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        lda(bytes[i]).sta(static_cast<std::uint16_t>(address + i));
    return *this;
}

std::string program_image(const Program& program, ImageLayout layout) {
    // Replaces any reset vector the caller put in the layout.
    layout.reset_vector = Program::origin;
    std::vector<std::uint8_t> image = make_image(layout);
    // The PRG data follows the 16-byte iNES header.
    std::copy(program.code().begin(), program.code().end(), image.begin() + 16);
    return write_temp_file(image, "program.nes");
}

Program reporting_program(std::uint8_t status, const std::string& text) {
    std::vector<std::uint8_t> text_bytes(text.begin(), text.end());
    // The report text ends with a zero byte.
    text_bytes.push_back(0);
    Program program;
    // Running first, as the real test programs do, so a half-written report is never final.
    program.store_bytes(0x6000, {0x80})
        .store_bytes(0x6001, {0xDE, 0xB0, 0x61})
        .store_bytes(0x6004, text_bytes);
    program.lda(status).sta(0x6000).halt();
    return program;
}

DecodedPng read_png(const std::string& path) {
    DecodedPng decoded;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // On failure the result keeps ok false and a size of 0 x 0.
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return decoded;
    // Must be set before the size is computed: pixel() expects three bytes each.
    image.format = PNG_FORMAT_RGB;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    decoded.ok = png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return decoded;
}

TempOutput::TempOutput(const std::string& name) {
    static int serial = 0;
    // The process id separates parallel test processes, the serial number separates objects within
    // one. No file is created here.
    path_ = (std::filesystem::temp_directory_path() /
             ("tarnwick-runner-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial) +
              "-" + name))
                .string();
}

TempOutput::~TempOutput() {
    // With an error code, remove does not throw from the destructor, even when removal fails.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace tarnwick::test
