// The memory surfaces: formats, lock, lost and restore, fill, blit, flip,
// palettes and the counter's text.
#include "host/display/surface.h"

#include <gtest/gtest.h>

#include <string>

#include "host/display/display.h"

namespace tarnwick {
namespace {

// EXPECT_TRUE marks the test failed for an unsupported depth but does not stop it, because ASSERT
// cannot be used in a function that returns a value. Callers should pass 8, 15, 16, 24 or 32.
PixelFormat format_of(int bits) {
    PixelFormat format;
    EXPECT_TRUE(pixel_format_for_bits(bits, format));
    return format;
}

struct FormatCase {
    int bits;
    std::uint32_t flags, bit_count, red, green, blue;
};

// Depths 15 and 16 both report a bit_count of 16, so only the masks tell them apart: 0x03E0 is
// five bits of green, 0x07E0 is six.
TEST(SurfaceFormat, EachDepthHasItsFlagsAndMasks) {
    const FormatCase cases[] = {
        {8, DDPF_PALETTEINDEXED8, 8, 0, 0, 0},
        {15, DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F},
        {16, DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F},
        {24, DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF},
        {32, DDPF_RGB, 32, 0xFF0000, 0x00FF00, 0x0000FF},
    };
    for (const FormatCase& c : cases) {
        const PixelFormat format = format_of(c.bits);
        EXPECT_EQ(format.flags, c.flags) << c.bits;
        EXPECT_EQ(format.bit_count, c.bit_count) << c.bits;
        EXPECT_EQ(format.red_mask, c.red) << c.bits;
        EXPECT_EQ(format.green_mask, c.green) << c.bits;
        EXPECT_EQ(format.blue_mask, c.blue) << c.bits;
    }
    // Any other depth must be refused, not rounded to a neighbour: 31 does not become 32.
    PixelFormat untouched;
    for (const int bits : {0, 4, 12, 31, 64})
        EXPECT_FALSE(pixel_format_for_bits(bits, untouched)) << bits;
}

struct PitchCase {
    int width, height, bits, pitch;
};

// The pitch is the row's bytes rounded up to a multiple of four: 255 pixels of 3 bytes are 765,
// padded to 768, and 251 of 2 bytes are 502, padded to 504. A zero width or a negative height
// gives an empty surface with pitch 0, even where the width alone would need 40 bytes.
TEST(SurfaceFormat, RowsArePaddedToFourBytes) {
    const PitchCase cases[] = {
        {320, 240, 8, 320},   {250, 10, 8, 252}, {255, 10, 24, 768}, {251, 10, 16, 504},
        {320, 240, 32, 1280}, {0, 10, 32, 0},    {10, -1, 32, 0},
    };
    for (const PitchCase& c : cases) {
        const Surface surface(c.width, c.height, format_of(c.bits));
        EXPECT_EQ(surface.pitch(), c.pitch) << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST(SurfaceLocking, LockFailsWhileLockedOrLost) {
    Surface surface(16, 8, format_of(32));
    SurfaceLock lock;
    ASSERT_TRUE(surface.lock(lock));
    EXPECT_EQ(lock.start, surface.pixels());
    // 16 pixels of 4 bytes, already a multiple of four, so no padding.
    EXPECT_EQ(lock.pitch, 64);
    EXPECT_EQ(lock.width, 16);
    EXPECT_EQ(lock.height, 8);
    // A lock is exclusive until unlock, even for the same caller, and drawing calls such as fill
    // are refused meanwhile.
    EXPECT_FALSE(surface.lock(lock));
    EXPECT_FALSE(surface.fill(1)) << "a locked surface is busy";
    surface.unlock();

    // Called without an argument, set_lost leaves a surface that restore can bring back. Locking
    // keeps failing until restore has succeeded.
    surface.set_lost();
    EXPECT_FALSE(surface.lock(lock));
    EXPECT_TRUE(surface.restore());
    EXPECT_TRUE(surface.lock(lock));
    surface.unlock();

    // With false the loss is lasting: restore fails, and the surface must still count as lost
    // afterwards.
    surface.set_lost(false);
    EXPECT_FALSE(surface.restore());
    EXPECT_TRUE(surface.is_lost());
    EXPECT_FALSE(surface.lock(lock));
}

TEST(SurfaceFill, WholeSurfaceOrTheRectCutToIt) {
    Surface surface(8, 4, format_of(24));
    ASSERT_TRUE(surface.fill(0x123456));
    EXPECT_EQ(surface.pixel(7, 3), 0x123456u);
    EXPECT_EQ(surface.pixels()[0], 0x56);  // little-endian in memory
    // Rectangles are left, top, right, bottom, with right and bottom exclusive. Cut to the 8 x 4
    // surface, this one leaves columns 0 to 2 of rows 2 and 3.
    const Rect area{-2, 2, 3, 10};
    ASSERT_TRUE(surface.fill(0xABCDEF, &area));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(surface.pixel(x, y), (x < 3 && y >= 2) ? 0xABCDEFu : 0x123456u)
                << x << "," << y;
}

TEST(SurfaceBlit, LandsAtTheRectangleCutToItAndToTheSurface) {
    Surface source(4, 3, format_of(16));
    // Each source pixel gets its own value, so a shifted copy is noticed. The + 1 keeps pixel (0,
    // 0) from being zero, which is what untouched target pixels hold; pixel (3, 2) is 0x204.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) source.set_pixel(x, y, std::uint32_t(0x100 * y + x + 1));
    // The source's corner goes to the rectangle's corner, and whatever falls outside the rectangle
    // or the surface is dropped. For {-1, -2, 3, 1} the first visible source pixel is (1, 2); it
    // lands at (0, 0), and a part 3 wide and 1 high remains.
    struct BlitCase {
        Rect destination;
        int source_x, source_y, width, height, at_x, at_y;  // the part expected, and where
    };
    const BlitCase cases[] = {
        {{0, 0, 4, 3}, 0, 0, 4, 3, 0, 0},    // whole
        {{2, 1, 10, 10}, 0, 0, 4, 3, 2, 1},  // no stretching into a larger rectangle
        {{1, 1, 3, 2}, 0, 0, 2, 1, 1, 1},    // cut to the rectangle
        {{-1, -2, 3, 1}, 1, 2, 3, 1, 0, 0},  // off the top left
        {{4, 3, 8, 6}, 0, 0, 2, 1, 4, 3},    // off the bottom right of a 6 x 4 surface
        {{9, 9, 12, 12}, 0, 0, 0, 0, 0, 0},  // entirely off
    };
    for (const BlitCase& c : cases) {
        // Each case needs a new target, since the check expects zero wherever the blit did not
        // write.
        Surface target(6, 4, format_of(16));
        ASSERT_TRUE(target.blit_from(source, c.destination));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                // Maps a target pixel back to its source pixel: with {-1, -2, 3, 1}, target (2, 0)
                // comes from source (3, 2). The result may lie outside the source, so it is used
                // only when inside is true.
                const int sx = x - c.at_x + c.source_x, sy = y - c.at_y + c.source_y;
                const bool inside =
                    x >= c.at_x && x < c.at_x + c.width && y >= c.at_y && y < c.at_y + c.height;
                EXPECT_EQ(target.pixel(x, y), inside ? source.pixel(sx, sy) : 0u)
                    << "rect " << c.destination.left << "," << c.destination.top << " at " << x
                    << "," << y;
            }
    }
    // Both formats take 16 bits a pixel but have different masks, and a blit refuses the pair
    // instead of converting.
    Surface other_format(6, 4, format_of(15));
    EXPECT_FALSE(other_format.blit_from(source, {0, 0, 4, 3}));
    source.set_lost();
    Surface target(6, 4, format_of(16));
    EXPECT_FALSE(target.blit_from(source, {0, 0, 4, 3}));
}

// Blits after the first copy only the source's recorded changes: one row
// changed at a time must land where a full blit would put it.
TEST(SurfaceBlit, LaterBlitsToTheSameRectangleCopyEachChangedRow) {
    const Rect destinations[] = {{0, 0, 4, 3}, {2, 1, 10, 10}, {-1, -2, 3, 1}, {4, 3, 8, 6}};
    for (const Rect& destination : destinations) {
        // Source and target are kept through all three rounds, because the later blits depend on
        // what the first one copied. That first blit copies a source of zeros.
        Surface source(4, 3, format_of(32));
        Surface target(6, 4, format_of(32));
        ASSERT_TRUE(target.blit_from(source, destination));
        for (int row = 0; row < 3; ++row) {
            // One pixel on the diagonal changes per round: 0x010101 at (0, 0), 0x020202 at (1, 1),
            // 0x030303 at (2, 2). With {-1, -2, 3, 1} only source row 2 is visible, so the first
            // two rounds must change nothing and the third sets target pixel (1, 0).
            source.set_pixel(row % 4, row, std::uint32_t(0x10101 * (row + 1)));
            ASSERT_TRUE(target.blit_from(source, destination));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) {
                    const int sx = x - destination.left, sy = y - destination.top;
                    const bool inside = x < destination.right && y < destination.bottom &&
                                        sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
                    EXPECT_EQ(target.pixel(x, y), inside ? source.pixel(sx, sy) : 0u)
                        << "rect " << destination.left << "," << destination.top << ", row " << row
                        << " at " << x << "," << y;
                }
        }
    }
}

TEST(SurfaceFlip, SwapsThePixelsOfTheChain) {
    Surface front(4, 2, format_of(8));
    Surface back(4, 2, format_of(8));
    EXPECT_FALSE(front.flip()) << "no back buffer attached";
    front.attach_back_buffer(&back);
    front.fill(1);
    back.fill(2);
    ASSERT_TRUE(front.flip());
    // The last pixel is read, so a swap that stopped short would be noticed.
    EXPECT_EQ(front.pixel(3, 1), 2u);
    EXPECT_EQ(back.pixel(3, 1), 1u);
    // Only the back buffer is lost here, and that alone must stop the flip.
    back.set_lost();
    EXPECT_FALSE(front.flip());
}

TEST(SurfacePalette, OnlyPalettizedSurfacesTakeOne) {
    Surface palettized(2, 2, format_of(8));
    Surface rgb(2, 2, format_of(16));
    EXPECT_TRUE(palettized.set_palette(nes_palette));
    EXPECT_FALSE(rgb.set_palette(nes_palette));
    EXPECT_FALSE(rgb.has_palette());
    // With nullptr as the palette argument, the index is looked up in the palette set on the
    // surface itself.
    palettized.set_pixel(1, 1, 0x16);
    std::uint8_t rgb_value[3];
    palettized.pixel_rgb(1, 1, nullptr, rgb_value);
    EXPECT_EQ(rgb_value[0], 219);
    EXPECT_EQ(rgb_value[1], 43);
    EXPECT_EQ(rgb_value[2], 0);
}

TEST(SurfacePalette, NearestIndexTakesTheFirstOfEqualEntries) {
    EXPECT_EQ(nearest_palette_index(nes_palette, 255, 255, 255), 0x20);
    EXPECT_EQ(nearest_palette_index(nes_palette, 0, 0, 0), 0x0D);
    // One off in each channel from entry 0x16, which is (219, 43, 0), so a colour without an exact
    // match must still find its neighbour.
    EXPECT_EQ(nearest_palette_index(nes_palette, 218, 44, 1), 0x16);
}

// The set pixels of a text cell at (x, 0), as rows of '#' and '.'.
std::string cell_picture(const Surface& surface, int x, std::uint32_t white) {
    std::string picture;
    for (int row = 0; row < FONT_CELL_HEIGHT; ++row) {
        // Whatever is not exactly white becomes '.', so a picture cannot tell black from a
        // leftover background; black has to be checked separately.
        for (int column = 0; column < FONT_CELL_WIDTH; ++column)
            picture += surface.pixel(x + column, row) == white ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

struct TextColourCase {
    int bits;
    std::uint32_t white, black;
};

TEST(SurfaceText, WhiteOnBlackInEveryFormat) {
    const TextColourCase cases[] = {
        {15, 0x7FFF, 0},   {16, 0xFFFF, 0}, {24, 0xFFFFFF, 0},
        {32, 0xFFFFFF, 0}, {8, 0x20, 0x0D},  // nearest to white and black in the NES palette
    };
    for (const TextColourCase& c : cases) {
        Surface surface(64, 16, format_of(c.bits));
        // A background that is neither white nor black, so that cells drawn and pixels left alone
        // can be told apart.
        surface.fill(0x5A5A5A);
        // Only the 8-bit surface needs a palette to turn white and black into indexes.
        const Palette* palette = c.bits == 8 ? &nes_palette : nullptr;
        ASSERT_TRUE(surface.text_out(0, 0, "1 ", palette));
        EXPECT_EQ(cell_picture(surface, 0, c.white),
                  "...#....\n"
                  "..##....\n"
                  "...#....\n"
                  "...#....\n"
                  "...#....\n"
                  "...#....\n"
                  "..###...\n"
                  "........\n")
            << c.bits;
        for (int y = 0; y < FONT_CELL_HEIGHT; ++y)
            for (int x = 8; x < 16; ++x)
                EXPECT_EQ(surface.pixel(x, y), c.black) << c.bits << ": a space is black";
        // (16, 0) is the first pixel after two cells of 8. It is compared with a far corner, not
        // with 0x5A5A5A, because an 8- or 16-bit pixel cannot hold that whole value.
        EXPECT_EQ(surface.pixel(16, 0), surface.pixel(63, 15))
            << c.bits << ": nothing past the text";
    }
}

TEST(SurfaceText, EveryCounterCharacterHasItsOwnGlyph) {
    const std::string characters = "0123456789 -";
    // One cell for each of the 12 characters. A longer string needs a wider surface, or its last
    // glyphs would be cut off.
    Surface surface(FONT_CELL_WIDTH * 12, FONT_CELL_HEIGHT, format_of(32));
    ASSERT_TRUE(surface.text_out(0, 0, characters));
    for (std::size_t i = 0; i < characters.size(); ++i)
        for (std::size_t j = i + 1; j < characters.size(); ++j)
            EXPECT_NE(cell_picture(surface, int(i) * FONT_CELL_WIDTH, 0xFFFFFF),
                      cell_picture(surface, int(j) * FONT_CELL_WIDTH, 0xFFFFFF))
                << characters[i] << " and " << characters[j];
    EXPECT_EQ(cell_picture(surface, 11 * FONT_CELL_WIDTH, 0xFFFFFF),
              "........\n........\n........\n.#####..\n........\n........\n........\n........\n");
}

TEST(SurfaceText, IsCutToTheSurface) {
    Surface surface(10, 5, format_of(24));
    // Glyph pixel (3, 2) lands at (0, 0) and glyph pixel (5, 2) at (2, 0). The second 8 starts at
    // column 5 and is cut at the right edge.
    EXPECT_TRUE(surface.text_out(-3, -2, "88"));
    EXPECT_TRUE(surface.text_out(6, 3, "8"));
    // Surface row 0 is the 8's third row, cut at the left.
    EXPECT_EQ(surface.pixel(0, 0), 0u);
    EXPECT_EQ(surface.pixel(2, 0), 0xFFFFFFu);
    // A row is 30 bytes of pixels in a pitch of 32. A white pixel written at column 10 would show
    // up in the two bytes between.
    const int row_bytes = surface.width() * 3;
    for (int y = 0; y < surface.height(); ++y)
        for (int padding = row_bytes; padding < surface.pitch(); ++padding)
            EXPECT_EQ(surface.pixels()[y * surface.pitch() + padding], 0)
                << "row padding untouched";
    surface.set_lost();
    EXPECT_FALSE(surface.text_out(0, 0, "1"));
}

// With no palette to search, white becomes index 255 and black index 0. Pixel (1, 3) is the left
// end of the dash's bar.
TEST(SurfaceText, WithoutAPaletteUsesTheEnds) {
    Surface surface(8, 8, format_of(8));
    ASSERT_TRUE(surface.text_out(0, 0, "-"));
    EXPECT_EQ(surface.pixel(1, 3), 255u);
    EXPECT_EQ(surface.pixel(0, 0), 0u);
}

}  // namespace
}  // namespace tarnwick
