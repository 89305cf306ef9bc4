// The exactness probe: per frame, what the run shows and a digest of the
// CPU's state at every budget end, so that a run with the shortcuts and one
// without them can be compared line by line.
#pragma once

#include <cstdint>

namespace tarnwick {

// probe.cpp
// Starts (or stops, when off) the digest of budget ends; before the run starts.
void probe_attach(bool on);
// Prints "FRAME FRAME-HASH BUDGET-DIGEST PICTURE-HASH" for the frame just ended.
void probe_frame(std::uint64_t frame);

}  // namespace tarnwick
