// The settings file: a profile file of "[section]" lines and "key=value"
// lines, relative to the current directory at the moment of the call.
// Window thread only.
#pragma once

#include <string>

namespace tarnwick {

inline constexpr const char* SETTINGS_FILE = "./Tarnwick.ini";
inline constexpr const char* SETTINGS_SECTION = "Tarnwick";
inline constexpr const char* SETTINGS_DEFAULT_DIRECTORY = "C:\\";

// The value of `key` in `section` of `file` (at most 254 characters, trailing
// white space removed), or `default_value` when the file, section or key is missing.
std::string read_setting(const std::string& section, const std::string& key,
                         const std::string& default_value, const std::string& file);
// Stores `value` as `key` in `section` of `file`, keeping every other line;
// false when the file could not be written.
bool write_setting(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);

}  // namespace tarnwick
