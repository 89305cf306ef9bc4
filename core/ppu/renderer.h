// Batch renderer: background and sprites of whole lines into frame_buffer.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarnwick {

// The lines that are ever drawn; frame-buffer rows outside them keep what they hold.
constexpr int FIRST_DRAWN_LINE = 8;
constexpr int LAST_DRAWN_LINE = 231;

// Display options of the Video dialog; non-zero = drawn.
extern std::atomic<std::int32_t> show_background;
extern std::atomic<std::int32_t> show_sprites;

// renderer.cpp
// Draws lines first to last inclusive, clamped to the drawn lines; nothing when last < first.
void render_lines(int first, int last);
// The sprite pass over the same lines; render_lines ends with it.
void render_sprites(int first, int last);

}  // namespace tarnwick
