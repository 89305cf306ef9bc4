// The built-in font of the FPS counter: each glyph is 5 x 7 pixels from
// column 1 and row 0 of its cell, so neighbouring figures keep a gap.
#include <algorithm>
#include <array>

#include "host/display/surface.h"

namespace tarnwick {

namespace {

// Rows top to bottom, the leftmost of five columns in bit 4.
using Glyph = std::array<std::uint8_t, 7>;

constexpr std::array<Glyph, 10> digit_glyphs{{
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},
}};
constexpr Glyph minus_glyph{0, 0, 0, 0b11111, 0, 0, 0};
// Space and any character the font lacks: an empty cell, still painted black.
constexpr Glyph blank_glyph{};

const Glyph& glyph_for(char character) {
    if (character >= '0' && character <= '9')
        return digit_glyphs[static_cast<std::size_t>(character - '0')];
    return character == '-' ? minus_glyph : blank_glyph;
}

// One cell row as eight on/off pixels, bit 7 = leftmost.
std::uint8_t cell_row(const Glyph& glyph, int row) {
    return row < static_cast<int>(glyph.size())
               ? static_cast<std::uint8_t>(glyph[static_cast<std::size_t>(row)] << 2)
               : 0;
}

// Where the text goes, already cut to the surface.
struct TextTarget {
    std::uint8_t* pixels;
    int width, height, pitch, bytes;
    std::uint32_t white, black;
};

// Pixel size fixed at compile time for the common formats (0: any size).
template <int Size>
void draw_text(const TextTarget& target, int x, int y, std::string_view text) {
    const int bytes = Size > 0 ? Size : target.bytes;
    const int top = std::max(y, 0), bottom = std::min(y + FONT_CELL_HEIGHT, target.height);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyph_for(text[i]);
        const int cell_x = x + static_cast<int>(i) * FONT_CELL_WIDTH;
        const int left = std::max(cell_x, 0),
                  right = std::min(cell_x + FONT_CELL_WIDTH, target.width);
        for (int row = top; row < bottom && left < right; ++row) {
            const std::uint8_t bits = cell_row(glyph, row - y);
            std::uint8_t* at =
                target.pixels + static_cast<std::size_t>(row) * target.pitch + left * bytes;
            for (int column = left - cell_x; column < right - cell_x; ++column, at += bytes) {
                const std::uint32_t value =
                    (bits >> (7 - column) & 1) != 0 ? target.white : target.black;
                for (int k = 0; k < bytes; ++k)
                    at[k] = k < 4 ? static_cast<std::uint8_t>(value >> (8 * k)) : 0;
            }
        }
    }
}

}  // namespace

bool Surface::text_out(int x, int y, std::string_view text, const Palette* palette) {
    if (lost_ || locked_) return false;
    TextTarget target{pixels_.bytes(),
                      width_,
                      height_,
                      pitch_,
                      bytes_per_pixel(format_),
                      format_.red_mask | format_.green_mask | format_.blue_mask,
                      0};
    if ((format_.flags & DDPF_PALETTEINDEXED8) != 0) {
        const Palette* colours =
            palette != nullptr ? palette : (has_palette_ ? &palette_ : nullptr);
        target.white = colours != nullptr
                           ? std::uint32_t(nearest_palette_index(*colours, 255, 255, 255))
                           : 255;
        target.black =
            colours != nullptr ? std::uint32_t(nearest_palette_index(*colours, 0, 0, 0)) : 0;
    }
    switch (target.bytes) {
        case 1: draw_text<1>(target, x, y, text); break;
        case 2: draw_text<2>(target, x, y, text); break;
        case 3: draw_text<3>(target, x, y, text); break;
        case 4: draw_text<4>(target, x, y, text); break;
        default: draw_text<0>(target, x, y, text); break;
    }
    record_text_cells(x, y, text.size());
    return true;
}

}  // namespace tarnwick
