/*
 * Turns a text schedule into the keys a scripted run holds down. read_schedule_file wraps an
 * InputFile in a stream buffer and hands it to InputSchedule::parse, which reads bounded lines,
 * drops comments and appends one step per remaining line, in strictly rising frame order.
 * buttons_at relies on that order for its binary search, and keys_for_buttons turns its answer
 * into scan codes through button_keys, the same table that supplies the button names.
 */
#include "tools/tarnwick-run/schedule.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <sstream>
#include <streambuf>
#include <string_view>

#include "platform/file.h"
#include "tools/tarnwick-run/text.h"

namespace tarnwick {

namespace {

struct ButtonKey {
    std::string_view name;
    ControllerState button;
    int key;
};

// The desktop's key for each button, so the scripted run goes through the
// same poll as a player at the keyboard.
constexpr std::array<ButtonKey, 8> button_keys = {{
    {"A", BUTTON_A, DIK_X},
    {"B", BUTTON_B, DIK_Z},
    {"Select", BUTTON_SELECT, DIK_TAB},
    {"Start", BUTTON_START, DIK_RETURN},
    {"Up", BUTTON_UP, DIK_UP},
    {"Down", BUTTON_DOWN, DIK_DOWN},
    {"Left", BUTTON_LEFT, DIK_LEFT},
    {"Right", BUTTON_RIGHT, DIK_RIGHT},
}};

// Ignores case, so "start" matches "Start". The unsigned char casts are needed because tolower is
// undefined for negative values other than EOF.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Leaves `button` alone when no row matches.
bool button_named(std::string_view name, ControllerState& button) {
    for (const ButtonKey& row : button_keys)
        if (same_name(row.name, name)) {
            button = row.button;
            return true;
        }
    return false;
}

// Accepts digits only, so "+5", "5x" and an empty word fail, while "007" is 7. A number too large
// for 64 bits fails in from_chars.
bool parse_frame(std::string_view text, std::uint64_t& frame) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), frame);
    return error == std::errc() && end == text.data() + text.size();
}

// The buttons of one line's words after the frame number.
bool parse_buttons(std::istringstream& words, ControllerState& buttons, std::string& problem) {
    std::string word;
    bool none = false, any = false;
    while (words >> word) {
        if (word == "-") {
            none = true;
            continue;
        }
        ControllerState button = 0;
        if (!button_named(word, button)) {
            problem = "unknown button '" + printable_word(word) + "'";
            return false;
        }
        // Naming a button twice is harmless, as the bits are merged.
        buttons |= button;
        any = true;
    }
    // The two flags are equal in both bad cases: "10 - A" sets both, a bare "10" sets neither.
    // Exactly one must be set.
    if (none == any) {
        problem = none ? "'-' cannot be mixed with buttons" : "no buttons (use '-' for none)";
        return false;
    }
    return true;
}

// One line without its end; stops one character past the limit so that a
// line with no end in sight never fills memory.
bool read_line(std::istream& in, std::string& line) {
    line.clear();
    char c = 0;
    bool any = false;
    // A line of exactly 4096 characters still gets its newline read here. A longer one stops at
    // 4097, which is how parse() recognises it.
    while (line.size() <= schedule_line_limit && in.get(c)) {
        any = true;
        if (c == '\n') return true;
        line += c;
    }
    // True for a last line without a newline, false only when nothing was left to read.
    return any;
}

// An InputFile as a stream, for the parser.
class InputFileBuffer : public std::streambuf {
   public:
    explicit InputFileBuffer(InputFile& file) : file_(file) {}

   protected:
    // Refills the buffer once its characters are used up. It returns the first new character
    // without consuming it, as streambuf expects.
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        const std::size_t got =
            file_.read(reinterpret_cast<std::uint8_t*>(buffer_.data()), buffer_.size());
        if (got == 0) return traits_type::eof();
        setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*gptr());
    }

   private:
    // Held by reference, so the file must outlive the buffer.
    InputFile& file_;
    std::array<char, 4096> buffer_{};
};

}  // namespace

ScheduleRead read_schedule_file(const std::string& path, InputSchedule& schedule,
                                std::string& error) {
    InputFile file;
    if (!file.open_regular(path.c_str())) {
        struct stat status {};
        error = ::stat(path.c_str(), &status) != 0 ? std::strerror(errno) : "not a regular file";
        return ScheduleRead::unreadable;
    }
    InputFileBuffer buffer(file);
    std::istream in(&buffer);
    return schedule.parse(in, error) ? ScheduleRead::read : ScheduleRead::not_understood;
}

bool InputSchedule::parse(std::istream& in, std::string& error) {
    steps_.clear();
    std::string line;
    for (int number = 1; read_line(in, line); ++number) {
        // Checked before the comment is cut off, so comment text counts towards the limit.
        if (line.size() > schedule_line_limit) {
            error = "line " + std::to_string(number) + ": longer than " +
                    std::to_string(schedule_line_limit) + " characters";
            return false;
        }
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string frame_word;
        // Blank and comment-only lines are skipped but still counted, so messages name the line as
        // an editor shows it.
        if (!(words >> frame_word)) continue;
        Step step{0, 0};
        std::string problem;
        if (!parse_frame(frame_word, step.frame))
            problem = "'" + printable_word(frame_word) + "' is not a frame number";
        else if (!steps_.empty() && step.frame <= steps_.back().frame)
            problem =
                "frame " + printable_word(frame_word) + " does not come after the line before";
        else
            parse_buttons(words, step.buttons, problem);
        if (!problem.empty()) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        steps_.push_back(step);
    }
    if (in.bad()) {
        error = "read error";
        return false;
    }
    return true;
}

// Finds the first step after `frame` and takes the one before it. With steps at 10 and 20, frame 9
// gives 0, frames 10 to 19 give the first step's buttons, and 20 onwards the second's.
ControllerState InputSchedule::buttons_at(std::uint64_t frame) const {
    const auto after =
        std::upper_bound(steps_.begin(), steps_.end(), frame,
                         [](std::uint64_t f, const Step& step) { return f < step.frame; });
    return after == steps_.begin() ? 0 : std::prev(after)->buttons;
}

// Keys come in table order, whatever order the schedule named the buttons in; no buttons give an
// empty list.
std::vector<int> keys_for_buttons(ControllerState buttons) {
    std::vector<int> keys;
    for (const ButtonKey& row : button_keys)
        if ((buttons & row.button) != 0) keys.push_back(row.key);
    return keys;
}

}  // namespace tarnwick
