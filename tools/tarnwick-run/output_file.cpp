/*
 * Writes an output so that a regular file at the path changes only when the complete new content
 * is ready. open() gives a regular or not yet existing path a hidden temporary file in the same
 * folder; a device or pipe is opened in place and temporary_ stays empty. The caller writes
 * through stream(), then commit() closes it and renames. discard() clears up after both and is
 * harmless when nothing is open.
 */
#include "tools/tarnwick-run/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tarnwick {

namespace {

// With errno still 0 the message would read as success, so EIO stands in.
std::string last_error() { return std::strerror(errno != 0 ? errno : EIO); }

// The permissions a new file gets from the umask, as fopen would give it.
mode_t new_file_mode() {
    // The umask can only be read by setting it, hence the second call to put it back. A mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Non-blocking, so that a pipe without a reader refuses at once.
std::FILE* open_in_place(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = ::fdopen(descriptor, "wb");
    if (stream == nullptr) ::close(descriptor);
    return stream;
}

}  // namespace

bool OutputFile::open(const std::string& path, std::string& error) {
    discard();
    errno = 0;
    struct stat status {};
    mode_t mode = new_file_mode();
    target_ = path;
    if (::stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            stream_ = open_in_place(path);
            if (stream_ == nullptr) error = last_error();
            return stream_ != nullptr;
        }
        // Through a symlink the file it names is replaced; the link stays.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr) {
            error = last_error();
            return false;
        }
        target_ = resolved;
        // Keeps the permission bits and drops the file type: 0100644 becomes 0644.
        mode = status.st_mode & 07777;
    } else if (errno != ENOENT || ::lstat(path.c_str(), &status) == 0) {
        // A symlink to nothing would be replaced by our file; leave it be.
        error = errno == ENOENT ? "a symlink that names no file" : last_error();
        return false;
    }
    // For "out/a.png" this is "out/.a.png.XXXXXX". The same folder keeps the rename within one
    // file system, which rename() requires.
    std::string pattern = folder_of(target_) + "/." + name_of(target_) + ".XXXXXX";
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = last_error();
        return false;
    }
    // mkostemp has filled in the real name; from here discard() can remove the file.
    temporary_ = pattern;
    ::fchmod(descriptor, mode);
    stream_ = ::fdopen(descriptor, "wb");
    if (stream_ != nullptr) return true;
    error = last_error();
    ::close(descriptor);
    discard();
    return false;
}

bool OutputFile::commit(std::string& error) {
    if (stream_ == nullptr) {
        error = "nothing was opened";
        return false;
    }
    errno = 0;
    // ferror also catches a write that failed earlier, while the caller was still writing.
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    if (!written) error = last_error();
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (written && !closed) error = last_error();
    bool placed = written && closed;
    if (placed && !temporary_.empty()) {
        placed = std::rename(temporary_.c_str(), target_.c_str()) == 0;
        if (!placed) error = last_error();
        // The temporary name is gone after the rename, so discard() must not unlink it.
        if (placed) temporary_.clear();
    }
    discard();
    return placed;
}

void OutputFile::discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

}  // namespace tarnwick
