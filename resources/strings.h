// The string table: texts the shell loads by number.
#pragma once

#include <string_view>

namespace tarnwick {

constexpr int IDS_TITLE_PREFIX = 3;
constexpr int IDS_TITLE_PLATFORM = 4;
constexpr int IDS_PAUSED_SUFFIX = 5;

struct StringEntry {
    int id;
    std::string_view text;
};

inline constexpr StringEntry string_table[] = {
    {IDS_TITLE_PREFIX, "Tarnwick 0.04 - "},
    {IDS_TITLE_PLATFORM, "Linux"},
    {IDS_PAUSED_SUFFIX, " - Paused"},
};

// The text of entry `id`; empty when the table has no such entry.
constexpr std::string_view string_table_entry(int id) {
    for (const StringEntry& entry : string_table)
        if (entry.id == id) return entry.text;
    return {};
}

}  // namespace tarnwick
