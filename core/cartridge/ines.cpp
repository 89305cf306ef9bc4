#include "core/cartridge/cartridge.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "platform/message_box.h"

namespace tarnwick {

std::uint8_t* prg_rom = nullptr;
std::uint8_t* chr_rom = nullptr;
std::uint8_t* vram = nullptr;
std::uint64_t vram_epoch = 1;
std::uint8_t* sram = nullptr;
std::int32_t prg_count = 0;
std::int32_t chr_count = 0;
std::int32_t mapper_number = 0;
std::int32_t mirroring_flag = 0;
std::uint8_t sram_flag = 0;
std::int32_t nametable_mirror_xor = 1024;
std::uint8_t trainer[TRAINER_SIZE] = {};
bool trainer_present = false;

namespace {

constexpr std::uint8_t INES_MAGIC[4] = {'N', 'E', 'S', 0x1A};
constexpr std::uint8_t FLAG6_TRAINER = 0x04;
constexpr std::uint32_t TRAINER_OFFSET = 0x1000;  // $7000 within cartridge RAM

// What the page tables show once the cartridge is gone: open bus, so a stray
// read never reaches a released block.
constexpr auto open_bus = [] {
    std::array<std::uint8_t, 8192> bytes{};
    bytes.fill(0xFF);
    return bytes;
}();

void park_page_tables() {
    for (std::uint32_t slot = 0; slot < 8; ++slot)
        cpu_pages[slot] = page_entry(open_bus.data(), slot * 8192);
    for (std::uint32_t page = 0; page < 8; ++page)
        chr_pages[page] = page_entry(open_bus.data(), page * 1024);
}

// Before the first load the tables show open bus too.
[[maybe_unused]] const bool parked_at_start = (park_page_tables(), true);

void release(std::uint8_t*& block) {
    if (block == nullptr) return;
    block_free(block);
    block = nullptr;
}

void show_error(const std::string& text, const char* caption) {
    message_box(text, caption, MB_OK | MB_ICONEXCLAMATION);
}

void report_out_of_memory(const char* path) {
    show_error(std::string("Not enough memory to load ") + path + ".", "Error!");
}

bool has_magic(const InesHeader& header) {
    return std::equal(std::begin(INES_MAGIC), std::end(INES_MAGIC), header.magic);
}

bool reserved_bytes_zero(const InesHeader& header) {
    return std::all_of(std::begin(header.reserved), std::end(header.reserved),
                       [](std::uint8_t byte) { return byte == 0; });
}

void take_header_values(const InesHeader& header) {
    sram_flag = header.flags6;
    chr_count = header.chr_units;
    prg_count = header.prg_units;
    mapper_number = header.flags6 >> 4;
    // Byte 7 is trusted only when the rest of the header is clean; old tools
    // left text in bytes 7-15.
    if (reserved_bytes_zero(header)) mapper_number |= header.flags7 & 0xF0;
    mirroring_flag = header.flags6 & 1;
    nametable_mirror_xor = 1024 << mirroring_flag;
}

// Reads the header; false (and the box shown) when it is not an iNES image
// we can run. Nothing loaded so far is touched on these paths.
bool read_header(InputFile& file, const char* path, InesHeader& header) {
    std::uint8_t bytes[sizeof(InesHeader)] = {};
    // A file of fewer than 16 bytes has no complete header and fails as a bad magic.
    const bool complete = file.read(bytes, sizeof bytes) == sizeof bytes;
    std::memcpy(&header, bytes, sizeof header);
    if (!complete || !has_magic(header)) {
        // The run ends here, so the box promises no attempt to run it.
        show_error(std::string(path) +
                       " is not iNES format.  Tarnwick currently supports iNES format only.",
                   "ROM Error!");
        return false;
    }
    // With no PRG ROM there is nothing for the CPU to run; refuse it here.
    if (header.prg_units == 0) {
        show_error(std::string(path) + " holds no PRG ROM data.  Tarnwick cannot run it.",
                   "ROM Error!");
        return false;
    }
    return true;
}

// PRG and CHR in file order; what the file does not supply stays zero.
bool read_rom_blocks(InputFile& file, const char* path) {
    const std::size_t prg_size = static_cast<std::size_t>(prg_count) * PRG_UNIT;
    const std::size_t chr_size = static_cast<std::size_t>(chr_count) * CHR_UNIT;
    prg_rom = block_allocate(prg_size);
    if (prg_rom != nullptr && chr_size > 0) chr_rom = block_allocate(chr_size);
    // Out of memory: nothing half made is kept, and the user is told.
    if (prg_rom == nullptr || (chr_size > 0 && chr_rom == nullptr)) {
        cartridge_free();
        report_out_of_memory(path);
        return false;
    }
    if (file.read(prg_rom, prg_size) == prg_size && chr_size > 0) file.read(chr_rom, chr_size);
    return true;
}

}  // namespace

int ines_load(const char* path) {
    if (path == nullptr) path = "";
    InputFile file;
    if (!file.open_regular(path)) {
        show_error("That File Could Not Be Opened...Please Try Again!", "Error!");
        return -1;
    }
    InesHeader header;
    if (!read_header(file, path, header)) return -1;
    cartridge_free();
    take_header_values(header);
    // A trainer is kept apart, not read as PRG: it belongs at $7000 once
    // cartridge RAM exists, and PRG starts after it.
    trainer_present = (header.flags6 & FLAG6_TRAINER) != 0;
    std::memset(trainer, 0, sizeof trainer);
    if (trainer_present) file.read(trainer, sizeof trainer);
    return read_rom_blocks(file, path) ? 0 : -1;
}

int cartridge_load(const char* path) {
    if (ines_load(path) != 0) return -1;
    vram = block_allocate(VRAM_SIZE);
    // Any non-zero byte 6 asks for cartridge RAM, not only the battery bit.
    if (vram != nullptr && sram_flag != 0) sram = block_allocate(SRAM_SIZE);
    // Out of memory here too: the ROM blocks already read go with the rest.
    if (vram == nullptr || (sram_flag != 0 && sram == nullptr)) {
        cartridge_free();
        report_out_of_memory(path);
        return -1;
    }
    if (trainer_present && sram != nullptr)
        std::memcpy(sram + TRAINER_OFFSET, trainer, sizeof trainer);
    mapper_init(mapper_number);
    ++vram_epoch;
    return 0;
}

void cartridge_free() {
    release(prg_rom);
    release(chr_rom);
    release(sram);
    release(vram);
    park_page_tables();
    ++vram_epoch;
}

}  // namespace tarnwick
