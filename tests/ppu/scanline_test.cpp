// Scanline timing: VBlank, NMI, the sprite-0 flag, batches split by $2005,
// the frame end, pause and quit.
#include <gtest/gtest.h>

#include <string>

#include "tests/ppu/ppu_fixture.h"

namespace tarnwick::test {
namespace {

constexpr int MARKED_COLUMN = 1;  // tile column drawn in colour 1; all others colour 0

class ScanlineTest : public PpuTest {
   protected:
    // Puts a solid stripe in column 1 of the first name table. At scroll x 0 it lies at x = 8-15;
    // scroll x 8 moves it to x = 0, where one pixel per line tells which scroll was used.
    void SetUp() override {
        PpuTest::SetUp();
        fill_tile(0x0010, 0xFF, 0x00);
        for (int row = 0; row < 30; ++row) vram[0x2000 + row * 32 + MARKED_COLUMN] = 1;
    }

    void TearDown() override {
        // Runs after every test here, whether or not the test opened the event.
        command_event.close();
        PpuTest::TearDown();
    }

    static std::uint8_t hook() { return scanline_hook(main_cpu); }

    // Calls the hook until `line` is current (at most one frame of calls).
    static void run_to(int line) {
        // A frame takes 260 calls, so the bound covers any line on which a call can end. If the
        // line is already current, no call is made. A failed ASSERT leaves this helper but not the
        // calling test.
        for (int calls = 0; calls < 261 && scanline != line; ++calls) hook();
        ASSERT_EQ(scanline, line);
    }

    static bool vblank() { return (ppu_status & 0x80) != 0; }
    static bool sprite0_flag() { return (ppu_status & 0x40) != 0; }
    // Whether line x = 0 shows the marked tile column, i.e. was drawn with scroll x 8.
    static bool shows_marked_column(int line) { return pixel(line, 0) == background_value(0, 1); }
};

TEST_F(ScanlineTest, FrameIs260CallsWithVBlankFromFrameEndToLine8) {
    ppu_register_write(0x2000, 0x80);
    bool frame_ended = false;
    int last_frame_end = 0;
    for (int call = 1; call <= 8 + 3 * 260; ++call) {
        const std::uint8_t request = hook();
        ASSERT_NE(scanline, 231);
        if (scanline == 232) {
            if (frame_ended) {
                EXPECT_EQ(call - last_frame_end, 260);
            }
            frame_ended = true;
            last_frame_end = call;
        }
        const bool blanking = scanline >= 232 || scanline < 8;
        EXPECT_EQ(vblank(), frame_ended && blanking) << "call " << call << " line " << scanline;
        EXPECT_EQ(request, scanline == 232 ? REQ_NMI : REQ_NONE) << "call " << call;
    }
    EXPECT_EQ(last_frame_end, 8 + 223 + 2 * 260);
}

TEST_F(ScanlineTest, VBlankLasts37CallsWithoutNmiWhenDisabled) {
    run_to(232);
    for (int call = 1; call <= 37; ++call) {
        EXPECT_TRUE(vblank()) << "call " << call;
        EXPECT_EQ(hook(), REQ_NONE);
    }
    EXPECT_EQ(scanline, 8);
    EXPECT_FALSE(vblank());
}

TEST_F(ScanlineTest, NmiEnabledDuringVBlankWaitsForTheNextFrameEnd) {
    run_to(240);
    ppu_register_write(0x2000, 0x80);
    for (int call = 0; call < 251; ++call) EXPECT_EQ(hook(), REQ_NONE) << "line " << scanline;
    EXPECT_EQ(scanline, 230);
    EXPECT_EQ(hook(), REQ_NMI);
}

struct Sprite0Case {
    std::string name;
    int y;
    std::uint8_t mask;
    int line;  // where the flag goes up; -1 for never
};

class Sprite0Test : public ScanlineTest, public ::testing::WithParamInterface<Sprite0Case> {};

TEST_P(Sprite0Test, FlagGoesUpOnItsLineOnly) {
    const Sprite0Case& c = GetParam();
    ppu_register_write(0x2001, c.mask);
    // The mask is written first, then entry 0 alone is moved; the fixture has parked the other
    // sprites at HIDDEN_Y.
    write_sprite(0, c.y, 0, 0, 0);
    int raised_on = -1;
    for (int call = 0; call < 231; ++call) {
        hook();
        // Keeps the first line on which the flag is seen, since it stays up until the frame ends.
        if (sprite0_flag() && raised_on < 0) raised_on = scanline;
    }
    ASSERT_EQ(scanline, 232);
    EXPECT_EQ(raised_on, c.line);
    EXPECT_FALSE(sprite0_flag());  // the frame end clears it
}

// The flag line is Y + 8, so Y 100 gives 108. Y 222 gives 230, the last line a call can stop on
// before the frame end; Y 223 would need 231, and the flag is never seen.
INSTANTIATE_TEST_SUITE_P(Cases, Sprite0Test,
                         ::testing::Values(Sprite0Case{"Y0OnLine8", 0, 0x18, 8},
                                           Sprite0Case{"Y100OnLine108", 100, 0x18, 108},
                                           Sprite0Case{"Y222OnLine230", 222, 0x18, 230},
                                           Sprite0Case{"Y223Never", 223, 0x18, -1},
                                           Sprite0Case{"Y255Never", 255, 0x18, -1},
                                           Sprite0Case{"SpritesDisabledNever", 100, 0x08, -1}),
                         CaseName());

TEST_F(ScanlineTest, Sprite0LineRequestsNmiWhenBit6IsSet) {
    ppu_register_write(0x2000, 0xC0);
    write_sprite(0, 50, 0, 0, 0);
    for (int call = 0; call < 260; ++call) {
        const std::uint8_t request = hook();
        // Y 50 puts the sprite-0 line at 58, so one frame carries two NMI requests, the other at
        // its end.
        const bool expected = scanline == 58 || scanline == 232;
        EXPECT_EQ(request, expected ? REQ_NMI : REQ_NONE) << "line " << scanline;
    }
}

TEST_F(ScanlineTest, Sprite0LineMovesWithOamAtFrameStart) {
    write_sprite(0, 40, 0, 0, 0);
    run_to(8);
    EXPECT_EQ(sprite0_line, 48);
    write_sprite(0, 90, 0, 0, 0);  // too late for this frame
    run_to(100);
    EXPECT_EQ(sprite0_line, 48);
    run_to(8);
    EXPECT_EQ(sprite0_line, 98);
}

TEST_F(ScanlineTest, UnchangedScrollDrawsTheWholeFrameAtLine231) {
    run_to(230);
    // With no scroll change there is nothing to split, so drawing is put off until the single call
    // that ends the frame.
    for (int line = 8; line <= 231; ++line) ASSERT_EQ(pixel(line, 0), UNTOUCHED) << line;
    EXPECT_EQ(hook(), REQ_NONE);
    EXPECT_EQ(scanline, 232);
    for (int line = 8; line <= 231; ++line)
        ASSERT_EQ(pixel(line, 0), background_value(0, 0)) << line;
    hook();
    EXPECT_EQ(scanline, 233);
}

TEST_F(ScanlineTest, ScrollWrittenDuringVBlankHoldsForTheWholeNextFrame) {
    run_to(240);
    write_scroll(8, 0);
    run_to(8);
    EXPECT_EQ(batch_start, 8);
    EXPECT_EQ(batch_scroll_x, 8);
    EXPECT_EQ(scroll_dirty, 0);
    run_to(232);
    for (int line = 8; line <= 231; ++line) ASSERT_TRUE(shows_marked_column(line)) << line;
}

TEST_F(ScanlineTest, ScrollWrittenOnLine100SplitsThePicture) {
    run_to(100);
    write_scroll(8, 0);
    hook();
    EXPECT_EQ(batch_start, 101);
    for (int line = 8; line <= 100; ++line)
        ASSERT_EQ(pixel(line, 0), background_value(0, 0)) << line;
    EXPECT_EQ(pixel(101, 0), UNTOUCHED);
    run_to(232);
    for (int line = 8; line <= 100; ++line) ASSERT_FALSE(shows_marked_column(line)) << line;
    for (int line = 101; line <= 231; ++line) ASSERT_TRUE(shows_marked_column(line)) << line;
}

TEST_F(ScanlineTest, NameTableChangeWithoutScrollAffectsTheWholeBatch) {
    // Column 0 is solid in the first table and empty in the second, so x = 0 shows which table a
    // line came from. A $2000 write does not close the batch, so even the lines before 150 are
    // drawn from the second table.
    for (int row = 0; row < 30; ++row) {
        vram[0x2000 + row * 32] = 1;
        vram[0x2400 + row * 32] = 0;
    }
    run_to(150);
    ppu_register_write(0x2000, 0x01);
    run_to(232);
    for (int line = 8; line <= 231; ++line)
        ASSERT_EQ(pixel(line, 0), background_value(0, 0)) << line;
}

TEST_F(ScanlineTest, PauseFreezesTheFrame) {
    ppu_register_write(0x2000, 0x80);
    run_to(230);
    pause_flag = 1;
    // 1000 calls would cover more than three frames if lines were still advancing.
    for (int call = 0; call < 1000; ++call) {
        ASSERT_EQ(hook(), REQ_NONE);
        ASSERT_EQ(scanline, 230);
        ASSERT_EQ(ppu_register_read(0x2002) & 0x80, 0);
    }
    EXPECT_EQ(pixel(8, 0), UNTOUCHED);
    pause_flag = 0;
    EXPECT_EQ(hook(), REQ_NMI);
    EXPECT_EQ(scanline, 232);
}

TEST_F(ScanlineTest, QuitAtFrameEndRaisesNoVBlank) {
    ppu_register_write(0x2000, 0x80);
    command_event.open();
    send_command(CMD_QUIT);
    run_to(230);
    // NMI is enabled, yet the quit request is returned in its place and VBlank stays down, though
    // the line still moves on to 232.
    EXPECT_EQ(hook(), REQ_QUIT);
    EXPECT_EQ(scanline, 232);
    EXPECT_FALSE(vblank());
    EXPECT_EQ(pixel(231, 0), background_value(0, 0));  // the frame was still drawn
}

}  // namespace
}  // namespace tarnwick::test
