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
    if (character >= '0' && character <= '9') return digit_glyphs[static_cast<std::size_t>(character - '0')];
    return character == '-' ? minus_glyph : blank_glyph;
}

// One cell row as eight on/off pixels, bit 7 = leftmost.
std::uint8_t cell_row(const Glyph& glyph, int row) {
    return row < static_cast<int>(glyph.size()) ? static_cast<std::uint8_t>(glyph[static_cast<std::size_t>(row)] << 2)
                                                : 0;
}

}  // namespace

bool Surface::text_out(int x, int y, std::string_view text, const Palette* palette) {
    if (lost_ || locked_) return false;
    std::uint32_t white = format_.red_mask | format_.green_mask | format_.blue_mask;
    std::uint32_t black = 0;
    if ((format_.flags & DDPF_PALETTEINDEXED8) != 0) {
        const Palette* colours = palette != nullptr ? palette : (has_palette_ ? &palette_ : nullptr);
        white = colours != nullptr ? std::uint32_t(nearest_palette_index(*colours, 255, 255, 255)) : 255;
        black = colours != nullptr ? std::uint32_t(nearest_palette_index(*colours, 0, 0, 0)) : 0;
    }
    const int bytes = bytes_per_pixel(format_);
    const int top = std::max(y, 0), bottom = std::min(y + FONT_CELL_HEIGHT, height_);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph& glyph = glyph_for(text[i]);
        const int cell_x = x + static_cast<int>(i) * FONT_CELL_WIDTH;
        const int left = std::max(cell_x, 0), right = std::min(cell_x + FONT_CELL_WIDTH, width_);
        for (int row = top; row < bottom && left < right; ++row) {
            const std::uint8_t bits = cell_row(glyph, row - y);
            std::uint8_t* at = pixels_.data() + static_cast<std::size_t>(row) * pitch_ + left * bytes;
            for (int column = left - cell_x; column < right - cell_x; ++column, at += bytes) {
                const std::uint32_t value = (bits >> (7 - column) & 1) != 0 ? white : black;
                for (int k = 0; k < bytes; ++k) at[k] = k < 4 ? std::uint8_t(value >> (8 * k)) : 0;
            }
        }
    }
    return true;
}

}  // namespace tarnwick
