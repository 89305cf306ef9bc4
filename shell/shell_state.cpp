/*
 * Holds the shell's shared variables; the full-screen index starts at 1.
 */
#include "shell/shell_state.h"

namespace tarnwick {

std::string title_prefix;
std::string title_platform;
std::string paused_suffix;
std::string title_text;
std::string rom_name;
std::string rom_directory;
std::int32_t fullscreen_mode_index = 1;

}  // namespace tarnwick
