// Frame presentation: colours in each format, placement and cutting,
// clearing, lost and locked surfaces, the counter, the block copy.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "tests/display/display_fixture.h"

namespace tarnwick {
namespace {

using test::DisplayFixture;

// Drives the presenter from a frame buffer to the shown surface and checks the pixels that arrive,
// then tests the frame counter and the block copy on their own. A typical test opens a window of
// some depth, writes bytes into the frame, presents it and reads raw pixels back. The surfaces,
// the colour table, the fps_ values and the clearing state are globals that outlive a single
// present, so loops over cases reopen the window, call presenter_reset or zero a value by hand
// before the next case.
class PresenterTest : public DisplayFixture {
   protected:
    // The surface shown after a present, as a raw pixel value.
    std::uint32_t shown_pixel(int x, int y) { return shown_surface()->pixel(x, y); }

    // Compares the two pixels as RGB, because on an 8-bit surface different raw bytes can stand
    // for the same colour. Surfaces without a palette are decoded with a null one.
    void expect_same_colour(int x1, int y1, int x2, int y2, const char* what) {
        std::uint8_t first[3], second[3];
        const Palette* palette =
            primary_surface->has_palette() ? &primary_surface->palette() : nullptr;
        shown_surface()->pixel_rgb(x1, y1, palette, first);
        shown_surface()->pixel_rgb(x2, y2, palette, second);
        EXPECT_EQ(std::to_array(first), std::to_array(second)) << what;
    }
};

struct ColourCase {
    int bits;
    std::uint8_t index;
    std::uint32_t pixel;
};

TEST_F(PresenterTest, FrameBytesBecomeTheSurfaceFormatsColours) {
    // The expected values keep the top three bits of red and green and the top two of blue. Index
    // 0x16 is 219, 43, 0, which becomes 192, 32, 0: 0xC02000 in 24 and 32 bits, and (24 << 11) |
    // (8 << 5) = 0xC100 in 16 bits. White becomes 224, 224, 192. An 8-bit surface takes the index
    // itself.
    const ColourCase cases[] = {
        {16, 0x16, 0xC100},   {16, 0x20, 0xE718},   {16, 0x00, 0x6308},   {16, 0x0D, 0},
        {15, 0x16, 0x6080},   {15, 0x20, 0x7398},   {24, 0x16, 0xC02000}, {24, 0x20, 0xE0E0C0},
        {32, 0x16, 0xC02000}, {32, 0x20, 0xE0E0C0}, {8, 0x16, 0x16},      {8, 0x20, 0x20},
    };
    for (const ColourCase& c : cases) {
        open_window(c.bits);
        fill_frame(c.index);
        present_frame();
        EXPECT_EQ(shown_pixel(100, 100), c.pixel) << c.bits << " bits, index " << int(c.index);
    }
}

TEST_F(PresenterTest, EveryPixelOfARowIsItsOwnLookup) {
    for (const int bits : {15, 16, 24, 32}) {
        open_window(bits);
        // The values run from 0 to 190 and neighbours always differ, so a pixel looked up from the
        // column beside it is caught.
        for (int column = 0; column < 256; ++column)
            frame->rows[100][8 + column] = std::uint8_t(column * 7 % 191);
        present_frame();
        for (int column = 0; column < 256; ++column)
            ASSERT_EQ(shown_pixel(32 + column, 100), colour_table[column * 7 % 191] & 0xFFFFFF)
                << bits << " bits, column " << column;
        // The picture covers x 32 to 287 in a 320-pixel window, so these are the first pixels
        // outside it on either side.
        EXPECT_EQ(shown_pixel(31, 100), 0u) << bits;
        EXPECT_EQ(shown_pixel(288, 100), 0u) << bits;
    }
}

TEST_F(PresenterTest, SwitchingBetween555And565RebuildsTheColours) {
    fill_frame(0x16);
    open_window(15);
    present_frame();
    EXPECT_EQ(shown_pixel(100, 100), 0x6080u);
    open_window(16);
    present_frame();
    EXPECT_EQ(shown_pixel(100, 100), 0xC100u) << "same bit count, other masks";
    // The table belongs to one exact format; if it were kept for the new masks, the pixel would
    // still read 0x6080.
    EXPECT_TRUE(colour_table_format == test::format_for_bits(16));
}

TEST_F(PresenterTest, OpaqueBitShowsTheSameColourAndHighBytesShowBlack) {
    for (const int bits : {8, 15, 16, 24, 32}) {
        open_window(bits);
        for (int k = 0; k < 64; ++k) {
            frame->rows[100][8 + k] = std::uint8_t(k);
            // Setting the top bit adds 128, which lands in the palette's second repeat: 0x16
            // becomes 0x96 with the same colour.
            frame->rows[101][8 + k] = std::uint8_t(0x80 | k);
            // These bytes run from 191 to 254, and 255 is added below. 191 is 0x3F + 128, a repeat
            // of a black entry, and the rest lie in the black tail.
            frame->rows[102][8 + k] = std::uint8_t(191 + k);
        }
        frame->rows[102][8 + 64] = 255;
        present_frame();
        for (int k = 0; k < 64; ++k)
            expect_same_colour(32 + k, 100, 32 + k, 101, ("opaque " + std::to_string(k)).c_str());
        for (int k = 0; k <= 64; ++k) {
            std::uint8_t rgb[3];
            const Palette* palette =
                primary_surface->has_palette() ? &primary_surface->palette() : nullptr;
            shown_surface()->pixel_rgb(32 + k, 102, palette, rgb);
            EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << bits << " bits, byte " << 191 + k;
        }
    }
}

struct PlacementCase {
    int width, height, bits;       // the shown surface; 320 x 240 is the window
    int left, top, columns, rows;  // where the picture lands and how much of it
    int source_x, source_y;        // its first frame-buffer column and row
};

// Where the FPS counter (seven characters) covers the picture.
bool under_counter(int x, int y) { return x < 7 * FONT_CELL_WIDTH && y < FONT_CELL_HEIGHT; }

TEST_F(PresenterTest, PictureIsCentredAndCutPerAxis) {
    // With room to spare, the start is half of it: (640 - 256) / 2 = 192 and (480 - 223) / 2 =
    // 128. When the surface is too small, half the excess is cut from the source: 200 rows give 8
    // + (223 - 200) / 2 = 19. Columns are cut to a multiple of 8 on 8-bit surfaces, so 250 gives
    // 248, and to pairs on the others, so 251 gives 250. At 32 bits a start of 1 also drops to 0.
    // A width of 1 leaves no pair, hence no columns at all.
    const PlacementCase cases[] = {
        {320, 240, 32, 32, 8, 256, 223, 8, 8},
        {320, 240, 8, 32, 8, 256, 223, 8, 8},
        {640, 480, 8, 192, 128, 256, 223, 8, 8},
        {640, 480, 24, 192, 128, 256, 223, 8, 8},
        {320, 200, 8, 32, 0, 256, 200, 8, 19},
        {320, 200, 16, 32, 0, 256, 200, 8, 19},
        {259, 240, 8, 1, 8, 256, 223, 8, 8},
        {259, 240, 32, 0, 8, 256, 223, 8, 8},  // even start
        {200, 150, 8, 0, 0, 200, 150, 36, 44},
        {251, 100, 24, 0, 0, 250, 100, 10, 69},  // pairs
        {250, 100, 8, 0, 0, 248, 100, 11, 69},
        {60, 20, 32, 0, 0, 60, 20, 106, 109},
        {1, 1, 24, 0, 0, 0, 1, 135, 119},
    };
    for (const PlacementCase& c : cases) {
        presenter_reset();
        open_window(c.bits);
        if (c.width != view_width || c.height != view_height)
            enter_full_screen(c.width, c.height, c.bits);
        // Index 0 around the picture is not white, so a border byte drawn inside the picture's
        // area fails the check.
        fill_frame(0);
        for (int y = 0; y < FRAME_ROWS; ++y)
            for (int x = 8; x < 264; ++x) frame->rows[y][x] = 0x20;
        present_frame();
        const std::uint32_t white = c.bits == 8 ? 0x20 : colour_table[0x20];
        const Surface& shown = *shown_surface();
        const std::string name =
            std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.bits);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                // The corner is skipped even though the counter is off, because presenting then
                // writes seven blanks there.
                if (under_counter(x, y)) continue;
                const bool inside =
                    x >= c.left && x < c.left + c.columns && y >= c.top && y < c.top + c.rows;
                ASSERT_EQ(shown.pixel(x, y) == white, inside) << name << " at " << x << "," << y;
            }
        // The padding holds what the clearing left (black), never picture bytes.
        const int row_bytes = shown.width() * bytes_per_pixel(shown.format());
        const auto black = static_cast<std::uint8_t>(black_pixel(shown.format()));
        for (int y = 0; y < shown.height(); ++y)
            for (int padding = row_bytes; padding < shown.pitch(); ++padding)
                ASSERT_EQ(shown.pixels()[y * shown.pitch() + padding], black)
                    << name << ": row padding";
        // On the other formats several bytes share a colour, so a pixel would not tell which row
        // or column it came from.
        if (c.bits != 8) continue;

        // On palettized surfaces the bytes show which rows and columns were taken.
        for (int y = 0; y < FRAME_ROWS; ++y)
            for (int x = 8; x < 264; ++x) frame->rows[y][x] = std::uint8_t(y);
        present_frame();
        // The last column is read here and the last row below, which keeps both checks away from
        // the counter's corner. At 320 x 200 the first row must read 19.
        for (int row = 0; row < c.rows; ++row)
            EXPECT_EQ(shown_surface()->pixel(c.left + c.columns - 1, c.top + row),
                      std::uint32_t(c.source_y + row))
                << name << " row " << row;
        for (int y = 0; y < FRAME_ROWS; ++y)
            for (int x = 8; x < 264; ++x) frame->rows[y][x] = std::uint8_t(x - 8);
        present_frame();
        for (int column = 0; column < c.columns; ++column)
            EXPECT_EQ(shown_surface()->pixel(c.left + column, c.top + c.rows - 1),
                      std::uint32_t(c.source_x + column - 8))
                << name << " column " << column;
    }
}

TEST_F(PresenterTest, FirstTwoFramesAndANewPictureSizeClearTheSurface) {
    open_window(32);
    // The mark sits in the bottom right corner, outside a picture that ends at x 287 and y 230, so
    // only clearing the whole surface can remove it. Black is 0 in this 32-bit format.
    const auto mark_and_present = [&](int width, int height) {
        back_surface->set_pixel(319, 239, 0xABCDEF);
        present(8, 8, width, height);
        return back_surface->pixel(319, 239) == 0;
    };
    EXPECT_TRUE(mark_and_present(256, 223)) << "first frame";
    EXPECT_TRUE(mark_and_present(256, 223)) << "second frame";
    EXPECT_FALSE(mark_and_present(256, 223)) << "third frame";
    EXPECT_TRUE(mark_and_present(200, 100)) << "new size";
    EXPECT_FALSE(mark_and_present(200, 100)) << "same size again";
}

TEST_F(PresenterTest, LostSurfacesAreRestoredBeforeDrawing) {
    open_window(16);
    fill_frame(0x16);
    // Each surface is lost in turn, and the very present that finds it lost must still show its
    // frame.
    for (const bool primary_lost : {true, false}) {
        (primary_lost ? primary_surface : back_surface)->set_lost();
        const std::uint64_t shown = screen->frames_shown();
        present_frame();
        EXPECT_EQ(screen->frames_shown(), shown + 1) << primary_lost;
        EXPECT_FALSE(primary_surface->is_lost());
        EXPECT_FALSE(back_surface->is_lost());
        EXPECT_EQ(shown_pixel(100, 100), 0xC100u);
    }
}

TEST_F(PresenterTest, AFailingLockSkipsTheFrame) {
    open_window(32);
    show_fps.store(1);
    primary_surface->fill(0x123456);
    // The fills above and below tell the outcomes apart: if anything were drawn, the primary
    // surface would no longer hold 0x123456, either in the picture or at 0, 0 where the counter
    // goes.
    back_surface->set_lost(false);
    fill_frame(0x16);
    present_frame();
    EXPECT_EQ(screen->frames_shown(), 0u);
    EXPECT_EQ(fps_frames, 0u) << "no counter either";
    // A skipped frame must not use up one of the clears due on the first frames.
    EXPECT_EQ(present_clearing.erase_count, 0);
    EXPECT_EQ(shown_pixel(100, 100), 0x123456u);
    EXPECT_EQ(shown_pixel(0, 0), 0x123456u);
}

TEST_F(PresenterTest, FullScreenWhileInactivePresentsNothing) {
    open_window(32);
    toggle_display_mode();
    screen->activate(false);
    show_fps.store(1);
    pacing_enabled.store(true);
    present_frame();
    EXPECT_EQ(screen->frames_shown(), 0u);
    EXPECT_EQ(fps_frames, 0u);
    EXPECT_NE(present_pacing.slot_start, 0) << "the frame is still paced";
    screen->activate(true);
    // Without pacing no frame is dropped for being late, so the count of one depends on the
    // activation alone.
    pacing_enabled.store(false);
    present_frame();
    EXPECT_EQ(screen->frames_shown(), 1u);
}

TEST_F(PresenterTest, NothingWithoutAFrameOrWithASourceOffTheFrame) {
    open_window(32);
    frame_buffer = nullptr;
    present_frame();
    frame_buffer = frame.get();
    // In turn: an empty width, a negative column, then one step too far on each axis. The frame is
    // 272 by 240, so 17 + 256 = 273 and 18 + 223 = 241 do not fit, while 16 + 256 and 17 + 223
    // just do.
    present(0, 0, 0, 223);
    present(-1, 8, 256, 223);
    present(17, 8, 256, 223);
    present(8, 18, 256, 223);
    EXPECT_EQ(screen->frames_shown(), 0u);
    present(16, 17, 256, 223);  // the last rectangle that fits
    EXPECT_EQ(screen->frames_shown(), 1u);
}

struct FpsCase {
    std::uint32_t interval;  // milliseconds between frames
    int frames;              // frames until the figure changes
    std::uint32_t value;
};

TEST_F(PresenterTest, FpsFigureIsFramesPerElapsedSecond) {
    // The figure is frames x 1000 / elapsed ms, rounded down, once at least 1000 ms have passed.
    // At 17 ms, 58 frames take 986 ms, which is too short; the 59th makes it 1003 ms, and 59000 /
    // 1003 gives 58. One frame in 2500 ms gives 0.
    const FpsCase cases[] = {{20, 50, 50}, {40, 25, 25}, {17, 59, 58}, {1000, 1, 1}, {2500, 1, 0}};
    for (const FpsCase& c : cases) {
        presenter_reset();
        // A stale figure that the first call must clear, since the frames before the second is up
        // expect 0. That call only starts the second and is not counted as a frame.
        fps_value = 999;
        update_fps();  // the first second starts here
        EXPECT_EQ(fps_start, test::fake_now);
        for (int i = 1; i <= c.frames; ++i) {
            test::fake_now += c.interval;
            update_fps();
            if (i < c.frames) {
                EXPECT_EQ(fps_value, 0u) << c.interval << " ms, frame " << i;
            }
        }
        EXPECT_EQ(fps_value, c.value) << c.interval << " ms";
        EXPECT_EQ(fps_frames, 0u);
        EXPECT_EQ(fps_start, test::fake_now);
    }
}

// The cells the counter wrote, compared with the same text on a fresh surface.
bool corner_reads(const Surface& shown, std::string_view text, const Palette* palette) {
    // Trailing spaces in the text matter: their cells must match blank cells, which shows that
    // older, longer figures were wiped. Cells past the end of the text are not looked at.
    Surface expected(shown.width(), shown.height(), shown.format());
    expected.text_out(0, 0, text, palette);
    const int width = static_cast<int>(text.size()) * FONT_CELL_WIDTH;
    for (int y = 0; y < FONT_CELL_HEIGHT; ++y)
        for (int x = 0; x < width; ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y)) return false;
    return true;
}

TEST_F(PresenterTest, CounterShowsFiveFiguresThenBlanksWhenOff) {
    for (const int bits : {8, 32}) {
        open_window(bits);
        const Palette* palette = bits == 8 ? &primary_surface->palette() : nullptr;
        show_fps.store(1);
        // Starting the second now keeps the presents below from working out a new figure over the
        // one set by hand, as the clock does not move.
        fps_start = test::fake_now;
        fps_value = 1234567;
        present_frame();
        // At most five digits are written, followed by five spaces. The shorter 60 therefore
        // covers seven cells and wipes the five digits drawn before it.
        EXPECT_TRUE(corner_reads(*shown_surface(), "12345     ", palette)) << bits;
        fps_value = 60;
        present_frame();
        EXPECT_TRUE(corner_reads(*shown_surface(), "60     ", palette)) << bits;
        show_fps.store(0);
        present_frame();
        EXPECT_TRUE(corner_reads(*shown_surface(), "       ", palette)) << bits << ": seven spaces";
        EXPECT_EQ(fps_frames, 2u) << "frames are counted only while the counter is on";
        // Back to zero, so that the next depth also counts exactly two frames.
        fps_frames = 0;
    }
}

struct BlockCase {
    bool mmx;
    std::size_t count, copied;
};

TEST(CopyBlocks, CopiesWholeBlocksExactly) {
    // Only whole 8-byte blocks are copied, so the count is rounded down: 108 gives 104, 15 gives 8
    // and 7 gives nothing. Both variants must agree on this.
    const BlockCase cases[] = {
        {false, 108, 104}, {true, 108, 104}, {false, 256, 256}, {true, 1024, 1024},
        {false, 8, 8},     {true, 15, 8},    {false, 7, 0},     {true, 7, 0},
    };
    std::array<std::uint8_t, 1024> source;
    // i * 7 alone repeats every 256 bytes; adding i >> 8 makes each 256-byte stretch differ, so a
    // block taken from the wrong stretch is noticed.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i * 7 + (i >> 8));
    for (const BlockCase& c : cases) {
        copy_blocks_select(c.mmx);
        // Eight bytes longer than the source, so that even the full 1024-byte copy has a block
        // behind it that must keep 0xEE.
        std::array<std::uint8_t, 1032> destination;
        destination.fill(0xEE);
        copy_blocks(destination.data(), source.data(), c.count);
        for (std::size_t i = 0; i < destination.size(); ++i)
            ASSERT_EQ(destination[i], i < c.copied ? source[i] : 0xEE)
                << c.mmx << " " << c.count << " @" << i;
    }
    // The selected variant is global, so the choice of the last case would otherwise carry over
    // into later tests.
    copy_blocks_select(false);
}

TEST(CopyBlocks, ProcessorTestIsStable) {
    EXPECT_EQ(processor_has_mmx(), processor_has_mmx());
#if defined(__x86_64__)
    EXPECT_TRUE(processor_has_mmx()) << "every x86-64 processor has MMX";
#endif
}

}  // namespace
}  // namespace tarnwick
