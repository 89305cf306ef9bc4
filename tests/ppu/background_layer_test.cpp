// The renderer keeps the backgrounds it drew and copies a line back rather
// than drawing it again when nothing it was drawn from has changed. After
// each kind of change, the next batch must show what drawing it afresh shows.
#include <gtest/gtest.h>

#include <algorithm>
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

class LayerFixture : public PpuTest {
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

    static void expect_changes_recorded(const FrameBuffer& before) {
        for (int line = 0; line < FRAME_ROWS; ++line)
            for (int column = 0; column < FRAME_PITCH; ++column) {
                if (before.rows[line][column] == frame_buffer->rows[line][column]) continue;
                ASSERT_NE(frame_changes.rows[static_cast<std::size_t>(line)] >> (column / 8) & 1,
                          0u)
                    << "line " << line << ", column " << column;
            }
    }
};

class BackgroundLayerTest : public LayerFixture, public ::testing::WithParamInterface<LayerCase> {};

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

// A program that moves the horizontal scroll on every line by a wave that
// shifts from frame to frame, and halfway down changes what the rows are
// drawn from, putting it back after the frame. The rows kept from earlier
// frames at other scrolls must give what drawing afresh gives, and the
// record must cover every byte that changed.
struct WaveCase {
    const char* name;
    int scroll_y;
    std::function<void()> change, undo;
};

void PrintTo(const WaveCase& row, std::ostream* out) { *out << row.name; }

// Both tables of both halves named all over, attribute bytes included.
std::uint8_t name_at(int address) { return static_cast<std::uint8_t>((address * 7 >> 2) % 3); }
constexpr int NAMED_ROW = 0x2000 + 20 * 32 + 9;

const WaveCase wave_cases[] = {
    {"NothingChanged", 0, [] {}, [] {}},
    {"NameTableByte", 0, [] { write_vram(NAMED_ROW, 2); },
     [] { write_vram(NAMED_ROW, name_at(NAMED_ROW)); }},
    {"PatternByte", 0, [] { write_vram(0x0012, 0x0F); }, [] { write_vram(0x0012, 0xAA); }},
    {"BackgroundColour", 0, [] { write_vram(0x3F05, 0x2A); }, [] { write_vram(0x3F05, 6); }},
    {"NameTableBits", 0, [] { ppu_register_write(0x2000, 0x01); },
     [] { ppu_register_write(0x2000, 0x00); }},
    {"PatternTableBit", 0, [] { ppu_register_write(0x2000, 0x10); },
     [] { ppu_register_write(0x2000, 0x00); }},
    // Rows past the table's end: the lowest lines show its attribute bytes as tiles.
    {"WrappedRowsAttributeByte", 250, [] { write_vram(0x23C3, 0x01); },
     [] { write_vram(0x23C3, name_at(0x23C3)); }},
    {"WrappedRowsPatternTableBit", 250, [] { ppu_register_write(0x2000, 0x12); },
     [] { ppu_register_write(0x2000, 0x00); }},
};

class WavyScrollTest : public LayerFixture, public ::testing::WithParamInterface<WaveCase> {
   protected:
    void SetUp() override {
        LayerFixture::SetUp();
        for (int address = 0x2000; address < 0x3000; ++address) vram[address] = name_at(address);
    }

    void TearDown() override {
        frame_changes_end();
        LayerFixture::TearDown();
    }

    // Mostly one line a batch, with some batches of a whole row of tiles.
    // Waves 0 and 1 scroll 8 lines further down than 2 and 3, and the odd
    // waves change later and split elsewhere than the even ones, so that
    // lines meet the rows earlier waves left in every mix.
    static void run_frame(int wave) {
        const int change_line = 104 + 16 * (wave % 2);
        const int long_batches = 3 * (wave % 2);
        bool changed = false;
        batch_scroll_y = static_cast<std::uint8_t>(GetParam().scroll_y + 8 * ((3 - wave) / 2));
        for (int line = 8; line <= 231;) {
            if (!changed && line >= change_line) {
                GetParam().change();
                changed = true;
            }
            const int last = std::min(231, line + (line % 7 == long_batches ? 8 : 0));
            batch_scroll_x = static_cast<std::uint8_t>(line * 3 + wave * 37);
            render_lines(line, last);
            line = last + 1;
        }
        GetParam().undo();
    }
};

TEST_P(WavyScrollTest, EveryLineShowsWhatDrawingAfreshShows) {
    frame_changes_begin();
    // Frame 2 twice: the rows then hold the very copies they are given again.
    for (const int wave : {0, 1, 2, 2}) {
        run_frame(wave);
        frame_changes.rows.fill(0);
    }
    const FrameBuffer before = *frame_buffer;
    run_frame(3);
    expect_changes_recorded(before);
    const std::vector<std::uint8_t> kept = drawn_pixels();
    std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
    fast_paths_enabled = false;
    run_frame(3);
    EXPECT_EQ(kept, drawn_pixels());
}

// Drawn at frame 2's scrolls before, and again now with nothing changed:
// the frame buffer must come out the same, and the record may skip rows.
TEST_P(WavyScrollTest, TheSameScrollsAgainShowTheSamePicture) {
    frame_changes_begin();
    for (const int wave : {0, 1, 2}) {
        run_frame(wave);
        frame_changes.rows.fill(0);
    }
    const FrameBuffer before = *frame_buffer;
    run_frame(2);
    expect_changes_recorded(before);
    const std::vector<std::uint8_t> kept = drawn_pixels();
    std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
    fast_paths_enabled = false;
    run_frame(2);
    EXPECT_EQ(kept, drawn_pixels());
}

INSTANTIATE_TEST_SUITE_P(Changes, WavyScrollTest, ::testing::ValuesIn(wave_cases), CaseName());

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
