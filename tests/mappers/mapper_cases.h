// Mapper tests as tables: an image, the CPU writes, and then the bank each
// slot and pattern page shows, the name-table arrangement and the trace.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"
#include "tests/support/ines_image.h"

namespace tarnwick::test {

constexpr int UNCHECKED = -1;
// A pattern page that shows vram page n instead of CHR ROM.
constexpr int vram_page(int n) { return 1000 + n; }

struct Write {
    std::uint16_t address;
    std::uint8_t value;
};

struct MapperCase {
    const char* name = "";
    ImageLayout image = {};
    std::vector<Write> writes = {};
    std::vector<int> prg = {};       // 8 KB bank at $8000, $A000, $C000, $E000; empty: unchecked
    std::vector<int> chr = {};       // 1 KB bank of pattern pages 0-7; empty: unchecked
    int mirror = UNCHECKED;          // nametable_mirror_xor afterwards
    const char* trace = nullptr;     // everything the writes print; null: unchecked
};

// The 8 KB bank each slot shows, read through the bus from the self-numbered image.
inline std::vector<int> shown_prg_banks() {
    std::vector<int> banks;
    for (int slot = 0; slot < 4; ++slot) {
        const auto address = static_cast<std::uint16_t>(0x8000 + slot * 0x2000);
        const int kilobyte = bus_read(address);
        EXPECT_EQ(kilobyte % 8, 0) << "slot at $" << std::hex << address << " starts inside an 8 KB bank";
        banks.push_back(kilobyte / 8);
    }
    return banks;
}

// The 1 KB bank each pattern page shows; vram pages as vram_page(n).
inline std::vector<int> shown_chr_banks() {
    std::vector<int> banks;
    for (std::uint32_t page = 0; page < 8; ++page) {
        if (chr_rom != nullptr)
            banks.push_back(chr_byte(static_cast<std::uint16_t>(page * 1024)));
        else
            banks.push_back(vram_page(static_cast<int>(page_bank(chr_pages[page], page * 1024, vram, 8192, 1024))));
    }
    return banks;
}

inline void apply_writes(const std::vector<Write>& writes) {
    for (const Write& w : writes) bus_write(w.address, w.value);
}

class MapperCaseTest : public ::testing::Test {
protected:
    void SetUp() override { mapper_trace_enabled = true; }
    void TearDown() override {
        mapper_trace_enabled = true;
        cartridge_free();
    }

    void load(const ImageLayout& image) {
        cartridge_free();
        ASSERT_EQ(load_image(image), 0);
    }

    void run_case(const MapperCase& c) {
        SCOPED_TRACE(c.name);
        load(c.image);
        ::testing::internal::CaptureStdout();
        apply_writes(c.writes);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (!c.prg.empty()) {
            EXPECT_EQ(shown_prg_banks(), c.prg);
        }
        if (!c.chr.empty()) {
            EXPECT_EQ(shown_chr_banks(), c.chr);
        }
        if (c.mirror != UNCHECKED) {
            EXPECT_EQ(nametable_mirror_xor, c.mirror);
        }
        if (c.trace != nullptr) {
            EXPECT_EQ(printed, c.trace);
        }
    }

    void run_cases(std::initializer_list<MapperCase> cases) {
        for (const MapperCase& c : cases) run_case(c);
    }

    MessageCapture boxes;
};

// CHR banks first, first + 1, ... for the eight pages.
inline std::vector<int> chr_run(int first) {
    std::vector<int> banks;
    for (int i = 0; i < 8; ++i) banks.push_back(first + i);
    return banks;
}

}  // namespace tarnwick::test
