// The renderer keeps the backgrounds it drew and copies a line back rather
// than drawing it again when nothing it was drawn from has changed. After
// each kind of change, the next batch must show what drawing it afresh shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/cartridge/page_table.h"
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
    // Written in place, as a test or a debugger does: no VRAM write is counted.
    {"BackdropInPlace", [] { vram[0x3F00] = 0x2A; }},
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

    // What the shortcuts left in the frame is what drawing afresh without them shows.
    template <typename Draw>
    static void expect_as_drawn_afresh(Draw draw) {
        const std::vector<std::uint8_t> kept = drawn_pixels();
        std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
        fast_paths_enabled = false;
        draw();
        EXPECT_EQ(kept, drawn_pixels());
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
    expect_as_drawn_afresh([] { render_lines(8, 231); });
}

INSTANTIATE_TEST_SUITE_P(Changes, BackgroundLayerTest, ::testing::ValuesIn(layer_cases),
                         CaseName());

// A batch over two rows of tiles whose lines hold different tiles: back at a
// scroll that only the lower row's tiles cover, the upper row must be drawn
// there, not copied from what its lines held under the names of before.
TEST_F(LayerFixture, BatchOverRowsHoldingDifferentTilesDrawsWhatOneLacks) {
    const auto batch = [](int first, int last, int scroll_x) {
        batch_scroll_x = static_cast<std::uint8_t>(scroll_x);
        render_lines(first, last);
    };
    batch(16, 23, 200);
    write_vram(0x2400 + 2 * 32 + 1, 0x01);  // shown at scroll 200 only
    batch(24, 31, 200);
    batch(16, 31, 0);
    batch(16, 31, 200);
    expect_as_drawn_afresh([&] { batch(16, 31, 200); });
}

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
        expect_as_drawn_afresh([&] { render_frame(split); });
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
    bool banks_every_batch = false;  // a bank layout of its own for each batch
};

void PrintTo(const WaveCase& row, std::ostream* out) { *out << row.name; }

// Both tables of both halves named all over, attribute bytes included.
std::uint8_t name_at(int address) { return static_cast<std::uint8_t>((address * 7 >> 2) % 3); }
constexpr int NAMED_ROW = 0x2000 + 20 * 32 + 9;

// Ten layouts of the eight pattern pages, 0 the pages in order, as a
// mapper switching banks would leave them.
void map_banks(int layout) {
    for (int page = 0; page < 8; ++page) {
        const int bank = (page * (1 + layout / 8) + layout) % 8;
        chr_pages[page] = page_entry(vram + bank * 0x400, static_cast<std::uint32_t>(page) * 0x400);
    }
}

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
    // More layouts in a frame than the renderer keeps apart.
    {"BanksSwitchedEveryBatch", 0, [] {}, [] { map_banks(0); }, true},
};

// One frame's wave: the scroll at line 0, how much further up it starts,
// the line the change comes before, and which lines start batches of a
// whole row of tiles.
struct Wave {
    int shift, rise, change_line, long_batches;
};

// Each differs from the one before in the scroll, the change line and the
// batches, so that lines meet the rows earlier waves left in every mix;
// waves 4 and 5 are wave 2 a row of tiles higher up and split elsewhere.
constexpr Wave waves[] = {
    {0, 8, 104, 0},   {37, 8, 120, 3}, {74, 0, 104, 0},
    {111, 0, 120, 3}, {74, 8, 104, 0}, {74, 0, 104, 3},
};

class WavyScrollTest : public LayerFixture, public ::testing::WithParamInterface<WaveCase> {
   protected:
    void SetUp() override {
        LayerFixture::SetUp();
        for (int address = 0x2000; address < 0x3000; ++address) vram[address] = name_at(address);
        // Tiles 0-2 of the pattern pages the fixture left empty.
        for (const int page : {1, 2, 3, 5, 6, 7})
            for (int at = 0; at < 48; ++at)
                vram[page * 0x400 + at] = static_cast<std::uint8_t>(page * 31 + at * 7);
    }

    void TearDown() override {
        frame_changes_end();
        LayerFixture::TearDown();
    }

    // Mostly one line a batch, with some batches of a whole row of tiles.
    static void run_frame(int number) {
        const Wave& wave = waves[number];
        bool changed = false;
        batch_scroll_y = static_cast<std::uint8_t>(GetParam().scroll_y - wave.rise);
        for (int line = 8; line <= 231;) {
            if (!changed && line >= wave.change_line) {
                GetParam().change();
                changed = true;
            }
            const int last = std::min(231, line + (line % 7 == wave.long_batches ? 8 : 0));
            batch_scroll_x = static_cast<std::uint8_t>(line * 3 + wave.shift);
            if (GetParam().banks_every_batch) map_banks((line / 3 + wave.shift) % 10);
            render_lines(line, last);
            line = last + 1;
        }
        GetParam().undo();
    }

    // After the waves of `before`, wave `last` must change no byte the
    // record leaves out and show what drawing afresh shows.
    static void run_waves(std::initializer_list<int> before, int last) {
        frame_changes_begin();
        for (const int number : before) {
            run_frame(number);
            frame_changes.rows.fill(0);
        }
        const FrameBuffer shown = *frame_buffer;
        run_frame(last);
        expect_changes_recorded(shown);
        expect_as_drawn_afresh([&] { run_frame(last); });
    }
};

TEST_P(WavyScrollTest, AtNewScrolls) { run_waves({0, 1, 2, 2}, 3); }

// The rows then hold the very copies they are given again.
TEST_P(WavyScrollTest, AtTheScrollsOfTheFrameBefore) { run_waves({0, 1, 2}, 2); }

// Wave 3 gave the lines other keys; wave 2's batches must not find them as they left them.
TEST_P(WavyScrollTest, AtScrollsSeenEarlier) { run_waves({0, 1, 2, 3}, 2); }

TEST_P(WavyScrollTest, OnlyTheVerticalScrollMoved) { run_waves({2, 2}, 4); }

// Long batches over lines drawn before at the scrolls of their own batches.
TEST_P(WavyScrollTest, OnlyTheBatchesMoved) { run_waves({2, 2}, 5); }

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
