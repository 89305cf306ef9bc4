// Scanline timing: VBlank, NMI, the sprite-0 flag, batches and the frame end.
#pragma once

#include <cstdint>

namespace tarnwick {

struct Cpu6502;

// Current line, 0-260.
extern int scanline;
// First line of the batch not yet drawn.
extern int batch_start;
// Scroll in force for the open batch.
extern std::uint8_t batch_scroll_x;
extern std::uint8_t batch_scroll_y;
// Line on which the sprite-0 flag goes up: oam[0] + 8.
extern int sprite0_line;

constexpr std::uint32_t POLL_QUIT = 0x10000;

// scanline.cpp
std::uint8_t scanline_hook(Cpu6502& cpu);

}  // namespace tarnwick
