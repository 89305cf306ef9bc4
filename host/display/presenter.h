// Frame presentation: pacing, copy into the back surface in its pixel format,
// the FPS counter, flip or blit. Also the shared 8-byte block copy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

using BlockCopy = void (*)(void* destination, const void* source, std::size_t count);

// Surface pixel value for each frame-buffer byte on RGB surfaces.
extern std::uint32_t colour_table[256];
extern std::atomic<std::int32_t> show_fps;
// Off in the headless runner: frames are presented as fast as they come.
extern std::atomic<bool> pacing_enabled;
extern std::uint32_t fps_value;
extern bool has_mmx;
// Copies count / 8 whole 8-byte blocks; the variant is chosen by copy_blocks_select.
extern BlockCopy copy_blocks;

// presenter.cpp
void present(int x, int y, int width, int height);
void update_fps();
void flip_or_blit();
// The processor test and the choice of copy_blocks; once, before any emulation.
bool processor_has_mmx();
void copy_blocks_select(bool mmx);

}  // namespace tarnwick
