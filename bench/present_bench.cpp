// Presenting one frame into a window surface of each depth, unpaced, with
// the FPS counter on as on the desktop.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"

namespace tarnwick {
namespace {

void present_into_window(benchmark::State& state) {
    PixelFormat format;
    if (!pixel_format_for_bits(static_cast<int>(state.range(0)), format)) {
        state.SkipWithError("no such depth");
        return;
    }
    HeadlessScreen screen(format);
    display_create(&screen);
    display_setup(0);
    pacing_enabled.store(false);
    show_fps.store(1);
    copy_blocks_select(processor_has_mmx());
    auto frame = std::make_unique<FrameBuffer>();
    // Every colour index and opaque flag across the picture.
    for (int y = 0; y < FRAME_ROWS; ++y)
        for (int x = 0; x < FRAME_PITCH; ++x)
            frame->rows[y][x] = static_cast<std::uint8_t>((x * 3 + y) & 0xBF);
    frame_buffer = frame.get();
    for (auto _ : state) {
        present_frame();
        benchmark::DoNotOptimize(primary_surface->pixels());
    }
    frame_buffer = nullptr;
    copy_blocks_select(false);
    release_surfaces();
    display_shutdown();
}
BENCHMARK(present_into_window)
    ->ArgName("bits")
    ->Arg(8)
    ->Arg(15)
    ->Arg(16)
    ->Arg(24)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond);

void copy_picture_rows(benchmark::State& state) {
    copy_blocks_select(state.range(0) != 0 && processor_has_mmx());
    std::uint8_t source[256] = {}, destination[256];
    for (auto _ : state) {
        for (int row = 0; row < 223; ++row) copy_blocks(destination, source, sizeof source);
        benchmark::DoNotOptimize(destination);
    }
    copy_blocks_select(false);
}
BENCHMARK(copy_picture_rows)->ArgName("mmx")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
