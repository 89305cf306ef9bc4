// The sprite pass: colours, flips, placement, priority, 8x16 tiles and the
// switches that hide sprites.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/ppu/ppu_fixture.h"

namespace tarnwick::test {
namespace {

constexpr int SOLID_BACKGROUND_TILE = 1;  // colour 3 everywhere
// Low plane $F0 and high plane $3C combine to these colours. The pattern is not symmetric, so a
// horizontal flip shows, and its last two pixels test transparency.
constexpr int MIXED_TILE = 2;             // pixel colours 1 1 3 3 2 2 0 0 on every row
constexpr int DIAGONAL_TILE = 3;          // row r: only pixel r, colour 1
// A tall sprite with an even tile number takes that tile and the next from $0000, so both halves
// must be solid.
constexpr int SOLID_TILE = 4;             // colour 1 everywhere; tile 5 too, for 8x16
constexpr int DOT_TILE = 6;               // only pixel 0, colour 1
// Not a multiple of 8, so the sprite straddles two background tile rows, 96-103 and 104-111.
constexpr int SPRITE_Y = 100;
constexpr int SPRITE_X = 40;

class SpriteTest : public PpuTest {
   protected:
    void SetUp() override {
        PpuTest::SetUp();
        fill_tile(SOLID_BACKGROUND_TILE * 16, 0xFF, 0xFF);
        fill_tile(MIXED_TILE * 16, 0xF0, 0x3C);
        // Just the low plane is written; the pixels are colour 1 because the high plane is left at
        // zero.
        for (int row = 0; row < 8; ++row)
            vram[DIAGONAL_TILE * 16 + row] = static_cast<std::uint8_t>(0x80 >> row);
        fill_tile(SOLID_TILE * 16, 0xFF, 0x00);
        fill_tile((SOLID_TILE + 1) * 16, 0xFF, 0x00);
        fill_tile(DOT_TILE * 16, 0x80, 0x00);
    }

    // Makes the background opaque under the tile holding (line, x), base table, no scroll.
    static void opaque_background_at(int line, int x) {
        vram[0x2000 + (line / 8) * 32 + x / 8] = SOLID_BACKGROUND_TILE;
    }
};

struct PixelCase {
    std::string name;
    int attributes;
    std::array<int, 8> colours;  // colour of pixels 0-7 on every row
};

class SpritePixelTest : public SpriteTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(SpritePixelTest, ColoursComeFromTheSpritePalette) {
    const PixelCase& c = GetParam();
    write_sprite(0, SPRITE_Y, MIXED_TILE, c.attributes, SPRITE_X);
    render_lines(8, 231);
    for (int line = SPRITE_Y; line < SPRITE_Y + 8; ++line)
        for (int i = 0; i < 8; ++i) {
            const int colour = c.colours[i];
            // Transparent sprite pixels must leave the background value in place. Masking with 3
            // drops the flip bits, so attributes $43 use palette 3; palette 2, colour 3 is $11 + 8
            // + 3 = $1C.
            const int expected =
                colour == 0 ? background_value(0, 0) : sprite_value(c.attributes & 3, colour);
            EXPECT_EQ(pixel(line, SPRITE_X + i), expected) << "line " << line << " pixel " << i;
        }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpritePixelTest,
                         ::testing::Values(PixelCase{"Plain", 0x00, {1, 1, 3, 3, 2, 2, 0, 0}},
                                           PixelCase{"Palette2", 0x02, {1, 1, 3, 3, 2, 2, 0, 0}},
                                           PixelCase{
                                               "Palette3FlippedX", 0x43, {0, 0, 2, 2, 3, 3, 1, 1}}),
                         CaseName());

struct FlipCase {
    std::string name;
    int attributes;
    bool flip_x, flip_y;
};

class SpriteFlipTest : public SpriteTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(SpriteFlipTest, MirrorsThePattern) {
    const FlipCase& c = GetParam();
    write_sprite(0, SPRITE_Y, DIAGONAL_TILE, c.attributes, SPRITE_X);
    render_lines(8, 231);
    for (int row = 0; row < 8; ++row) {
        // The vertical flip picks the pattern row and the horizontal flip then mirrors within it.
        // With both, sprite row 2 takes pattern row 5, whose lit pixel 5 moves to 7 - 5 = 2.
        const int pattern_row = c.flip_y ? 7 - row : row;
        const int lit = c.flip_x ? 7 - pattern_row : pattern_row;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(pixel(SPRITE_Y + row, SPRITE_X + i) == sprite_value(0, 1), i == lit)
                << "row " << row << " pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteFlipTest,
                         ::testing::Values(FlipCase{"None", 0x00, false, false},
                                           FlipCase{"Horizontal", 0x40, true, false},
                                           FlipCase{"Vertical", 0x80, false, true},
                                           FlipCase{"Both", 0xC0, true, true}),
                         CaseName());

struct PlacementCase {
    std::string name;
    bool tall;
    int y, x;
    int drawn_first, drawn_last;  // lines that show the sprite; empty when last < first
};

class SpritePlacementTest : public SpriteTest,
                            public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(SpritePlacementTest, DrawsRowsOnTheDrawnLinesOnly) {
    const PlacementCase& c = GetParam();
    // Must precede the drawing: bit 5 of $2000 selects 8x16 sprites for the whole batch.
    if (c.tall) ppu_register_write(0x2000, 0x20);
    write_sprite(0, c.y, SOLID_TILE, 0, c.x);
    render_lines(8, 231);
    // Rows outside the drawn lines are checked too; they still hold UNTOUCHED, which differs from
    // the sprite's $12.
    for (int line = 0; line < FRAME_ROWS; ++line) {
        const bool drawn = line >= c.drawn_first && line <= c.drawn_last;
        const auto& row = frame_buffer->rows[line];
        for (int column = 8 + c.x; column < 8 + c.x + 8; ++column)
            ASSERT_EQ(row[column] == sprite_value(0, 1), drawn)
                << "line " << line << " column " << column;
        // At X 0 this is column 7, in the left margin, so the index stays within the row.
        EXPECT_NE(row[8 + c.x - 1], sprite_value(0, 1)) << "line " << line;
        // At X 255 the sprite ends at column 270 and the next would be 271, so the pitch is
        // checked before reading it.
        if (8 + c.x + 8 < FRAME_PITCH) {
            EXPECT_NE(row[8 + c.x + 8], sprite_value(0, 1)) << "line " << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePlacementTest,
    ::testing::Values(PlacementCase{"TopRowOnLineY", false, 100, 0, 100, 107},
                      PlacementCase{"XAbove248RunsIntoMargin", false, 100, 250, 100, 107},
                      PlacementCase{"X255EndsAtColumn270", false, 100, 255, 100, 107},
                      PlacementCase{"Y230KeepsTwoRows", false, 230, 20, 230, 231},
                      PlacementCase{"Y0StaysAboveDrawnLines", false, 0, 20, 1, 0},
                      PlacementCase{"Y4ShowsItsLowerHalf", false, 4, 20, 8, 11},
                      PlacementCase{"Y255NeverDrawn", false, 255, 20, 1, 0},
                      PlacementCase{"TallSixteenRows", true, 100, 20, 100, 115},
                      PlacementCase{"TallY220Clipped", true, 220, 20, 220, 231}),
    CaseName());

struct SpriteEntry {
    int entry, attributes;
};

struct PriorityCase {
    std::string name;
    bool opaque_background;
    // Sets the show_background switch, not bit 3 of $2001, which would blank the sprites as well.
    bool show_background;
    std::vector<SpriteEntry> sprites;
    int expected;
};

class SpritePriorityTest : public SpriteTest, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(SpritePriorityTest, DecidesTheVisiblePixel) {
    const PriorityCase& c = GetParam();
    if (c.opaque_background) opaque_background_at(SPRITE_Y, SPRITE_X);
    show_background = c.show_background ? 1 : 0;
    for (const SpriteEntry& sprite : c.sprites)
        write_sprite(sprite.entry, SPRITE_Y, SOLID_TILE, sprite.attributes, SPRITE_X);
    render_lines(8, 231);
    EXPECT_EQ(pixel(SPRITE_Y, SPRITE_X), c.expected);
}

// Attribute bit 5 puts a sprite behind opaque background, but not behind another sprite: entry 2
// shows palette 2 over the front sprite of entry 7 even where the background is opaque. This
// agrees with the buffer values, as opaque background carries bit 7 and sprite values do not. With
// the background switched off nothing is opaque, so a behind sprite shows, and without a sprite
// the pixel is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpritePriorityTest,
    ::testing::Values(
        PriorityCase{"FrontOverOpaqueBackground", true, true, {{0, 0x01}}, sprite_value(1, 1)},
        PriorityCase{
            "BehindUnderOpaqueBackground", true, true, {{0, 0x21}}, background_value(0, 3)},
        PriorityCase{
            "BehindOverTransparentBackground", false, true, {{0, 0x21}}, sprite_value(1, 1)},
        PriorityCase{"BehindOverFrontSpriteOnOpaque",
                     true,
                     true,
                     {{7, 0x00}, {2, 0x22}},
                     sprite_value(2, 1)},
        PriorityCase{
            "LowerEntryCoversHigher", false, true, {{9, 0x03}, {5, 0x01}}, sprite_value(1, 1)},
        PriorityCase{"BehindShownWithoutBackground", true, false, {{0, 0x21}}, sprite_value(1, 1)},
        PriorityCase{"NoSpriteWithoutBackground", true, false, {}, 0}),
    CaseName());

TEST_F(SpriteTest, AllSixtyFourSpritesOnOneLineAreDrawn) {
    for (int entry = 0; entry < 64; ++entry)
        write_sprite(entry, SPRITE_Y, DOT_TILE, entry & 3, entry * 4);
    render_lines(8, 231);
    for (int entry = 0; entry < 64; ++entry)
        EXPECT_EQ(pixel(SPRITE_Y, entry * 4), sprite_value(entry & 3, 1)) << "sprite " << entry;
}

struct TallCase {
    std::string name;
    int tile;
    bool flip_y;
    int row;     // sprite row, drawn on line Y + row
    int marker;  // low plane of the pattern row expected there
};

class TallSpriteTest : public SpriteTest, public ::testing::WithParamInterface<TallCase> {};

TEST_P(TallSpriteTest, TakesRowsFromTheTilePair) {
    const TallCase& c = GetParam();
    // Each pattern row of tiles $24 and $25 in both tables holds its own marker.
    for (int row = 0; row < 16; ++row) {
        // Rows 0-7 go to $240-$247 and rows 8-15 to $250-$257; (row & 8) * 2 steps over the first
        // tile's high plane. Row 12 lands at $254 and, in the lower table, holds 33 + 12 = 45.
        const int offset = 0x240 + (row & 7) + (row & 8) * 2;
        vram[0x1000 + offset] = static_cast<std::uint8_t>(1 + row);
        vram[offset] = static_cast<std::uint8_t>(33 + row);
    }
    ppu_register_write(0x2000, 0x28);  // 8x16; the 8x8 table bit must not matter
    write_sprite(0, SPRITE_Y, c.tile, c.flip_y ? 0x80 : 0x00, SPRITE_X);
    render_lines(8, 231);
    int low = 0;
    // Rebuilds the low-plane byte from the screen, leftmost pixel as bit 7. Testing for colour 1
    // is enough because the high planes stay zero.
    for (int i = 0; i < 8; ++i)
        if (pixel(SPRITE_Y + c.row, SPRITE_X + i) == sprite_value(0, 1)) low |= 0x80 >> i;
    EXPECT_EQ(low, c.marker);
}

// Bit 0 of the tile number picks the table: $25 reads from $1000 and $24 from $0000. A vertical
// flip reverses all 16 rows, not each tile separately, so row 0 shows pattern row 15 (marker 16)
// and row 8 shows row 7 (marker 8).
INSTANTIATE_TEST_SUITE_P(Cases, TallSpriteTest,
                         ::testing::Values(TallCase{"Tile25Top", 0x25, false, 0, 1},
                                           TallCase{"Tile25EndOfFirstTile", 0x25, false, 7, 8},
                                           TallCase{"Tile25StartOfSecondTile", 0x25, false, 8, 9},
                                           TallCase{"Tile25Bottom", 0x25, false, 15, 16},
                                           TallCase{"Tile25FlippedBottomRowOnLineY", 0x25, true, 0,
                                                    16},
                                           TallCase{"Tile25FlippedAcrossTiles", 0x25, true, 8, 8},
                                           TallCase{"Tile25FlippedTopRowLast", 0x25, true, 15, 1},
                                           TallCase{"Tile24From0000", 0x24, false, 0, 33},
                                           TallCase{"Tile24SecondTile", 0x24, false, 12, 45}),
                         CaseName());

TEST_F(SpriteTest, SmallSpritesUseTheTableOfBit3) {
    // The same tile is solid at $0000 but has just its right half set here, so a transparent left
    // pixel proves that the upper table was used. The background still comes from $0000, as bit 4
    // stays clear.
    fill_tile(0x1000 + SOLID_TILE * 16, 0x0F, 0x00);
    ppu_register_write(0x2000, 0x08);
    write_sprite(0, SPRITE_Y, SOLID_TILE, 0, SPRITE_X);
    render_lines(8, 231);
    EXPECT_EQ(pixel(SPRITE_Y, SPRITE_X), background_value(0, 0));
    EXPECT_EQ(pixel(SPRITE_Y, SPRITE_X + 7), sprite_value(0, 1));
}

struct HiddenCase {
    std::string name;
    std::uint8_t mask;
    int show;
};

class HiddenSpriteTest : public SpriteTest, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenSpriteTest, DrawsNoSprite) {
    const HiddenCase& c = GetParam();
    ppu_register_write(0x2001, c.mask);
    // Either switch hides sprites by itself: bit 4 of $2001 or show_sprites. The background is
    // still drawn in both cases.
    show_sprites = c.show;
    write_sprite(0, SPRITE_Y, SOLID_TILE, 0, SPRITE_X);
    render_lines(8, 231);
    EXPECT_EQ(pixel(SPRITE_Y, SPRITE_X), background_value(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, HiddenSpriteTest,
                         ::testing::Values(HiddenCase{"MaskBit4Clear", 0x08, 1},
                                           HiddenCase{"ShowSpritesOff", 0x18, 0}),
                         CaseName());

TEST_F(SpriteTest, OnlyTheBatchLinesOfASpriteAreDrawn) {
    write_sprite(0, 55, SOLID_TILE, 0, SPRITE_X);
    render_lines(50, 60);
    for (int line = 55; line <= 60; ++line) EXPECT_EQ(pixel(line, SPRITE_X), sprite_value(0, 1));
    // The sprite covers 55-62, but the batch ends at 60; its last two rows are left for a later
    // batch.
    for (int line = 61; line <= 62; ++line) EXPECT_EQ(pixel(line, SPRITE_X), UNTOUCHED);
}

TEST_F(SpriteTest, SpritePassAloneStaysInsideTheDrawnLines) {
    // Replaces the UNTOUCHED fill with zeros, since no background pass runs first and $EE has bit
    // 7 set, the mark of opaque background.
    std::memset(frame_buffer, 0, sizeof(FrameBuffer));
    write_sprite(0, 230, SOLID_TILE, 0, SPRITE_X);
    write_sprite(1, 0, SOLID_TILE, 0, SPRITE_X);
    // The sprite pass must clip for itself, without help from render_lines(). Entry 0 covers
    // 230-237 and keeps two rows; entry 1 covers 0-7 and shows nothing.
    render_sprites(-50, 500);
    EXPECT_EQ(pixel(231, SPRITE_X), sprite_value(0, 1));
    EXPECT_EQ(pixel(232, SPRITE_X), 0);
    EXPECT_EQ(pixel(7, SPRITE_X), 0);
}

}  // namespace
}  // namespace tarnwick::test
