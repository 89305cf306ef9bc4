// The sprite pass: every sprite with a row on a batch's lines, drawn over
// its background in the frame buffer.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/bus/ppu_registers.h"
#include "core/ppu/render_pixels.h"
#include "core/ppu/renderer.h"

namespace tarnwick {

std::array<std::uint64_t, FRAME_ROWS> line_sprites;
std::array<std::uint8_t, 256> line_sprites_oam;
int line_sprites_height = 0;

namespace {

constexpr std::uint8_t CTRL_SPRITE_PATTERNS = 0x08;
constexpr std::uint8_t SPRITE_PALETTE = 0x03;
constexpr std::uint8_t SPRITE_BEHIND = 0x20;
constexpr std::uint8_t SPRITE_FLIP_X = 0x40;
constexpr std::uint8_t SPRITE_FLIP_Y = 0x80;
constexpr int SPRITE_COUNT = 64;
constexpr PixelWord EVERY_BYTE = 0x0101010101010101;

// $FF on each pixel whose bit is set in a pattern byte (bit 7 is pixel 0).
constexpr auto pixels_of_bits = [] {
    std::array<PixelWord, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int pixel = 0; pixel < 8; ++pixel)
            if ((bits & (0x80 >> pixel)) != 0) table[bits] |= PixelWord{0xFF} << pixel_shift(pixel);
    return table;
}();

// A pattern byte mirrored, for horizontally flipped sprites.
constexpr auto reversed_bits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int bit = 0; bit < 8; ++bit)
            if ((bits & (1 << bit)) != 0) table[bits] |= static_cast<std::uint8_t>(0x80 >> bit);
    return table;
}();

// The drawn pixels of a mirrored pattern byte, for horizontally flipped sprites.
constexpr auto mirrored_pixels_of_bits = [] {
    std::array<PixelWord, 256> table{};
    for (int bits = 0; bits < 256; ++bits) table[bits] = pixels_of_bits[reversed_bits[bits]];
    return table;
}();

// A sprite palette's three drawn colours, each on every pixel of a word.
struct SpriteColours {
    PixelWord one, two, two_to_three;  // the last: the bits that differ between 2 and 3
};

// Rows `row`, `row + step`, ... of a sprite, one frame row apart. Each
// pixel's colour is picked from its two plane bits, spread to whole bytes.
template <bool FlipX, bool Behind>
void draw_sprite_rows(std::uint8_t* out, const std::uint8_t* tiles, int row, int step, int count,
                      const SpriteColours colours) {
    const auto& pixels_of = FlipX ? mirrored_pixels_of_bits : pixels_of_bits;
    for (int i = 0; i < count; ++i, row += step, out += FRAME_PITCH) {
        // Rows 8-15 of a tall sprite come from the following tile, 16 bytes on.
        const std::uint8_t* pattern = tiles + (row & 7) + (row & 8) * 2;
        const PixelWord low = pixels_of[pattern[0]];
        const PixelWord high = pixels_of[pattern[8]];
        PixelWord written = low | high;
        const PixelWord pixels = load_pixels(out);
        // Bit 7 of a pixel byte is set only where the background is opaque.
        if constexpr (Behind) written &= ~(((pixels >> 7) & EVERY_BYTE) * 0xFF);
        // Colour 2 or 3 by the low plane, then 1 or that by the high plane;
        // pixels with neither bit are left out by `written`.
        const PixelWord upper = colours.two ^ (colours.two_to_three & low);
        const PixelWord drawn = colours.one ^ ((colours.one ^ upper) & high);
        store_pixels(out, (pixels & ~written) | (drawn & written));
    }
}

void draw_sprite(const std::uint8_t* entry, int height, std::uint32_t small_base, int first,
                 int last) {
    const int top = entry[0];
    const int from = std::max(first, top);
    const int to = std::min(last, top + height - 1);
    if (to < from) return;
    const unsigned tile = entry[1];
    const unsigned attributes = entry[2];
    // A tall sprite's tile pair is 32-byte aligned, so it too lies within one page.
    const std::uint8_t* tiles = pattern_bytes(
        height == 16 ? (tile & 1) * 0x1000 + (tile & 0xFE) * 16 : small_base + tile * 16);
    // The colours palette_words was last built from.
    const std::uint8_t* palette = &palette_seen[16 + 4 * (attributes & SPRITE_PALETTE)];
    const SpriteColours colours{palette[1] * EVERY_BYTE, palette[2] * EVERY_BYTE,
                                (palette[2] ^ palette[3]) * EVERY_BYTE};
    const bool flip_y = (attributes & SPRITE_FLIP_Y) != 0;
    const int row = flip_y ? top + height - 1 - from : from - top;
    const int step = flip_y ? -1 : 1;
    const int count = to - from + 1;
    std::uint8_t* out = frame_pixel(from, 8 + entry[3]);
    switch (attributes & (SPRITE_FLIP_X | SPRITE_BEHIND)) {
        case 0: draw_sprite_rows<false, false>(out, tiles, row, step, count, colours); break;
        case SPRITE_BEHIND:
            draw_sprite_rows<false, true>(out, tiles, row, step, count, colours);
            break;
        case SPRITE_FLIP_X:
            draw_sprite_rows<true, false>(out, tiles, row, step, count, colours);
            break;
        default: draw_sprite_rows<true, true>(out, tiles, row, step, count, colours); break;
    }
    // Apart from the drawing, whose byte stores would have every mark reloaded.
    const std::uint64_t pieces = pieces_of(8 + entry[3], 8);
    for (int line = from; line <= to; ++line) {
        frame_changes.rows[static_cast<std::size_t>(line)] |= pieces;
        written_over[static_cast<std::size_t>(line)] |= pieces;
    }
}

}  // namespace

// Apart from the test for it: most batches find the table as they left it.
void place_sprites_on_lines(int height) {
    line_sprites.fill(0);
    for (int entry = 0; entry < SPRITE_COUNT; ++entry) {
        const int top = oam[entry * 4];
        const int bottom = std::min(top + height - 1, LAST_DRAWN_LINE);
        for (int line = std::max(top, FIRST_DRAWN_LINE); line <= bottom; ++line)
            line_sprites[static_cast<std::size_t>(line)] |= std::uint64_t{1} << entry;
    }
    std::memcpy(line_sprites_oam.data(), oam, sizeof oam);
    line_sprites_height = height;
}

// Apart from the search, which most batches of a split screen end with.
void draw_listed_sprites(std::uint64_t sprites, int first, int last, int height) {
    const std::uint32_t small_base = (ppu_ctrl & CTRL_SPRITE_PATTERNS) != 0 ? 0x1000 : 0;
    // Lower entries are drawn later, so sprite 0 ends up in front of all others.
    while (sprites != 0) {
        const int entry = 63 - std::countl_zero(sprites);
        sprites &= ~(std::uint64_t{1} << entry);
        draw_sprite(&oam[entry * 4], height, small_base, first, last);
    }
}

}  // namespace tarnwick
