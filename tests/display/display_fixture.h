// A display on the headless screen, reset to program start, with a frame
// buffer of our own and a fake clock that the pacing sleep advances.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "host/display/row_compare.h"
#include "platform/clock.h"

namespace tarnwick::test {

// The fake time in milliseconds, and how often it was read.
inline std::uint32_t fake_now = 0;
inline std::uint32_t fake_reads = 0;
inline std::uint32_t fake_clock() {
    ++fake_reads;
    return fake_now;
}
inline void fake_sleep(std::uint32_t milliseconds) { fake_now += milliseconds; }

inline PixelFormat format_for_bits(int bits) {
    PixelFormat format;
    EXPECT_TRUE(pixel_format_for_bits(bits, format)) << bits;
    return format;
}

class DisplayFixture : public ::testing::Test {
   protected:
    void SetUp() override {
        presenter_reset();
        pacing_enabled.store(false);
        real_sleep = pacing_sleep;
        pacing_sleep = fake_sleep;
        show_fps.store(0);
        full_screen.store(0);
        fullscreen_width = 320;
        fullscreen_height = 240;
        fullscreen_bpp = 8;
        fullscreen_refresh = 0;
        palette_record = {};
        window_palette.reset();
        copy_blocks_select(false);
        row_compare_select(false);
        fake_now = 100000;
        fake_reads = 0;
        set_clock_source(fake_clock);
        frame = std::make_unique<FrameBuffer>();
        frame_buffer = frame.get();
    }

    void TearDown() override {
        release_surfaces();
        display_shutdown();
        full_screen.store(0);
        frame_buffer = nullptr;
        set_clock_source(nullptr);
        pacing_sleep = real_sleep;
    }

    // A fresh headless screen with this desktop depth, and the window set-up on it.
    void open_window(int desktop_bits) {
        release_surfaces();
        display_shutdown();
        screen = std::make_unique<HeadlessScreen>(format_for_bits(desktop_bits));
        ASSERT_EQ(display_create(screen.get()), 1);
        ASSERT_EQ(display_setup(0), 1);
    }

    // From the window to full screen in this mode, offered by the screen.
    void enter_full_screen(int width, int height, int bits) {
        std::vector<DisplayMode> modes = screen->display_modes();
        modes.push_back({width, height, bits, 60});
        screen->set_modes(modes);
        fullscreen_width = width;
        fullscreen_height = height;
        fullscreen_bpp = bits;
        toggle_display_mode();
        ASSERT_NE(full_screen.load(), 0);
        ASSERT_EQ(primary_surface->width(), width);
    }

    void fill_frame(std::uint8_t value) {
        for (auto& row : frame->rows)
            for (auto& pixel : row) pixel = value;
    }

    std::unique_ptr<HeadlessScreen> screen;
    std::unique_ptr<FrameBuffer> frame;
    PacingSleep real_sleep = nullptr;
};

}  // namespace tarnwick::test
