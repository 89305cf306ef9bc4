// Frame presentation: pacing, copy into the back surface in its pixel format,
// the FPS counter, flip or blit. Also the shared 8-byte block copy.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/display/surface.h"

namespace tarnwick {

using BlockCopy = void (*)(void* destination, const void* source, std::size_t count);
using PacingSleep = void (*)(std::uint32_t milliseconds);

// The pace of about 60 frames per second; times in milliseconds of clock_milliseconds.
struct PacingState {
    std::int64_t pace_now = 0;
    std::int64_t slot_start = 0;
    std::int64_t last_slot_start = 0;
    std::int32_t late_count = 0;
    // The clock extended past its 32-bit wrap, so a wrap cannot stall the wait.
    std::int64_t clock_base = 0;
    std::uint32_t last_reading = 0;
};

// Clearing of the back surface on the first two frames and on a new picture size.
struct ClearingState {
    std::int32_t erase_pending = 1;
    std::int32_t erase_count = 0;
    std::int32_t last_width = 0;
    std::int32_t last_height = 0;
};

// Surface pixel value for each frame-buffer byte on RGB surfaces.
extern std::uint32_t colour_table[256];
// The RGB format colour_table was built for; bit count 0 = not built yet.
extern PixelFormat colour_table_format;
// The FPS counter option, non-zero = on (on unless the Video Configuration turns it off).
extern std::atomic<std::int32_t> show_fps;
// Off in the headless runner: frames are presented as fast as they come.
extern std::atomic<bool> pacing_enabled;
// Pacing and clearing state; both live for the whole program, across runs.
extern PacingState present_pacing;
extern ClearingState present_clearing;
// Frames counted since fps_start, and the figure shown.
extern std::uint32_t fps_frames, fps_start, fps_value;
// The processor test's answer, taken once when the main window is created.
extern bool has_mmx;
// Copies count / 8 whole 8-byte blocks; the variant is chosen by copy_blocks_select.
extern BlockCopy copy_blocks;
// Sleeps inside the pacing wait; tests install one that advances a fake clock.
extern PacingSleep pacing_sleep;

// presenter.cpp
void present(int x, int y, int width, int height);
void update_fps();
void flip_or_blit();
// Puts the pacing, clearing, colour-table and FPS state back to program start.
void presenter_reset();

// block_copy.cpp
// The processor test and the choice of copy_blocks; once, before any emulation.
bool processor_has_mmx();
// The MMX variant where asked for and built in (x86), the 64-bit integer one otherwise.
void copy_blocks_select(bool mmx);
// The processor tests, has_mmx and every variant chosen from them: the block
// copy and the row comparison. Once, before any emulation.
void choose_processor_variants();

}  // namespace tarnwick
