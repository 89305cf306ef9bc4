// The renderer keeps the backgrounds it drew and copies a line back rather
// than drawing it again when nothing it was drawn from has changed. After
// each kind of change, the next batch must show what drawing it afresh shows.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/ppu/ppu_fixture.h"

namespace tarnwick::test {
namespace {

void write_vram(std::uint16_t address, std::uint8_t value) {
    ppu_register_write(0x2006, static_cast<std::uint8_t>(address >> 8));
    ppu_register_write(0x2006, static_cast<std::uint8_t>(address));
    ppu_register_write(0x2007, value);
}

struct LayerCase {
    const char* name;
    std::function<void()> change;
};

void PrintTo(const LayerCase& row, std::ostream* out) { *out << row.name; }

const LayerCase layer_cases[] = {
    {"NothingChanged", [] {}},
    {"NameTableByte", [] { write_vram(0x2000 + 3 * 32 + 5, 0x02); }},
    {"PatternByte", [] { write_vram(0x0010 + 2, 0x0F); }},
    {"AttributeByte", [] { write_vram(0x23C1, 0xFF); }},
    {"BackgroundColour", [] { write_vram(0x3F05, 0x2A); }},
    {"ScrollX", [] { batch_scroll_x = 13; }},
    {"ScrollY", [] { batch_scroll_y = 21; }},
    {"NameTableBits", [] { ppu_register_write(0x2000, 0x01); }},
    {"PatternTableBit", [] { ppu_register_write(0x2000, 0x10); }},
    {"ShowBackgroundOff", [] { show_background = 0; }},
    // The background under the sprite's old place must come back.
    {"SpriteMoved",
     [] {
         ppu_register_write(0x2003, 0);
         for (const std::uint8_t value : {50, 1, 0, 60}) ppu_register_write(0x2004, value);
     }},
};

class BackgroundLayerTest : public PpuTest, public ::testing::WithParamInterface<LayerCase> {
   protected:
    void SetUp() override {
        PpuTest::SetUp();
        // Tiles 1 and 2 with patterns, tile 1 over the first rows of table 0.
        fill_tile(0x0010, 0xAA, 0x0F);
        fill_tile(0x0020, 0x3C, 0xC3);
        fill_tile(0x1010, 0xF0, 0x55);
        for (int column = 0; column < 32; column += 2) vram[0x2000 + column] = 1;
        for (int column = 0; column < 32; column += 3) vram[0x2400 + 64 + column] = 2;
        write_sprite(0, 20, 2, 0, 30);
        ppu_register_write(0x2001, 0x18);
    }

    void TearDown() override {
        fast_paths_enabled = true;
        PpuTest::TearDown();
    }

    // Lines 8-231, columns 8-263: the margins keep leftovers of earlier scrolls.
    static std::vector<std::uint8_t> drawn_pixels() {
        std::vector<std::uint8_t> pixels;
        for (int line = 8; line <= 231; ++line)
            pixels.insert(pixels.end(), &frame_buffer->rows[line][8],
                          &frame_buffer->rows[line][264]);
        return pixels;
    }
};

TEST_P(BackgroundLayerTest, NextBatchShowsTheChange) {
    render_lines(8, 231);
    render_lines(8, 231);
    GetParam().change();
    render_lines(8, 231);
    const std::vector<std::uint8_t> kept = drawn_pixels();
    std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
    fast_paths_enabled = false;
    render_lines(8, 231);
    EXPECT_EQ(kept, drawn_pixels());
}

INSTANTIATE_TEST_SUITE_P(Changes, BackgroundLayerTest, ::testing::ValuesIn(layer_cases),
                         CaseName());

// The renderer's record of changed pieces must cover every byte its
// drawing changed since the record was last taken, whether lines are
// copied back, drawn again or cleared, in one batch or in several.
class FrameChangesTest : public BackgroundLayerTest {
   protected:
    void TearDown() override {
        frame_changes_end();
        BackgroundLayerTest::TearDown();
    }

    static void render_frame(bool split) {
        if (!split) {
            render_lines(8, 231);
            return;
        }
        render_lines(8, 50);
        render_lines(51, 51);
        render_lines(52, 231);
    }

    static void expect_changes_recorded(const FrameBuffer& before) {
        for (int line = 0; line < FRAME_ROWS; ++line)
            for (int column = 0; column < FRAME_PITCH; ++column) {
                if (before.rows[line][column] == frame_buffer->rows[line][column]) continue;
                ASSERT_NE(frame_changes.rows[static_cast<std::size_t>(line)] >> (column / 8) & 1,
                          0u)
                    << "line " << line << ", column " << column;
            }
    }

    void run_case(bool split) {
        frame_changes_begin();
        ASSERT_TRUE(frame_changes.recorded);
        for (int round = 0; round < 3; ++round) {
            render_frame(split);
            frame_changes.rows.fill(0);
        }
        const FrameBuffer before = *frame_buffer;
        GetParam().change();
        render_frame(split);
        expect_changes_recorded(before);
        // Rows left alone as still holding their copy show what drawing afresh shows.
        const std::vector<std::uint8_t> kept = drawn_pixels();
        std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
        fast_paths_enabled = false;
        render_frame(split);
        EXPECT_EQ(kept, drawn_pixels());
    }
};

TEST_P(FrameChangesTest, RecordCoversEveryChangedByte) { run_case(false); }
TEST_P(FrameChangesTest, RecordCoversEveryChangedByteOfSplitBatches) { run_case(true); }

TEST_P(FrameChangesTest, RecordCoversTheBackgroundTurnedOff) {
    frame_changes_begin();
    render_lines(8, 231);
    frame_changes.rows.fill(0);
    GetParam().change();
    const FrameBuffer before = *frame_buffer;
    ppu_register_write(0x2001, 0x10);
    render_lines(8, 231);
    expect_changes_recorded(before);
    frame_changes.rows.fill(0);
    const FrameBuffer cleared = *frame_buffer;
    ppu_register_write(0x2001, 0x18);
    render_lines(8, 231);
    expect_changes_recorded(cleared);
}

TEST_P(FrameChangesTest, RecordCoversThePlainPath) {
    frame_changes_begin();
    render_lines(8, 231);
    frame_changes.rows.fill(0);
    const FrameBuffer before = *frame_buffer;
    GetParam().change();
    fast_paths_enabled = false;
    render_lines(8, 231);
    expect_changes_recorded(before);
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameChangesTest, ::testing::ValuesIn(layer_cases), CaseName());

// A new record starts with every row changed: the frame buffer may be a new one.
TEST(FrameChanges, BeginMarksEveryRow) {
    frame_changes.rows.fill(0);
    frame_changes_begin();
    for (const std::uint64_t pieces : frame_changes.rows)
        EXPECT_EQ(pieces, (std::uint64_t{1} << 34) - 1);
    frame_changes_end();
    EXPECT_FALSE(frame_changes.recorded);
}

}  // namespace
}  // namespace tarnwick::test
