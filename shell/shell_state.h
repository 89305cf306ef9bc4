// The shell's module state: what the window thread keeps between commands
// and what the dialogs read and write. Window thread only.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

// String-table entries 3, 4 and 5.
extern std::string title_prefix;
extern std::string title_platform;
extern std::string paused_suffix;
// The text last put in the title bar.
extern std::string title_text;
// The file-name part of the running cartridge's path.
extern std::string rom_name;
// The RomDir setting as Load ROM last read it.
extern std::string rom_directory;
// List position of the full-screen mode in the Video Configuration dialog.
extern std::int32_t fullscreen_mode_index;

}  // namespace tarnwick
