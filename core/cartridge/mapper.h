// Mapper framework: handler slots, bank primitives, the default layout and
// the table of mappers keyed on the iNES number.
#pragma once

#include <cstdint>

namespace tarnwick {

using MapperWriteHandler = void (*)(std::int32_t address, std::int32_t value);
using LowWriteHook = void (*)(std::int32_t address);
using MapperSetup = void (*)();

struct MapperRow {
    int number;
    const char* name;
    MapperSetup setup;           // null: the default layout alone
    MapperWriteHandler write;    // null: writes to $8000-$FFFF are dropped
    LowWriteHook hook;           // null: no hook on $2000-$5FFF writes
    MapperWriteHandler low_write = nullptr;  // null: $4020-$5FFF writes reach no register
};

// The accepted mappers, sorted by number (mapper_table.cpp).
extern const MapperRow mapper_table[];
extern const int mapper_table_size;

// Called by the bus for every CPU write to $8000-$FFFF; may be empty.
extern MapperWriteHandler mapper_write_handler;
// Called by the bus with the address of every CPU write to $2000-$5FFF; may be empty.
extern LowWriteHook low_write_hook;
// Called by the bus with address and value of every CPU write to $4020-$5FFF; may be empty.
extern MapperWriteHandler low_write_handler;
// chr_count - 1, set by the default layout.
extern std::int32_t chr_bank_mask;
// Whether mapper_trace lines reach standard output.
extern bool mapper_trace_enabled;

// mapper.cpp
void mapper_default_layout();
int mapper_init(int number);
const MapperRow* mapper_find(int number);
void mapper_trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bank primitives. Every bank number is reduced to the image before it is
// stored, so no page entry ever leaves its block. Without CHR ROM the CHR
// primitives change nothing.
void map_prg_8k(int slot, int bank);
void map_prg_16k(int half, int bank);
void map_prg_32k(int unit);
void map_prg_first_32k();
void map_chr_1k(int page, int bank);
void map_chr_4k(int half, int bank);
void map_chr_8k(int bank);

}  // namespace tarnwick
