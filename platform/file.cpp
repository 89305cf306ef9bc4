#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick {

InputFile::~InputFile() { close(); }

bool InputFile::open_regular(const char* path) {
    close();
    if (path == nullptr) return false;
    // Non-blocking so that opening a FIFO with no writer returns at once; the
    // type test below then refuses it.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status {};
    // Regular files only: a directory, device or pipe would fail half way or never end.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return false;
    }
    descriptor_ = descriptor;
    return true;
}

std::size_t InputFile::read(std::uint8_t* destination, std::size_t size) {
    if (descriptor_ < 0 || destination == nullptr) return 0;
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(descriptor_, destination + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

void InputFile::close() {
    if (descriptor_ < 0) return;
    ::close(descriptor_);
    descriptor_ = -1;
}

}  // namespace tarnwick
