// What both fuzz targets share: the input as an image file on disk (the
// loader reads files) and message boxes answered without a word.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/message_box.h"

namespace tarnwick::fuzz {

inline int answer_silently(const std::string&, const std::string&, int) { return IDOK; }

// One file per fuzzing process, there only while an input is being tried.
inline const std::string& image_path() {
    static const std::string path = "/tmp/tarnwick-fuzz-" + std::to_string(getpid()) + ".nes";
    return path;
}

inline bool write_image(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(image_path().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace tarnwick::fuzz
