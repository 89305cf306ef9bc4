/*
 * Finds and changes single values in sectioned text, and applies the same two operations to files.
 * The text is split into views of body and ending, a search locates the key or the place for a new
 * one, and the edit copies the lines out again around that place. A file read loads the whole text
 * first. A file write checks the names, follows a symbolic link, loads the old text, edits it in
 * memory and swaps in a complete new file; text that cannot be read in full stops it before
 * anything is replaced.
 */
#include "platform/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace tarnwick {

namespace {

constexpr std::string_view BLANKS = " \t\r\v\f";

// Returns a view into `text`. All-blank input leaves early, because npos is no position to cut
// from.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(BLANKS) - first + 1);
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (lower(left[i]) != lower(right[i])) return false;
    return true;
}

// One line of the text: its body without the line ending, and the ending.
struct Line {
    std::string_view body;
    std::string_view ending;
};

// Each body joined to its ending gives back the exact bytes, which lets profile_set copy untouched
// lines unchanged: "a\r\nb" becomes "a" with "\r\n", then "b" with an empty ending. The views
// point into `text`, which must outlive them.
std::vector<Line> split_lines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        const auto end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t body_end = newline == std::string_view::npos ? end : newline;
        if (body_end > start && text[body_end - 1] == '\r') --body_end;
        lines.push_back(
            {text.substr(start, body_end - start), text.substr(body_end, end - body_end)});
        start = end;
    }
    return lines;
}

enum class LineKind { other, section, key };

struct ParsedLine {
    LineKind kind = LineKind::other;
    std::string_view name;
    std::size_t value_start = 0;  // in the body, just after the '='
};

ParsedLine parse_line(std::string_view body) {
    const auto content = trim(body);
    if (content.empty() || content.front() == ';') return {};
    if (content.front() == '[') {
        const auto close = content.find(']');
        // An unclosed "[Video" still names the section Video, and anything after the first ']' is
        // ignored.
        const auto inside =
            close == std::string_view::npos ? content.substr(1) : content.substr(1, close - 1);
        return {LineKind::section, trim(inside), 0};
    }
    const auto equals = body.find('=');
    if (equals == std::string_view::npos) return {};
    // The position counts from the start of the untrimmed body, so callers can cut the body there.
    // For "  Volume = 7" the '=' is at 9, the name is "Volume" and value_start is 10.
    return {LineKind::key, trim(body.substr(0, equals)), equals + 1};
}

// Where a key sits: the line holding it, or where a new one goes.
struct KeyPlace {
    std::ptrdiff_t key_line = -1;     // the line of the key; -1 when missing
    std::ptrdiff_t section_end = -1;  // the last non-blank line of the first matching section
};

// Sections of the same name are searched as if they were one, so a key in a later repeat is still
// found. When the key is missing, section_end tells where to add it; both fields stay -1 when the
// section is missing as well. Keys before the first section line never match.
KeyPlace find_key(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
    KeyPlace place;
    bool inside = false;
    bool first_section = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto parsed = parse_line(lines[i].body);
        if (parsed.kind == LineKind::section) {
            inside = same_name(parsed.name, section);
            // Only the first matching section may set the insertion place; a later one of the same
            // name finds section_end already filled.
            first_section = inside && place.section_end < 0;
            if (first_section) place.section_end = static_cast<std::ptrdiff_t>(i);
            continue;
        }
        if (!inside) continue;
        if (parsed.kind == LineKind::key && same_name(parsed.name, key)) {
            place.key_line = static_cast<std::ptrdiff_t>(i);
            return place;
        }
        // Blank lines do not move the place, so a new key lands above the gap before the next
        // section. Comment lines do move it.
        if (first_section && !trim(lines[i].body).empty())
            place.section_end = static_cast<std::ptrdiff_t>(i);
    }
    return place;
}

// Added lines follow the first ending found in the text, so a file with "\r\n" keeps that style;
// text without any line ending gets "\n".
std::string_view line_ending_of(const std::vector<Line>& lines) {
    for (const auto& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

}  // namespace

std::optional<std::string> profile_find(std::string_view text, std::string_view section,
                                        std::string_view key) {
    const auto lines = split_lines(text);
    const auto place = find_key(lines, section, key);
    if (place.key_line < 0) return std::nullopt;
    const auto body = lines[static_cast<std::size_t>(place.key_line)].body;
    return std::string(trim(body.substr(parse_line(body).value_start)));
}

std::string profile_set(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const auto lines = split_lines(text);
    const auto place = find_key(lines, section, key);
    const std::string ending(line_ending_of(lines));
    std::string result;
    result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (static_cast<std::ptrdiff_t>(i) == place.key_line) {
            // Keep the key as the file spells it; only the value changes.
            result.append(line.body.substr(0, parse_line(line.body).value_start)).append(value);
        } else {
            result.append(line.body);
        }
        if (place.key_line < 0 && static_cast<std::ptrdiff_t>(i) == place.section_end) {
            const std::string_view own =
                line.ending.empty() ? std::string_view(ending) : line.ending;
            result.append(own).append(key).append("=").append(value).append(own);
            continue;
        }
        result.append(line.ending);
    }
    if (place.key_line < 0 && place.section_end < 0) {
        // An unterminated last line is ended first, or the section header would join it:
        // "[a]\nx=1" with y=2 set in b becomes "[a]\nx=1\n[b]\ny=2\n".
        if (!result.empty() && result.back() != '\n') result.append(ending);
        result.append("[").append(section).append("]").append(ending);
        result.append(key).append("=").append(value).append(ending);
    }
    return result;
}

bool profile_storable(std::string_view section, std::string_view key, std::string_view value) {
    const auto has_break = [](std::string_view text) {
        // The length is given because the set contains a zero byte, which would otherwise end the
        // literal early.
        return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
    };
    if (has_break(section) || has_break(key) || has_break(value)) return false;
    // A name that does not read back as itself would be stored where nobody finds it.
    if (section.find(']') != std::string_view::npos || trim(section) != section) return false;
    // The empty test must come before the calls to front() below, which need at least one
    // character.
    if (key.find('=') != std::string_view::npos || trim(key) != key || key.empty()) return false;
    return key.front() != ';' && key.front() != '[';
}

namespace {

// A write treats the last two differently: missing starts a new file, refused stops it so that an
// existing file it could not read is not replaced.
enum class ReadResult { read, missing, refused };

// On failure `text` may already hold part of the file, so the caller must go by the result.
bool read_all(int descriptor, std::string& text) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

ReadResult read_text(const std::string& file, std::string& text, struct stat* kept = nullptr) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::missing : ReadResult::refused;
    // Only regular files: a device is never opened, a pipe never waited on.
    if (!S_ISREG(status.st_mode)) return ReadResult::refused;
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return errno == ENOENT ? ReadResult::missing : ReadResult::refused;
    // The path may have come to name something else since the stat above, so the type is tested
    // again on the open descriptor. This second status is also the one handed out through `kept`.
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    const bool complete = regular && read_all(descriptor, text);
    ::close(descriptor);
    if (kept != nullptr) *kept = status;
    return complete ? ReadResult::read : ReadResult::refused;
}

// The file a write replaces: a symbolic link is kept and its target replaced.
bool resolve_target(const std::string& file, std::string& target) {
    struct stat status {};
    target = file;
    if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    char* resolved = ::realpath(file.c_str(), nullptr);
    // A link whose target does not exist has no resolved path, so the write is refused and the
    // link stays.
    if (resolved == nullptr) return false;
    target = resolved;
    std::free(resolved);
    return true;
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/notes.ini" the slash is at 0, and cutting there would leave an empty path instead of
    // the root.
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t put = ::write(descriptor, text.data(), text.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        // A write may take only part of the text; the rest goes round the loop again.
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// A new file next to `target`, created exclusively so nothing else is overwritten.
int create_temporary(const std::string& target, std::string& temporary) {
    static unsigned serial = 0;
    const auto slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 16; ++attempt) {
        // For "/a/b.ini" the name is "/a/.b.ini.tmp-", the process id, "-" and the serial. It
        // stays in the target's directory because rename cannot cross file systems.
        temporary = directory_of(target) + "/." + base + ".tmp-" + std::to_string(::getpid()) +
                    "-" + std::to_string(++serial);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another try with the next serial; other errors would
        // just repeat.
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

void sync_directory(const std::string& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The new file takes over the old one's permissions and, where allowed, its owner.
bool replace_file(const std::string& target, std::string_view text, const struct stat* old) {
    std::string temporary;
    const int descriptor = create_temporary(target, temporary);
    if (descriptor < 0) return false;
    if (old != nullptr) {
        ::fchmod(descriptor, old->st_mode & 07777);
        // Where we may not give the file away, it stays the writer's.
        if (::fchown(descriptor, old->st_uid, old->st_gid) != 0) errno = 0;
    }
    bool written = write_all(descriptor, text) && ::fsync(descriptor) == 0;
    // The close comes first in the expression so that it runs even after a failed write. Its own
    // failure also counts, since it can report a late write error.
    written = (::close(descriptor) == 0) && written;
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Flushing the file does not flush its directory entry, so the rename is synced separately.
    // The result is not checked: the new file is already in place by then.
    sync_directory(directory_of(target));
    return true;
}

}  // namespace

std::optional<std::string> profile_read(const std::string& file, std::string_view section,
                                        std::string_view key) {
    std::string text;
    if (read_text(file, text) != ReadResult::read) return std::nullopt;
    return profile_find(text, section, key);
}

bool profile_write(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value) {
    if (!profile_storable(section, key, value)) return false;
    std::string target;
    // Resolved before reading, so that the text read and the file replaced are the same one, even
    // through a link.
    if (!resolve_target(file, target)) return false;
    std::string text;
    struct stat old {};
    switch (read_text(target, text, &old)) {
        case ReadResult::refused: return false;
        case ReadResult::missing:
            return replace_file(target, profile_set({}, section, key, value), nullptr);
        case ReadResult::read: break;
    }
    return replace_file(target, profile_set(text, section, key, value), &old);
}

}  // namespace tarnwick
