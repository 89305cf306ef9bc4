// Reading cartridge images: regular files only, so a directory, a device or
// a pipe is refused at once instead of blocking or failing half way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // file.cpp
    bool open_regular(const char* path);
    // Reads up to `size` bytes; returns how many arrived (0 at the end or on error).
    std::size_t read(std::uint8_t* destination, std::size_t size);
    void close();

private:
    int descriptor_ = -1;
};

}  // namespace tarnwick
