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

}  // namespace
}  // namespace tarnwick::test
