// The batch renderer over a full frame: every tile different, 64 sprites with
// mixed flips and priorities, CHR ROM patterns.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/ppu/renderer.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"

namespace tarnwick {
namespace {

// A mapper-0 image with 8 KB of noisy CHR ROM, loaded through the real loader.
bool load_busy_cartridge(std::mt19937& random) {
    // One 16 KB PRG unit and one 8 KB CHR unit. Both flag bytes are zero, which the loader reads
    // as mapper 0 with no trainer and no cartridge RAM.
    std::vector<std::uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    image.resize(16 + PRG_UNIT, 0xEA);
    for (std::uint32_t i = 0; i < CHR_UNIT; ++i)
        image.push_back(static_cast<std::uint8_t>(random()));
    const auto path = std::filesystem::temp_directory_path() / "tarnwick-render-bench.nes";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));
    const int result = cartridge_load(path.string().c_str());
    std::filesystem::remove(path);
    return result == 0;
}

struct BusyFrame {
    std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();

    // The fixed seed gives every run the same picture. The CHR bytes are drawn first, so another
    // draw anywhere changes all that follows it.
    BusyFrame() {
        std::mt19937 random(2024);
        if (!load_busy_cartridge(random)) return;
        // Stored directly, without the mirroring of a $2007 write, so all four name tables hold
        // different bytes.
        for (std::uint32_t address = 0x2000; address < 0x3000; ++address)
            vram[address] = static_cast<std::uint8_t>(random());
        for (std::uint32_t address = 0x3F00; address < 0x3F20; ++address)
            vram[address] = static_cast<std::uint8_t>(random() & 0x3F);
        for (int entry = 0; entry < 64; ++entry) {
            oam[entry * 4] = static_cast<std::uint8_t>(8 + random() % 224);
            oam[entry * 4 + 1] = static_cast<std::uint8_t>(random());
            // Keeps both flips, the priority bit and the palette number; bits 2-4 have no use.
            oam[entry * 4 + 2] = static_cast<std::uint8_t>(random() & 0xE3);
            oam[entry * 4 + 3] = static_cast<std::uint8_t>(random());
        }
        // Background patterns come from $1000 and sprite patterns from $0000, with both layers
        // switched on.
        ppu_ctrl = 0x10;
        ppu_mask = 0x18;
        // Neither scroll is a multiple of 8, so tiles straddle the picture's edges.
        batch_scroll_x = 3;
        batch_scroll_y = 5;
        frame_buffer = frame.get();
    }

    // The global pointer must go before the member it points to is destroyed. Freeing the
    // cartridge nulls vram, so the next ready() judges its own load.
    ~BusyFrame() {
        frame_buffer = nullptr;
        cartridge_free();
    }

    bool ready() const { return vram != nullptr; }
};

void BM_RenderFullFrame(benchmark::State& state) {
    // Built outside the timed loop, so loading and filling are not measured.
    BusyFrame busy;
    if (!busy.ready()) {
        state.SkipWithError("cartridge did not load");
        return;
    }
    for (auto _ : state) {
        render_lines(FIRST_DRAWN_LINE, LAST_DRAWN_LINE);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMicrosecond);

// The worst split: a batch per line, as a program writing $2005 on every line gets.
void BM_RenderFrameLineByLine(benchmark::State& state) {
    BusyFrame busy;
    if (!busy.ready()) {
        state.SkipWithError("cartridge did not load");
        return;
    }
    for (auto _ : state) {
        // Covers the same lines as the full-frame run, so the difference in time is the cost of
        // the extra batches.
        for (int line = FIRST_DRAWN_LINE; line <= LAST_DRAWN_LINE; ++line) render_lines(line, line);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RenderFrameLineByLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnwick
