/*
 * Gives the state shared with the core its storage, starting stopped, unpaused and without a frame
 * buffer.
 */
#include "core/seam.h"

namespace tarnwick {

std::atomic<std::uint32_t> run_flag{0};
std::atomic<std::uint32_t> pause_flag{0};
std::atomic<std::uint32_t> hold_request{0};
FrameBuffer* frame_buffer = nullptr;
bool fast_paths_enabled = true;
FrameChanges frame_changes;

}  // namespace tarnwick
