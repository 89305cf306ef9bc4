#include "tools/tarnwick-run/session.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "run/emulation.h"
#include "tools/tarnwick-run/probe.h"

namespace tarnwick {

namespace {

SessionPlan plan;
SessionResult result;
ControllerState held_buttons = 0;

constexpr std::uint8_t blargg_signature[3] = {0xDE, 0xB0, 0x61};
// Status values from $80 up mean the program is still running (or wants a reset).
constexpr int blargg_running = 0x80;
constexpr std::size_t blargg_text_start = 4;

// The signature and status only: cheap enough for every frame end.
BlarggReport read_blargg_status() {
    BlarggReport report;
    if (sram == nullptr) return report;
    report.signature =
        std::equal(std::begin(blargg_signature), std::end(blargg_signature), sram + 1);
    if (report.signature) report.status = sram[0];
    return report;
}

std::string read_blargg_text() {
    const std::uint8_t* start = sram + blargg_text_start;
    const std::uint8_t* end =
        std::find(start, static_cast<const std::uint8_t*>(sram + SRAM_SIZE), 0);
    return std::string(start, end);
}

// The window's picture area, or the whole mode's surface in full screen.
Rect shown_area(const Surface& shown) {
    if (full_screen.load() != 0) return {0, 0, shown.width(), shown.height()};
    const Rect area = blit_rect;
    if (area.right > area.left && area.bottom > area.top) return area;
    return {0, 0, view_width, view_height};
}

// Takes what the run shows now, while frame_buffer and the screen still hold it.
void capture() {
    if (result.captured) return;
    result.captured = true;
    if (plan.options->blargg) {
        result.blargg = read_blargg_status();
        if (result.blargg.signature) result.blargg.text = read_blargg_text();
    }
    if (plan.options->frame_hash && frame_buffer != nullptr)
        result.hash = frame_hash(*frame_buffer);
    const Surface* shown = shown_surface();
    if (!plan.options->png_path.empty() && shown != nullptr) {
        const Palette* palette = primary_surface != nullptr && primary_surface->has_palette()
                                     ? &primary_surface->palette()
                                     : nullptr;
        // On this thread an escaping bad_alloc would end the process.
        try {
            result.picture = surface_picture(*shown, shown_area(*shown), palette);
        } catch (const std::bad_alloc&) {
            result.picture_lost = true;
        }
    }
}

// Stops the run at this frame end exactly as a player pressing Esc would.
void stop_at_this_frame() {
    capture();
    plan.keyboard->set_key(DIK_ESCAPE, true);
}

void hold_buttons(ControllerState buttons) {
    if (buttons == held_buttons) return;
    for (int key : keys_for_buttons(held_buttons)) plan.keyboard->set_key(key, false);
    for (int key : keys_for_buttons(buttons)) plan.keyboard->set_key(key, true);
    held_buttons = buttons;
}

void on_frame_end() {
    // A frame end after the stop means the quit key went unheeded; end the
    // run as the Exit command would rather than run on for ever.
    if (result.captured) {
        run_flag.store(0);
        return;
    }
    const std::uint64_t frame = ++result.frames;
    if (plan.options->probe) probe_frame(frame);
    hold_buttons(plan.schedule->buttons_at(frame));
    const RunnerOptions& options = *plan.options;
    if (options.blargg) {
        const BlarggReport report = read_blargg_status();
        if (report.signature && report.status < blargg_running) {
            result.blargg_reported = true;
            stop_at_this_frame();
            return;
        }
    }
    if (frame >= options.frames) stop_at_this_frame();
}

void on_reset(Cpu6502& cpu) {
    result.reset_seen = true;
    result.started = std::chrono::steady_clock::now();
    if (plan.options->start_address) {
        cpu.pc = *plan.options->start_address;
        cpu.s = 0xFD;
        cpu.p = 0x24;
    }
}

bool before_instruction(const Cpu6502& cpu) {
    const auto& limit = plan.options->max_instructions;
    if (limit && result.instructions >= *limit) {
        capture();
        return false;
    }
    trace_line(cpu.pc, cpu.a, cpu.x, cpu.y, cpu.p, cpu.s);
    ++result.instructions;
    return true;
}

}  // namespace

void session_begin(const SessionPlan& new_plan) {
    plan = new_plan;
    result = {};
    held_buttons = 0;
    trace_attach(plan.trace);
    frame_end_observer = on_frame_end;
    after_reset_observer = on_reset;
    fast_paths_enabled = !plan.options->no_fast_paths;
    probe_attach(plan.options->probe);
    const bool per_instruction =
        plan.trace != nullptr || plan.options->max_instructions.has_value();
    cpu_trace_hook = per_instruction ? before_instruction : nullptr;
}

const SessionResult& session_end() {
    frame_end_observer = nullptr;
    after_reset_observer = nullptr;
    cpu_trace_hook = nullptr;
    probe_attach(false);
    fast_paths_enabled = true;
    if (!trace_flush()) result.trace_failed = true;
    trace_attach(nullptr);
    return result;
}

}  // namespace tarnwick
