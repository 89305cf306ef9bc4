/*
 * Builds cartridge images in memory, writes them to numbered files in a temporary folder and
 * passes them to cartridge_load, so a test can go from a layout to a loaded cartridge in one call.
 * Separately, it swaps the message box backend for one that records. The recorded messages live in
 * one list shared by all MessageCapture objects, so captures are meant to follow one another, not
 * overlap.
 */
#include "tests/support/ines_image.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/cartridge/cartridge.h"
#include "platform/message_box.h"

namespace tarnwick::test {

namespace {

std::vector<MessageCapture::Message> captured;
std::mutex captured_mutex;

int capture_box(const std::string& text, const std::string& caption, int flags) {
    std::lock_guard lock(captured_mutex);
    captured.push_back({text, caption, flags});
    // Answers as if the user had pressed OK, so the code that raised the box carries on without
    // waiting.
    return IDOK;
}

const std::filesystem::path& temp_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string. The static makes this
        // happen once per process.
        const char* made = mkdtemp(pattern.data());
        return std::filesystem::path(made != nullptr ? made : pattern);
    }();
    return folder;
}

}  // namespace

std::vector<std::uint8_t> make_image(const ImageLayout& layout) {
    // The mapper number is split over two header bytes: mapper 0x42 puts 0x20 in byte 6 and 0x40
    // in byte 7.
    std::vector<std::uint8_t> bytes = {'N', 'E', 'S', 0x1A,
                                       static_cast<std::uint8_t>(layout.prg_units),
                                       static_cast<std::uint8_t>(layout.chr_units),
                                       static_cast<std::uint8_t>(((layout.mapper & 0x0F) << 4) |
                                                                 (layout.flags6_low & 0x0F) |
                                                                 (layout.trainer ? 0x04 : 0)),
                                       static_cast<std::uint8_t>(layout.mapper & 0xF0),
                                       0, 0, 0, 0, 0, 0, 0, 0};
    if (layout.trainer) bytes.insert(bytes.end(), 512, 0xEE);
    const std::size_t prg_start = bytes.size();
    // A 16 KB unit holds sixteen 1 KB banks, so two units give banks 0 to 31. From bank 256 on,
    // the stored number wraps to 0.
    for (int bank = 0; bank < layout.prg_units * 16; ++bank)
        bytes.insert(bytes.end(), 1024, static_cast<std::uint8_t>(bank));
    // Without PRG data the position below would fall inside the header or trainer.
    if (layout.reset_vector != 0 && layout.prg_units > 0) {
        // The vector sits four bytes before the end of PRG, low byte first. With one unit and no
        // trainer that is 16 + 16384 - 4 = 16396.
        const std::size_t vector = prg_start + layout.prg_units * 16384 - 4;
        bytes[vector] = layout.reset_vector & 0xFF;
        bytes[vector + 1] = layout.reset_vector >> 8;
    }
    for (int bank = 0; bank < layout.chr_units * 8; ++bank)
        bytes.insert(bytes.end(), 1024, static_cast<std::uint8_t>(bank));
    return bytes;
}

std::string write_temp_file(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    static int serial = 0;
    const auto path = temp_folder() / (std::to_string(getpid()) + "-" + std::to_string(++serial) + "-" + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream closes as the function returns, so the file is complete when the caller gets its
    // path.
    return path.string();
}

int load_image(const std::vector<std::uint8_t>& bytes) {
    return cartridge_load(write_temp_file(bytes).c_str());
}

int load_image(const ImageLayout& layout) { return load_image(make_image(layout)); }

MessageCapture::MessageCapture() {
    // The list outlives each capture, so messages left by an earlier one are dropped here.
    clear();
    set_message_box_backend(capture_box);
}

MessageCapture::~MessageCapture() { set_message_box_backend(nullptr); }

const std::vector<MessageCapture::Message>& MessageCapture::messages() const { return captured; }

void MessageCapture::clear() {
    std::lock_guard lock(captured_mutex);
    captured.clear();
}

}  // namespace tarnwick::test
