#pragma once

#include <cstdint>

namespace tarnwick {

constexpr int FRAME_ROWS = 240;
constexpr int FRAME_PITCH = 272;  // 8 margin columns either side of the 256 visible ones

// One palette index per pixel; bit 7 marks an opaque background pixel.
struct FrameBuffer {
    std::uint8_t rows[FRAME_ROWS][FRAME_PITCH];
};
static_assert(sizeof(FrameBuffer) == 65280);

}  // namespace tarnwick
