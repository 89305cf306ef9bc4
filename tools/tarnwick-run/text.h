// Words from the command line or a schedule, fit to be quoted in a message.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// At most `limit` bytes of `word`, each byte that is not printable ASCII (and
// the backslash) written as \xNN, with "..." when the word was longer: a
// message never carries terminal controls or a megabyte of a bad line.
inline std::string printable_word(std::string_view word, std::size_t limit = 32) {
    constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : word.substr(0, limit)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    if (word.size() > limit) text += "...";
    return text;
}

}  // namespace tarnwick
