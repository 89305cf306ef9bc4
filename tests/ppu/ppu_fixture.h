// A cartridge with pattern RAM, a reset machine and a frame buffer of the
// test's own, for the renderer and scanline tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/ppu/frame_buffer.h"
#include "core/ppu/renderer.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "host/display/presenter.h"
#include "run/emulation.h"
#include "tests/support/ines_image.h"

namespace tarnwick::test {

// Never drawn by the renderer, so a byte still holding it was left alone.
constexpr std::uint8_t UNTOUCHED = 0xEE;
constexpr std::uint8_t HIDDEN_Y = 0xF0;

// Palette byte $3F00 + i holds 1 + i, so every drawn value names its palette and colour.
constexpr std::uint8_t background_value(int palette, int colour) {
    return static_cast<std::uint8_t>((1 + 4 * palette + colour) | (colour != 0 ? 0x80 : 0));
}
constexpr std::uint8_t sprite_value(int palette, int colour) {
    return static_cast<std::uint8_t>(0x11 + 4 * palette + colour);
}

// Names each case of a parameter table after its `name` field.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& case_info) const {
        return case_info.param.name;
    }
};

class PpuTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_EQ(load_image(ImageLayout{.prg_units = 1, .chr_units = 0}), 0);
        machine_reset(main_cpu);
        scroll_dirty = 0;  // reset keeps it
        pause_flag = 0;
        pacing_enabled = false;
        show_background = 1;
        show_sprites = 1;
        frame = std::make_unique<FrameBuffer>();
        std::memset(frame.get(), UNTOUCHED, sizeof(FrameBuffer));
        frame_buffer = frame.get();
        for (int entry = 0; entry < 64; ++entry) write_sprite(entry, HIDDEN_Y, 0, 0, 0);
        for (int i = 0; i < 32; ++i) vram[0x3F00 + i] = static_cast<std::uint8_t>(1 + i);
        ppu_register_write(0x2001, 0x18);
    }

    void TearDown() override {
        frame_buffer = nullptr;
        cartridge_free();
    }

    static void write_sprite(int entry, int y, int tile, int attributes, int x) {
        ppu_register_write(0x2003, static_cast<std::uint8_t>(entry * 4));
        for (int value : {y, tile, attributes, x})
            ppu_register_write(0x2004, static_cast<std::uint8_t>(value));
    }

    // Every row of the tile at `address` gets the same two planes.
    static void fill_tile(std::uint32_t address, std::uint8_t low, std::uint8_t high) {
        std::memset(&vram[address], low, 8);
        std::memset(&vram[address + 8], high, 8);
    }

    static void write_scroll(int x, int y) {
        ppu_register_write(0x2005, static_cast<std::uint8_t>(x));
        ppu_register_write(0x2005, static_cast<std::uint8_t>(y));
    }

    static std::uint8_t pixel(int line, int x) { return frame_buffer->rows[line][8 + x]; }

    std::unique_ptr<FrameBuffer> frame;
};

}  // namespace tarnwick::test
