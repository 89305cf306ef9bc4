// The display set-ups, the switch between window and full screen, the
// palettes, surface restore and release, on the headless screen.
#include <gtest/gtest.h>

#include "tests/display/display_fixture.h"

namespace tarnwick {
namespace {

using test::DisplayFixture;
using test::format_for_bits;

// Drives the display code against a headless screen and checks the surfaces, palettes, window
// state and mode it leaves behind. Most tests start with open_window, which builds a fresh screen
// and set-up, then switch, release, lose or clear the surfaces. The results are read from globals
// shared with the display code, such as primary_surface, back_surface and full_screen, so each
// test relies on the fixture's reset. Surfaces are released before display_shutdown, here and in
// the fixture. Palettes are compared by red, green and blue alone.
bool same_palette(const Palette& a, const Palette& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue)
            return false;
    return true;
}

// Each depth holds 11 classic sizes plus the monitor's own, so 12 x 4 depths = 48 modes. Indexes 0
// to 11 are the 8-bit group, 12 opens the 16-bit one and 47 ends the 32-bit one.
TEST(DisplayModes, ClassicListGroupedByDepth) {
    const std::vector<DisplayMode> modes = classic_display_modes(1920, 1080);
    ASSERT_EQ(modes.size(), 48u);
    EXPECT_EQ(modes[0].width, 320);
    EXPECT_EQ(modes[0].height, 200);
    EXPECT_EQ(modes[1].width, 320);
    EXPECT_EQ(modes[1].height, 240);
    EXPECT_EQ(modes[1].bits, 8);
    EXPECT_EQ(modes[10].width, 1280);
    EXPECT_EQ(modes[10].height, 1024);
    EXPECT_EQ(modes[11].width, 1920) << "the monitor's size closes each depth";
    EXPECT_EQ(modes[11].height, 1080);
    EXPECT_EQ(modes[12].bits, 16);
    EXPECT_EQ(modes[47].bits, 32);
    // 1280 x 1024 is already the last classic size, so no depth gains an entry: 11 x 4 = 44.
    EXPECT_EQ(classic_display_modes(1280, 1024).size(), 44u) << "no duplicate of a classic size";
    EXPECT_EQ(classic_display_modes(1280, 1024)[1].bits, 8);
}

class DisplayTest : public DisplayFixture {};

TEST_F(DisplayTest, WindowSetUpInEachDesktopFormat) {
    for (const int bits : {8, 15, 16, 24, 32}) {
        open_window(bits);
        EXPECT_EQ(full_screen.load(), 0);
        ASSERT_NE(primary_surface, nullptr);
        ASSERT_NE(back_surface, nullptr);
        // In a window the two surfaces are separate objects; neither is the flip buffer of the
        // other.
        EXPECT_NE(primary_surface, back_surface);
        for (const Surface* surface : {primary_surface, back_surface}) {
            EXPECT_EQ(surface->width(), view_width) << bits;
            EXPECT_EQ(surface->height(), view_height) << bits;
            EXPECT_TRUE(surface->format() == format_for_bits(bits)) << bits;
        }
        EXPECT_EQ(blit_rect.left, 0);
        EXPECT_EQ(blit_rect.top, 0);
        EXPECT_EQ(blit_rect.right, view_width);
        EXPECT_EQ(blit_rect.bottom, view_height);
        EXPECT_EQ(shown_surface(), primary_surface);
        EXPECT_FALSE(screen->current_mode().has_value()) << "the window keeps the desktop's mode";
    }
}

TEST_F(DisplayTest, PalettizedWindowShowsTheNesColoursFromTheStart) {
    open_window(8);
    ASSERT_TRUE(primary_surface->has_palette());
    EXPECT_TRUE(same_palette(primary_surface->palette(), nes_palette));
    ASSERT_TRUE(window_palette.has_value());
    EXPECT_TRUE(same_palette(*window_palette, nes_palette));
    EXPECT_EQ(palette_record.version, 0x300);
    EXPECT_EQ(palette_record.count, 256);

    // Another application changed the system palette; activation realizes ours again.
    Palette grey{};
    // Overwriting the shown palette leaves window_palette untouched, and realizing puts that kept
    // copy back on the primary.
    primary_surface->set_palette(grey);
    EXPECT_TRUE(realize_window_palette());
    EXPECT_TRUE(same_palette(primary_surface->palette(), nes_palette));
}

TEST_F(DisplayTest, RgbWindowHasNoPaletteToShow) {
    open_window(16);
    EXPECT_FALSE(primary_surface->has_palette());
    EXPECT_FALSE(back_surface->has_palette());
}

TEST_F(DisplayTest, SwitchToFullScreenAndBackRestoresTheWindow) {
    open_window(32);
    // A position away from the origin lets the return trip prove that it was saved, since full
    // screen moves the window to 0.
    screen->window().x = 140;
    screen->window().y = 90;
    toggle_display_mode();

    // Complementing 0 gives -1, not 1, so code that asks for full screen has to test for nonzero.
    EXPECT_EQ(full_screen.load(), -1) << "the switch complements all bits";
    ASSERT_TRUE(screen->current_mode().has_value());
    // The mode comes from the fixture's fullscreen_ settings, 320 x 240 at 8 bits, and not from
    // the 32-bit desktop.
    EXPECT_EQ(screen->current_mode()->width, 320);
    EXPECT_EQ(screen->current_mode()->height, 240);
    EXPECT_EQ(screen->current_mode()->bits, 8);
    ASSERT_NE(primary_surface, nullptr);
    EXPECT_EQ(primary_surface->format().flags, DDPF_PALETTEINDEXED8);
    // In full screen the back surface belongs to the primary's flip chain. Back in the window the
    // primary has no back buffer.
    EXPECT_EQ(primary_surface->back_buffer(), back_surface);
    EXPECT_EQ(back_surface->width(), 320);
    EXPECT_TRUE(same_palette(primary_surface->palette(), nes_palette));
    EXPECT_TRUE(same_palette(palette_record.entries, nes_palette));
    EXPECT_EQ(shown_surface(), primary_surface);
    EXPECT_FALSE(screen->window().framed);
    EXPECT_FALSE(screen->window().has_menu);
    EXPECT_FALSE(screen->window().cursor_shown);
    EXPECT_EQ(screen->window().x, 0);

    toggle_display_mode();
    EXPECT_EQ(full_screen.load(), 0);
    EXPECT_FALSE(screen->current_mode().has_value());
    EXPECT_EQ(primary_surface->width(), view_width);
    EXPECT_TRUE(primary_surface->format() == format_for_bits(32));
    EXPECT_EQ(primary_surface->back_buffer(), nullptr);
    EXPECT_TRUE(screen->window().framed);
    EXPECT_TRUE(screen->window().has_menu);
    EXPECT_TRUE(screen->window().cursor_shown);
    EXPECT_EQ(screen->window().x, 140);
    EXPECT_EQ(screen->window().y, 90);
}

TEST_F(DisplayTest, FullScreenRgbModeTakesNoPalette) {
    open_window(8);
    // Starting from a palettized window shows that its palette is not carried over to an RGB mode.
    enter_full_screen(640, 480, 16);
    EXPECT_TRUE(primary_surface->format() == format_for_bits(16));
    EXPECT_EQ(primary_surface->height(), 480);
    EXPECT_FALSE(primary_surface->has_palette());
}

// A full-screen switch that cannot be made leaves a working window, and says
// so through full_screen, rather than a blank pop-up that flips in vain.
TEST_F(DisplayTest, RefusedModeFallsBackToAWorkingWindow) {
    open_window(32);
    screen->window().x = 50;
    // The refused mode has to equal the fixture's settings, or the switch would succeed.
    screen->refuse_mode({320, 240, 8, 0});
    // The second attempt shows that the first left full_screen at 0. Had it stayed at -1, the next
    // toggle would head for the window instead of trying the mode again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        toggle_display_mode();
        EXPECT_EQ(full_screen.load(), 0) << attempt;
        EXPECT_FALSE(screen->current_mode().has_value());
        EXPECT_EQ(primary_surface->width(), view_width);
        EXPECT_TRUE(primary_surface->format() == format_for_bits(32));
        EXPECT_EQ(primary_surface->back_buffer(), nullptr);
        EXPECT_TRUE(screen->window().framed);
        EXPECT_TRUE(screen->window().has_menu);
        EXPECT_TRUE(screen->window().cursor_shown);
        EXPECT_EQ(screen->window().x, 50);

        pacing_enabled.store(false);
        // The count is taken on each pass because the first pass has already shown a frame.
        const std::uint64_t shown = screen->frames_shown();
        present_frame();
        EXPECT_EQ(screen->frames_shown(), shown + 1) << "frames are shown again at once";
    }
}

// The mode is set, but its surfaces cannot be made: the window comes back too.
TEST_F(DisplayTest, FullScreenSurfacesThatCannotBeMadeFallBackToAWindow) {
    open_window(16);
    // The screen offers this size at 12 bits, so setting the mode succeeds and the failure comes
    // later, when the surfaces are made.
    screen->set_modes({{320, 240, 12, 60}});
    fullscreen_bpp = 12;
    toggle_display_mode();
    EXPECT_EQ(full_screen.load(), 0);
    EXPECT_FALSE(screen->current_mode().has_value()) << "the desktop's mode is back";
    ASSERT_NE(primary_surface, nullptr);
    ASSERT_NE(back_surface, nullptr);
    EXPECT_TRUE(primary_surface->format() == format_for_bits(16));
    EXPECT_TRUE(screen->window().framed);
}

TEST_F(DisplayTest, UnknownDepthFailsTheFullScreenSetUp) {
    open_window(32);
    screen->set_modes({{320, 240, 12, 60}});
    fullscreen_bpp = 12;
    release_surfaces();
    // Calling the set-up directly, without the toggle and its fall back to a window, exposes the
    // failure itself: it returns 0 and leaves both surface pointers null.
    EXPECT_EQ(display_setup(-1), 0);
    EXPECT_EQ(primary_surface, nullptr);
    EXPECT_EQ(back_surface, nullptr);
}

TEST_F(DisplayTest, ReleasingTwiceDoesNothingTheSecondTime) {
    open_window(16);
    release_surfaces();
    EXPECT_EQ(primary_surface, nullptr);
    EXPECT_EQ(back_surface, nullptr);
    release_surfaces();
    EXPECT_EQ(primary_surface, nullptr);
    // With the pointers null, clearing and restoring report 0 instead of touching a surface.
    EXPECT_EQ(clear_back_surface(), 0);
    EXPECT_EQ(restore_surfaces(), 0);
    present_frame();  // nothing to present into
    EXPECT_EQ(screen->frames_shown(), 0u);
}

TEST_F(DisplayTest, ShutdownRestoresTheModeAndForgetsTheBackend) {
    open_window(8);
    toggle_display_mode();
    ASSERT_TRUE(screen->current_mode().has_value());
    release_surfaces();
    display_shutdown();
    // The fixture still owns the screen after shutdown, so its mode can be read here.
    EXPECT_FALSE(screen->current_mode().has_value());
    EXPECT_FALSE(window_palette.has_value());
    EXPECT_EQ(display_backend(), nullptr);
    EXPECT_EQ(display_setup(0), 0);
    toggle_display_mode();  // without a backend: nothing happens
    EXPECT_EQ(primary_surface, nullptr);
    // Shutting down again without a backend has to be harmless, as the fixture's TearDown does it
    // once more.
    display_shutdown();
}

TEST_F(DisplayTest, CreateNeedsABackend) {
    EXPECT_EQ(display_create(nullptr), 0);
    EXPECT_EQ(display_setup(0), 0);
    EXPECT_EQ(primary_surface, nullptr);
}

TEST_F(DisplayTest, RestoreBringsBothSurfacesBack) {
    open_window(32);
    primary_surface->set_lost();
    back_surface->set_lost();
    EXPECT_EQ(restore_surfaces(), 1);
    EXPECT_FALSE(primary_surface->is_lost());
    EXPECT_FALSE(back_surface->is_lost());

    // Passing false still loses the surface, but in a way that restoring cannot mend. The restore
    // then stops at the primary and returns 0.
    primary_surface->set_lost(false);
    back_surface->set_lost();
    EXPECT_EQ(restore_surfaces(), 0);
    EXPECT_TRUE(back_surface->is_lost()) << "the back surface waits for the primary";
}

// The primary's palette decides what an index looks like, so it serves the back surface too. The
// channels start at 1 so that a pixel_rgb that wrote nothing would not pass for black.
bool shows_black(const Surface& surface, int x, int y) {
    const Palette* palette = primary_surface->has_palette() ? &primary_surface->palette() : nullptr;
    std::uint8_t rgb[3] = {1, 1, 1};
    surface.pixel_rgb(x, y, palette, rgb);
    return (rgb[0] | rgb[1] | rgb[2]) == 0;
}

// Index 0 is NES colour $00, a grey: an 8-bit fill must use an index that shows black.
TEST_F(DisplayTest, ClearingShowsBlackOnEveryDepth) {
    for (const int bits : {8, 16, 24, 32}) {
        open_window(bits);
        // Starting from a nonzero value proves that the clear did the work.
        back_surface->fill(0x16);
        EXPECT_EQ(clear_back_surface(), 1);
        EXPECT_TRUE(shows_black(*back_surface, 5, 5)) << bits;
        EXPECT_TRUE(shows_black(*back_surface, 300, 200)) << bits;
    }
}

// Both buffers of a flip chain start black, and the presenter's first two
// frames keep the margins black.
TEST_F(DisplayTest, AnEightBitFlipChainStartsBlack) {
    open_window(32);
    enter_full_screen(640, 480, 8);
    EXPECT_TRUE(shows_black(*primary_surface, 10, 10));
    EXPECT_TRUE(shows_black(*back_surface, 10, 10));
    fill_frame(0x16);
    // Repeated flips bring both buffers round. A centred picture of at most 240 rows ends by row
    // 359 of 480, so row 400 lies in the margin.
    for (int shown = 0; shown < 4; ++shown) {
        present_frame();
        EXPECT_TRUE(shows_black(*primary_surface, 10, 400)) << shown;
        EXPECT_TRUE(shows_black(*back_surface, 10, 400)) << shown;
    }
}

// An RGB depth is used because black is then all zero bytes, which does not hold for 8-bit
// indexes. The loop covers pitch x height, so any padding at the row ends is checked too.
TEST_F(DisplayTest, ClearBackSurfaceZeroesEveryByte) {
    open_window(24);
    back_surface->fill(0xFFFFFF);
    EXPECT_EQ(clear_back_surface(), 1);
    for (int i = 0; i < back_surface->pitch() * back_surface->height(); ++i)
        ASSERT_EQ(back_surface->pixels()[i], 0) << i;
    // A lost surface cannot be cleared, and the call reports that with 0.
    back_surface->set_lost(false);
    EXPECT_EQ(clear_back_surface(), 0);
}

}  // namespace
}  // namespace tarnwick
