/*
 * Turns bank numbers into entries of the CPU and pattern page tables, through which ROM is read.
 * Larger mappings split into 8 KB PRG or 1 KB CHR pages, and bank numbers wrap to the size of the
 * image. Loading a cartridge first sets a default layout, then lets the mapper's table row change
 * it and install its write handlers. The ROM blocks, their counts and vram must be in place before
 * that.
 */
#include "core/cartridge/mapper.h"

#include <cstdarg>
#include <cstdio>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/page_table.h"
#include "platform/message_box.h"

namespace tarnwick {

PageEntry cpu_pages[8] = {};
PageEntry chr_pages[8] = {};
MapperWriteHandler mapper_write_handler = nullptr;
LowWriteHook low_write_hook = nullptr;
MapperWriteHandler low_write_handler = nullptr;
std::int32_t chr_bank_mask = 0;
bool mapper_trace_enabled = true;

namespace {

// Reduces a bank number (possibly negative) to one of `count` banks.
int reduce_bank(int bank, int count) {
    // The remainder takes the sign of bank, so -1 of 8 banks gives -1 and then 7, the last bank.
    // Callers rule out a count of zero.
    const int reduced = bank % count;
    return reduced < 0 ? reduced + count : reduced;
}

int prg_banks_8k() { return prg_count * 2; }
int chr_banks_1k() { return chr_count * 8; }

}  // namespace

void map_prg_8k(int slot, int bank) {
    // Slots 4-7 are $8000, $A000, $C000 and $E000; the slot number times 8192 is the address.
    if (slot < 4 || slot > 7 || prg_rom == nullptr || prg_count <= 0) return;
    const int reduced = reduce_bank(bank, prg_banks_8k());
    cpu_pages[slot] = page_entry(prg_rom + reduced * 8192, static_cast<std::uint32_t>(slot) * 8192);
}

void map_prg_16k(int half, int bank) {
    if (prg_count <= 0) return;
    const int reduced = reduce_bank(bank, prg_count);
    const int slot = half == 0 ? 4 : 6;
    map_prg_8k(slot, reduced * 2);
    map_prg_8k(slot + 1, reduced * 2 + 1);
}

// 32 KB from 16 KB unit `unit`: its two halves are reduced on their own, so
// an image of one 16 KB bank shows that bank twice instead of running past it.
void map_prg_32k(int unit) {
    map_prg_16k(0, unit);
    map_prg_16k(1, unit + 1);
}

void map_prg_first_32k() { map_prg_32k(0); }

void map_chr_1k(int page, int bank) {
    // Without CHR ROM the pages keep pointing at vram, as the default layout set them.
    if (page < 0 || page > 7 || chr_rom == nullptr || chr_count <= 0) return;
    const int reduced = reduce_bank(bank, chr_banks_1k());
    chr_pages[page] = page_entry(chr_rom + reduced * 1024, static_cast<std::uint32_t>(page) * 1024);
}

void map_chr_4k(int half, int bank) {
    if (chr_count <= 0) return;
    // With 2 units there are four 4 KB banks: bank 5 becomes 1, which is 1 KB banks 4-7.
    const int reduced = reduce_bank(bank, chr_count * 2);
    for (int i = 0; i < 4; ++i) map_chr_1k(half * 4 + i, reduced * 4 + i);
}

void map_chr_8k(int bank) {
    if (chr_count <= 0) return;
    const int reduced = reduce_bank(bank, chr_count);
    for (int i = 0; i < 8; ++i) map_chr_1k(i, reduced * 8 + i);
}

void mapper_default_layout() {
    low_write_hook = nullptr;
    mapper_write_handler = nullptr;
    low_write_handler = nullptr;
    map_prg_16k(0, 0);
    map_prg_16k(1, prg_count - 1);
    chr_bank_mask = chr_count - 1;
    // Without CHR ROM the patterns are the first 8 KB of vram, so bytes written through $2007 show
    // up in them.
    const std::uint8_t* patterns = chr_count > 0 ? chr_rom : vram;
    if (patterns == nullptr) return;  // no cartridge memory: the pages stay where they were
    for (int page = 0; page < 8; ++page)
        chr_pages[page] = page_entry(patterns + page * 1024, static_cast<std::uint32_t>(page) * 1024);
}

const MapperRow* mapper_find(int number) {
    for (int i = 0; i < mapper_table_size; ++i)
        if (mapper_table[i].number == number) return &mapper_table[i];
    return nullptr;
}

int mapper_init(int number) {
    mapper_default_layout();
    const MapperRow* row = mapper_find(number);
    if (row == nullptr) {
        message_box("That Mapper is not yet supported. =(  Tarnwick will attempt to run the game anyway. ",
                    "Mapper Error", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (row->setup != nullptr) row->setup();
    // Assigned even when null, so a write handler installed by setup does not survive. The two low
    // hooks below replace setup's choice only when the row has one.
    mapper_write_handler = row->write;
    if (row->hook != nullptr) low_write_hook = row->hook;
    if (row->low_write != nullptr) low_write_handler = row->low_write;
    return 0;
}

void mapper_trace(const char* format, ...) {
    if (!mapper_trace_enabled) return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
}

}  // namespace tarnwick
