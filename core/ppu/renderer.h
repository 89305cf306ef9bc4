// Batch renderer: background and sprites of whole lines into frame_buffer.
#pragma once

#include <atomic>
#include <cstdint>

namespace tarnwick {

// Display options of the Video dialog; non-zero = drawn.
extern std::atomic<std::int32_t> show_background;
extern std::atomic<std::int32_t> show_sprites;

// renderer.cpp
void render_lines(int first, int last);
void render_sprites(int first, int last);

}  // namespace tarnwick
