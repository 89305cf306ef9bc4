#include "core/ppu/scanline.h"

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cpu/cpu.h"
#include "core/ppu/renderer.h"
#include "core/seam.h"

namespace tarnwick {

int scanline = 0;
int batch_start = FIRST_DRAWN_LINE;
std::uint8_t batch_scroll_x = 0;
std::uint8_t batch_scroll_y = 0;
int sprite0_line = FIRST_DRAWN_LINE;

namespace {

constexpr int LINES_PER_FRAME = 261;
constexpr int FRAME_START_LINE = FIRST_DRAWN_LINE;
constexpr int LAST_STEPPED_LINE = LAST_DRAWN_LINE - 1;
constexpr int FRAME_END_LINE = LAST_DRAWN_LINE + 1;

constexpr std::uint8_t STATUS_VBLANK = 0x80;
constexpr std::uint8_t STATUS_SPRITE0 = 0x40;
constexpr std::uint8_t CTRL_SPRITE0_NMI = 0x40;
constexpr std::uint8_t CTRL_FRAME_NMI = 0x80;
constexpr std::uint8_t MASK_SPRITES = 0x10;

void start_frame() {
    batch_start = FRAME_START_LINE;
    ppu_status &= static_cast<std::uint8_t>(~STATUS_VBLANK);
    sprite0_line = oam[0] + 8;
}

std::uint8_t visible_line_step() {
    if (scroll_dirty != 0) {
        // The closing batch keeps the scroll it was opened with.
        render_lines(batch_start, scanline - 1);
        batch_start = scanline;
        batch_scroll_x = scroll_x;
        batch_scroll_y = scroll_y;
        scroll_dirty = 0;
    }
    if ((ppu_mask & MASK_SPRITES) != 0 && scanline == sprite0_line) {
        ppu_status |= STATUS_SPRITE0;
        if ((ppu_ctrl & CTRL_SPRITE0_NMI) != 0) return REQ_NMI;
    }
    return REQ_NONE;
}

std::uint8_t frame_end_step() {
    const std::uint32_t poll = poll_frame_end();
    controller_state = static_cast<std::uint8_t>(poll & 0xFF);
    // A quitting frame never raises VBlank.
    if ((poll & POLL_QUIT) != 0) return REQ_QUIT;
    ppu_status = static_cast<std::uint8_t>((ppu_status & 0x3F) | STATUS_VBLANK);
    return (ppu_ctrl & CTRL_FRAME_NMI) != 0 ? REQ_NMI : REQ_NONE;
}

}  // namespace

std::uint8_t scanline_hook(Cpu6502& /*cpu*/) {
    if (pause_flag.load(std::memory_order_relaxed) != 0) return REQ_NONE;
    // This runs at every budget end: the lines inside the frame, most of them, are told first.
    const int next = scanline + 1;
    if (next > FRAME_START_LINE && next <= LAST_STEPPED_LINE) {
        scanline = next;
        return visible_line_step();
    }
    // The division only when the line is past the frame.
    scanline = next < LINES_PER_FRAME ? next : next % LINES_PER_FRAME;
    if (scanline == LAST_DRAWN_LINE) {
        render_lines(batch_start, LAST_DRAWN_LINE);
        present_frame();
        // Line 232's work shares this call, so a frame is 260 calls.
        scanline = FRAME_END_LINE;
        return frame_end_step();
    }
    if (scanline == FRAME_START_LINE) start_frame();
    if (scanline >= FRAME_START_LINE && scanline <= LAST_STEPPED_LINE) return visible_line_step();
    return REQ_NONE;
}

}  // namespace tarnwick
