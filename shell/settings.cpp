/*
 * Reads and writes single settings through the profile file functions. A value read, whether
 * stored or default, is first cut to the length limit and then stripped of trailing white space; a
 * value written is passed on as it is.
 */
#include "shell/settings.h"

#include <optional>

#include "platform/profile_file.h"

namespace tarnwick {

namespace {

// What a 255-byte profile buffer holds besides its terminator.
constexpr std::size_t SETTING_LENGTH_LIMIT = 254;

// Cuts to the limit without splitting a UTF-8 sequence.
void cut_to_limit(std::string& value) {
    if (value.size() <= SETTING_LENGTH_LIMIT) return;
    // value[254] exists here, since the size is at least 255. If a two-byte character fills bytes
    // 253 and 254, byte 254 is a continuation byte, so the end moves back to 253 and the whole
    // character goes.
    std::size_t end = SETTING_LENGTH_LIMIT;
    while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    value.resize(end);
}

void remove_trailing_white_space(std::string& value) {
    const auto last = value.find_last_not_of(" \t\r\n\v\f");
    value.resize(last == std::string::npos ? 0 : last + 1);
}

}  // namespace

std::string read_setting(const std::string& section, const std::string& key,
                         const std::string& default_value, const std::string& file) {
    std::string value = profile_read(file, section, key).value_or(default_value);
    cut_to_limit(value);
    // Trimming comes after the cut because the cut can leave a blank at the new end.
    remove_trailing_white_space(value);
    return value;
}

bool write_setting(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    return profile_write(file, section, key, value);
}

}  // namespace tarnwick
