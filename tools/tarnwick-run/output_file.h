// The runner's output files. Each is written to a temporary file beside its
// path and renamed over it only once complete, so a failed run or write
// never costs what the path held; on failure only the temporary file goes.
// A path naming something other than a regular file (a device, a pipe) is
// written in place and is never replaced or removed.
#pragma once

#include <cstdio>
#include <string>

namespace tarnwick {

class OutputFile {
   public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() { discard(); }

    // output_file.cpp
    // Opens where the writes go; false with `error` saying why.
    bool open(const std::string& path, std::string& error);
    // Closes the stream and puts the file in place; false with `error` when
    // a write, the close or the rename failed (the path is then untouched).
    bool commit(std::string& error);
    // Closes the stream and removes the temporary file, if any.
    void discard();

    std::FILE* stream() const { return stream_; }

   private:
    std::FILE* stream_ = nullptr;
    std::string target_;     // the path, or the regular file its symlink names
    std::string temporary_;  // empty when writing in place
};

}  // namespace tarnwick
