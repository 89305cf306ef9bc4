// Presenting one frame into a window surface of each depth, unpaced, with
// the FPS counter on as on the desktop; and a sequence of frames in which
// only sprites move, as in most games.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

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
        benchmark::DoNotOptimize(shown_surface()->pixels());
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

// A still background of a few text rows, with 64 sprites of 6 x 16 pixels
// that each move one pixel a frame and bounce off the picture's edges,
// drawn into one frame buffer as the renderer does.
class MovingSprites {
   public:
    MovingSprites() {
        std::mt19937 random(1984);
        for (int y = 0; y < FRAME_ROWS; ++y)
            for (int x = 0; x < FRAME_PITCH; ++x)
                background_->rows[y][x] = (y / 8) % 12 == 1 && (x / 8) % 3 != 0 ? 0xB0 : 0x0F;
        for (Sprite& sprite : sprites_)
            sprite = {static_cast<int>(random() % 248), static_cast<int>(8 + random() % 208),
                      static_cast<int>(random() % 3) - 1, random() % 2 == 0 ? -1 : 1,
                      static_cast<std::uint8_t>(0x11 + random() % 0x2C)};
    }

    FrameBuffer* frame() { return frame_.get(); }

    void next_frame() {
        *frame_ = *background_;
        for (Sprite& sprite : sprites_) {
            for (int row = 0; row < 16; ++row)
                for (int column = 1; column < 7; ++column)
                    frame_->rows[sprite.y + row][8 + sprite.x + column] =
                        static_cast<std::uint8_t>(sprite.colour + (row + column) % 3);
            if (sprite.x + sprite.dx < 0 || sprite.x + sprite.dx > 248) sprite.dx = -sprite.dx;
            if (sprite.y + sprite.dy < 8 || sprite.y + sprite.dy > 215) sprite.dy = -sprite.dy;
            sprite.x += sprite.dx;
            sprite.y += sprite.dy;
        }
    }

   private:
    struct Sprite {
        int x, y, dx, dy;
        std::uint8_t colour;
    };
    std::unique_ptr<FrameBuffer> background_ = std::make_unique<FrameBuffer>();
    std::unique_ptr<FrameBuffer> frame_ = std::make_unique<FrameBuffer>();
    Sprite sprites_[64];
};

// Drawing the frames alone, to subtract from the next.
void draw_moving_sprites(benchmark::State& state) {
    MovingSprites frames;
    for (auto _ : state) {
        frames.next_frame();
        benchmark::DoNotOptimize(frames.frame());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(draw_moving_sprites)->Unit(benchmark::kMicrosecond);

void present_moving_sprites(benchmark::State& state) {
    PixelFormat format;
    pixel_format_for_bits(static_cast<int>(state.range(0)), format);
    HeadlessScreen screen(format);
    display_create(&screen);
    display_setup(0);
    pacing_enabled.store(false);
    show_fps.store(0);
    copy_blocks_select(processor_has_mmx());
    MovingSprites frames;
    frame_buffer = frames.frame();
    for (auto _ : state) {
        frames.next_frame();
        present_frame();
        benchmark::DoNotOptimize(shown_surface()->pixels());
    }
    frame_buffer = nullptr;
    copy_blocks_select(false);
    release_surfaces();
    display_shutdown();
}
BENCHMARK(present_moving_sprites)->ArgName("bits")->Arg(8)->Arg(16)->Arg(32)->Unit(
    benchmark::kMicrosecond);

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
