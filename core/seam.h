// The one seam between the emulation core and the outside. The core owns the
// storage declared here; run/ and host/display define the procedures.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/ppu/frame_buffer.h"

namespace tarnwick {

// Non-zero while an emulation may run; the CPU loop tests it before every instruction.
extern std::atomic<std::uint32_t> run_flag;
// Non-zero while paused; the scanline hook returns at once while it is set.
extern std::atomic<std::uint32_t> pause_flag;
// Non-zero when the window thread has a change for the machine (Reset, register edit).
extern std::atomic<std::uint32_t> hold_request;
// The run's frame buffer; null while no emulation runs.
extern FrameBuffer* frame_buffer;
// Which 8-byte pieces of each frame-buffer row (bit n: bytes 8n to 8n+7)
// may hold other values than when the presenter last took them. The renderer
// records every write it makes; the presenter trusts the record only while
// `recorded` is on, which frame_changes_begin() turns on for a frame buffer
// that nothing but the renderer writes.
struct FrameChanges {
    bool recorded = false;
    std::array<std::uint64_t, FRAME_ROWS> rows{};
};
extern FrameChanges frame_changes;
// Defined by the renderer: from now on only it writes frame_buffer; every row counts as changed.
void frame_changes_begin();
// Something other than the renderer may write frame_buffer from now on.
void frame_changes_end();

// On in every program; the exactness tests turn it off to run each shortcut's
// plain counterpart and compare the two. Set only while no emulation runs.
extern bool fast_paths_enabled;

// Defined by host/display: hand the finished frame to the presenter.
void present_frame();
// Defined by run/: keys, joystick and the window thread's command, once per frame.
std::uint32_t poll_frame_end();
// Defined by run/: called between two instructions while hold_request is set.
struct Cpu6502;
void hold_point(Cpu6502& cpu);

}  // namespace tarnwick
