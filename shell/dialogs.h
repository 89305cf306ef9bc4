// The seven modal dialogs. Each call builds the dialog over its layout, fills
// it from the state it reads, runs it modally over `parent` and, on OK only,
// writes what it writes. Window thread only, with pause_flag set by the caller.
#pragma once

#include <functional>

class QWidget;

namespace tarnwick {

struct Cpu6502;

// Runs `access` on the emulation thread between two instructions (or at once
// when no emulation runs); false when the run ended first.
using BetweenInstructions = std::function<bool(const std::function<void(Cpu6502&)>& access)>;

int show_video_config_dialog(QWidget* parent);
int show_joystick_config_dialog(QWidget* parent);
int show_options_dialog(QWidget* parent);
// Reads the cartridge's header facts through `between`.
int show_rom_info_dialog(QWidget* parent, const BetweenInstructions& between = {});
// Reads the registers and writes them back on OK through `between`.
int show_debugger_dialog(QWidget* parent, const BetweenInstructions& between);
int show_about_dialog(QWidget* parent);
int show_help_dialog(QWidget* parent);

}  // namespace tarnwick
