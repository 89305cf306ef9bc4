// Background drawing: scroll, name tables, attributes, pattern tables, blanking
// and the lines a batch may touch.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/ppu/ppu_fixture.h"

namespace tarnwick::test {
namespace {

// In all four tables the tile number names its table, tile-row parity and
// column; the attributes give palette ((row >> 1) + (column >> 1)) & 3; and
// pattern row r of tile t is low plane t, high plane $80 >> r. Together with
// the palette bytes, eight drawn pixels tell which table byte, attribute and
// pattern row produced them.
std::uint8_t tile_number(int table, int tile_row, int column) {
    // The three fields share no bits: table in bits 6-7, row parity in bit 5, column (0-31) in
    // bits 0-4. Table 2, row 29, column 7 gives $80 | $20 | 7 = $A7.
    return static_cast<std::uint8_t>((table << 6) | ((tile_row & 1) << 5) | column);
}

// An attribute byte covers 4x4 tiles, two palette bits per 2x2 quarter. Group row 0, column 1 has
// palettes 2, 3 above and 3, 0 below, so the byte is 2 | 3 << 2 | 3 << 4 = $3E.
std::uint8_t attribute_byte(int group_row, int group_column) {
    int value = 0;
    for (int quarter_row = 0; quarter_row < 2; ++quarter_row)
        for (int quarter_column = 0; quarter_column < 2; ++quarter_column) {
            // 2 * group_row + quarter_row equals tile_row >> 1, and likewise for columns, so this
            // must stay in step with the palette formula in DrawsTheExpectedTile.
            const int palette =
                (2 * group_row + quarter_row + 2 * group_column + quarter_column) & 3;
            value |= palette << (quarter_column * 2 + quarter_row * 4);
        }
    return static_cast<std::uint8_t>(value);
}

void fill_identifying_tables() {
    for (int table = 0; table < 4; ++table) {
        std::uint8_t* names = &vram[0x2000 + table * 0x400];
        for (int row = 0; row < 30; ++row)
            for (int column = 0; column < 32; ++column)
                names[row * 32 + column] = tile_number(table, row, column);
        // 30 rows of 32 names take $3C0 bytes, so the attributes follow directly. The last group
        // row reaches past row 29; its lower half matters when rows 30 and 31 are drawn as tiles.
        for (int group = 0; group < 64; ++group)
            names[0x3C0 + group] = attribute_byte(group / 8, group % 8);
    }
    for (int tile = 0; tile < 256; ++tile)
        for (int row = 0; row < 8; ++row) {
            vram[tile * 16 + row] = static_cast<std::uint8_t>(tile);
            vram[tile * 16 + row + 8] = static_cast<std::uint8_t>(0x80 >> row);
            // The low plane is inverted here so that the same tile number decodes differently from
            // each pattern table.
            vram[0x1000 + tile * 16 + row] = static_cast<std::uint8_t>(~tile);
            vram[0x1000 + tile * 16 + row + 8] = static_cast<std::uint8_t>(0x80 >> row);
        }
}

struct DecodedTile {
    int low = 0, high = 0, palette = -1;
    bool consistent = true;  // one palette, and bit 7 exactly on the opaque pixels
};

// Undoes the palette bytes set by the fixture: value $86 loses bit 7, then 1, leaving index 5,
// which is palette 1, colour 1. The column counts from the left edge of the buffer row, margin
// included, unlike the x of pixel().
DecodedTile decode_tile(int line, int column) {
    DecodedTile tile;
    for (int pixel = 0; pixel < 8; ++pixel) {
        const int value = frame_buffer->rows[line][column + pixel];
        const int index = (value & 0x7F) - 1;
        const int colour = index & 3;
        if (tile.palette < 0) tile.palette = index >> 2;
        // The range check also rejects bytes that are no background colour: a blanked 0 gives
        // index -1 and an untouched $EE gives 109.
        tile.consistent &= index >= 0 && index < 16 && index >> 2 == tile.palette &&
                           ((value & 0x80) != 0) == (colour != 0);
        tile.low |= (colour & 1) << (7 - pixel);
        tile.high |= (colour >> 1) << (7 - pixel);
    }
    return tile;
}

class BackgroundTest : public PpuTest {
   protected:
    void SetUp() override {
        PpuTest::SetUp();
        // The tables fill $0000-$2FFF and so leave the palette bytes written by the base setup
        // intact.
        fill_identifying_tables();
    }
};

struct ScrollCase {
    std::string name;
    std::uint8_t ctrl;
    int scroll_x, scroll_y;
    // The opening line is part of the case because the vertical wrap depends on where the batch
    // starts, not just on the line inspected.
    int first;                                      // batch drawn as render_lines(first, 231)
    int line;                                       // frame-buffer row inspected
    int column;                                     // frame-buffer column where the tile starts
    int table, tile_row, tile_column, pattern_row;  // what must be drawn there
};

class BackgroundScrollTest : public BackgroundTest,
                             public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(BackgroundScrollTest, DrawsTheExpectedTile) {
    const ScrollCase& c = GetParam();
    ppu_register_write(0x2000, c.ctrl);
    // The scroll goes straight into the batch variables, so the result depends on neither $2005
    // writes nor the scanline hook.
    batch_scroll_x = static_cast<std::uint8_t>(c.scroll_x);
    batch_scroll_y = static_cast<std::uint8_t>(c.scroll_y);
    render_lines(c.first, 231);

    const DecodedTile tile = decode_tile(c.line, c.column);
    // The name is read back from vram instead of recomputed, so tile rows 30 and 31 yield
    // attribute bytes: table 2, row 30, column 0 is $2BC0.
    const int name_byte = vram[0x2000 + c.table * 0x400 + c.tile_row * 32 + c.tile_column];
    EXPECT_TRUE(tile.consistent);
    EXPECT_EQ(tile.low, name_byte);
    EXPECT_EQ(tile.high, 0x80 >> c.pattern_row);
    EXPECT_EQ(tile.palette, ((c.tile_row >> 1) + (c.tile_column >> 1)) & 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackgroundScrollTest,
    ::testing::Values(
        ScrollCase{"NoScrollFirstLine", 0, 0, 0, 8, 8, 8, 0, 1, 0, 0},
        ScrollCase{"NoScrollLastVisibleTile", 0, 0, 0, 8, 231, 256, 0, 28, 31, 7},
        ScrollCase{"ThirtyThirdTileInRightMargin", 0, 0, 0, 8, 8, 264, 1, 1, 0, 0},
        ScrollCase{"FineX3StartsInLeftMargin", 0, 3, 0, 8, 8, 5, 0, 1, 0, 0},
        ScrollCase{"X250StartsAtColumn31", 0, 250, 0, 8, 8, 6, 0, 1, 31, 0},
        ScrollCase{"X250ContinuesInAdjacentTable", 0, 250, 0, 8, 8, 14, 1, 1, 0, 0},
        ScrollCase{"Table1WrapsToTable0", 1, 250, 0, 8, 8, 14, 0, 1, 0, 0},
        ScrollCase{"FineY5", 0, 0, 5, 8, 8, 8, 0, 1, 0, 5},
        ScrollCase{"FineY5NextTileRow", 0, 0, 5, 8, 11, 8, 0, 2, 0, 0},
        ScrollCase{"Y235IsRow0OfTableBelow", 0, 0, 235, 8, 8, 8, 2, 0, 0, 3},
        ScrollCase{"Table3WithY235", 3, 0, 235, 8, 8, 8, 1, 0, 0, 3},
        ScrollCase{"Y100LastRowOfTable", 0, 0, 100, 8, 139, 8, 0, 29, 0, 7},
        ScrollCase{"Y100WrapsBelowMidFrame", 0, 0, 100, 8, 140, 8, 2, 0, 0, 0},
        ScrollCase{"XY255FirstTile", 0, 255, 255, 8, 8, 1, 2, 2, 31, 7},
        ScrollCase{"XY255SecondTile", 0, 255, 255, 8, 8, 9, 3, 2, 0, 7},
        ScrollCase{"Y255FromLine8WrapsBackAtLine225", 0, 0, 255, 8, 225, 8, 0, 0, 0, 0},
        // A batch that opens on row 60 is brought back only to row 30: the
        // attribute bytes of the table below are drawn as tiles.
        ScrollCase{"Y255FromLine225DrawsAttributeBytes", 0, 0, 255, 225, 225, 8, 2, 30, 0, 0},
        ScrollCase{"Y255FromLine225LastLine", 0, 0, 255, 225, 231, 256, 2, 30, 31, 6}),
    CaseName());

TEST_F(BackgroundTest, PatternTableBit4DrawsFrom1000) {
    ppu_register_write(0x2000, 0x10);
    render_lines(8, 231);
    EXPECT_EQ(decode_tile(8, 16).low, static_cast<std::uint8_t>(~tile_number(0, 1, 1)));
}

TEST_F(BackgroundTest, PaletteChangeIsSeenByTheNextBatch) {
    // The first value must be saved before the second batch, which draws over the same line.
    render_lines(8, 8);
    // Pixel 1 of the first tile has colour 0 of palette 0.
    const std::uint8_t before = pixel(8, 1);
    vram[0x3F00] = 0x30;
    render_lines(8, 8);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(pixel(8, 1), 0x30);
}

TEST_F(BackgroundTest, ShowBackgroundOffDrawsZeros) {
    show_background = 0;
    render_lines(8, 231);
    // The palette bytes are 1 to 32, so a 0 cannot be a drawn colour.
    for (int line = 8; line <= 231; ++line)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(pixel(line, x), 0) << line << "," << x;
}

TEST_F(BackgroundTest, BackgroundOffBlanksWholeLinesAndDrawsNoSprite) {
    // Tile 4 becomes opaque throughout, so the sprite would leave nonzero bytes if it were drawn.
    fill_tile(0x0040, 0xFF, 0xFF);
    write_sprite(0, 100, 4, 0, 20);
    // Bit 3 is cleared and bit 4 kept: sprites are still enabled, yet the lines come out blank,
    // margins included. Clearing show_background instead leaves sprites visible, as the priority
    // cases in the sprite tests show.
    ppu_register_write(0x2001, 0x10);
    render_lines(8, 231);
    for (int line = 8; line <= 231; ++line)
        for (int column = 0; column < FRAME_PITCH; ++column)
            ASSERT_EQ(frame_buffer->rows[line][column], 0) << line << "," << column;
}

struct LineRangeCase {
    std::string name;
    int first, last;
    int drawn_first, drawn_last;  // an empty range when drawn_last < drawn_first
};

class BackgroundLineRangeTest : public BackgroundTest,
                                public ::testing::WithParamInterface<LineRangeCase> {};

TEST_P(BackgroundLineRangeTest, TouchesOnlyTheDrawnRows) {
    const LineRangeCase& c = GetParam();
    // With rendering masked off, the lines in range are still written, with zeros, so both masks
    // must touch the same rows.
    for (const std::uint8_t mask : {0x18, 0x00}) {
        // Refilled per mask, or rows written in the first pass would count as drawn in the second.
        // Neither a background value nor the blanking 0 equals UNTOUCHED.
        std::memset(frame_buffer, UNTOUCHED, sizeof(FrameBuffer));
        ppu_register_write(0x2001, mask);
        render_lines(c.first, c.last);
        for (int line = 0; line < FRAME_ROWS; ++line) {
            const bool drawn = line >= c.drawn_first && line <= c.drawn_last;
            for (const int column : {8, 135, 263})
                ASSERT_EQ(frame_buffer->rows[line][column] != UNTOUCHED, drawn)
                    << "mask " << int{mask} << " line " << line << " column " << column;
        }
    }
}

// The range is cut to 8-231 before drawing: 0 to 7 becomes 8 to 7, which is empty, as are reversed
// ranges.
INSTANTIATE_TEST_SUITE_P(Cases, BackgroundLineRangeTest,
                         ::testing::Values(LineRangeCase{"Middle", 50, 60, 50, 60},
                                           LineRangeCase{"WholeFrame", 8, 231, 8, 231},
                                           LineRangeCase{"SingleLastLine", 231, 231, 231, 231},
                                           LineRangeCase{"Reversed", 60, 50, 1, 0},
                                           LineRangeCase{"EmptyAtFrameStart", 8, 7, 1, 0},
                                           LineRangeCase{"ClampedToDrawnLines", 0, 239, 8, 231},
                                           LineRangeCase{"FarOutOfRange", -1000, 1000, 8, 231},
                                           LineRangeCase{"OnlyBlankingLinesAbove", 0, 7, 1, 0},
                                           LineRangeCase{"OnlyBlankingLinesBelow", 232, 300, 1, 0}),
                         CaseName());

TEST_F(BackgroundTest, NothingIsDrawnWithoutFrameBufferOrCartridge) {
    frame_buffer = nullptr;
    render_lines(8, 231);
    render_sprites(8, 231);
    // The buffer is put back so that the second half tests the missing cartridge alone, and so
    // that the final check has a buffer to read.
    frame_buffer = frame.get();
    // TearDown frees the cartridge again, so this test relies on cartridge_free() accepting a
    // second call.
    cartridge_free();
    render_lines(8, 231);
    render_sprites(8, 231);
    EXPECT_EQ(frame_buffer->rows[8][8], UNTOUCHED);
}

}  // namespace
}  // namespace tarnwick::test
