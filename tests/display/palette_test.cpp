// The host palette: the 64 NES colours with PC_NOCOLLAPSE, two repeats, then black.
#include <gtest/gtest.h>

#include "host/display/display.h"

namespace tarnwick {
namespace {

// Compares sample entries of nes_palette with fixed colours, then walks all 256 entries to check
// how the later ones follow from the first 64. The samples pin actual values, which the walk
// cannot do for the colours because it compares the table with itself.
struct ColourCase {
    int index;
    std::uint8_t red, green, blue;
};

TEST(NesPalette, HoldsTheTabulatedColours) {
    const ColourCase cases[] = {
        {0x00, 117, 117, 117}, {0x01, 39, 27, 143},  {0x0C, 27, 63, 95},    {0x0D, 0, 0, 0},
        {0x10, 188, 188, 188}, {0x16, 219, 43, 0},   {0x1C, 0, 131, 139},   {0x20, 255, 255, 255},
        {0x23, 167, 139, 253}, {0x2B, 88, 248, 152}, {0x30, 255, 255, 255}, {0x38, 255, 231, 163},
        {0x3C, 159, 255, 243}, {0x3F, 0, 0, 0},
    };
    for (const ColourCase& c : cases) {
        const PaletteEntry& entry = nes_palette[std::size_t(c.index)];
        EXPECT_EQ(entry.red, c.red) << std::hex << c.index;
        EXPECT_EQ(entry.green, c.green) << std::hex << c.index;
        EXPECT_EQ(entry.blue, c.blue) << std::hex << c.index;
    }
}

TEST(NesPalette, RepeatsTwiceThenBlack) {
    for (std::size_t i = 0; i < 64; ++i) {
        const PaletteEntry& colour = nes_palette[i];
        EXPECT_EQ(colour.flags, 4) << i;
        // Below 192 the top two bits of an index therefore do not change its colour: 0x16, 0x56
        // and 0x96 all give 219, 43, 0.
        for (const std::size_t repeat : {i + 64, i + 128}) {
            EXPECT_EQ(nes_palette[repeat].red, colour.red) << repeat;
            EXPECT_EQ(nes_palette[repeat].green, colour.green) << repeat;
            EXPECT_EQ(nes_palette[repeat].blue, colour.blue) << repeat;
            EXPECT_EQ(nes_palette[repeat].flags, 4) << repeat;
        }
    }
    for (std::size_t i = 192; i < 256; ++i) {
        const PaletteEntry& entry = nes_palette[i];
        // The OR is zero only if all four bytes are, so the flag value 4 must be absent here too.
        EXPECT_EQ(entry.red | entry.green | entry.blue | entry.flags, 0) << i;
    }
}

}  // namespace
}  // namespace tarnwick
