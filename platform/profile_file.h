// Profile files: "[section]" lines followed by "key=value" lines. Section
// and key names match without regard to (ASCII) case; the first match wins.
// Lines starting with ';' are comments. Names and values are bytes (UTF-8 on
// this desktop); no line ending may appear inside them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// profile_file.cpp
// The value of `key` in `section` of the text, blanks around it removed;
// nothing when the section or the key is missing.
std::optional<std::string> profile_find(std::string_view text, std::string_view section,
                                        std::string_view key);
// The text with `key` of `section` set to `value`, every other line kept as it
// was; the section and the key are added at the end when missing.
std::string profile_set(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);
// Whether a name or value can be stored without changing the file's structure.
bool profile_storable(std::string_view section, std::string_view key, std::string_view value);

// The value from the file; nothing when the file is missing or is not a
// regular file (a directory, a device or a pipe is never opened for reading).
std::optional<std::string> profile_read(const std::string& file, std::string_view section,
                                        std::string_view key);
// Stores the value, replacing the file atomically: a temporary file in the same
// directory is written, flushed to disk and renamed over the old one, so a
// failure at any point leaves the old file whole. False when nothing was stored.
bool profile_write(const std::string& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace tarnwick
