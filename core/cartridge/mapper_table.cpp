/*
 * Ties each accepted iNES number to the set-up function and write handlers that run its board, as
 * constant data with no code run at start-up. Boards may share functions: 13 and 65 use one write
 * handler, and mappers 5 and 17 put the same handler in both value-carrying columns, so one
 * function sees low and high writes. A compile-time check walks the finished table and guards its
 * order.
 */
#include <iterator>

#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

// One row per accepted iNES number, sorted. Every other number is unsupported.
// Columns: number, board, set-up, $8000-$FFFF handler, $2000-$5FFF address
// hook, $4020-$5FFF handler.
constexpr MapperRow mapper_table[] = {
    {0, "NROM", nullptr, nullptr, nullptr, nullptr},
    {1, "MMC1", mapper1_init, mapper1_write, nullptr, nullptr},
    {2, "UxROM", nullptr, mapper2_write, nullptr, nullptr},
    {3, "CNROM", nullptr, mapper3_write, nullptr, nullptr},
    {4, "MMC3", nullptr, mapper4_write, nullptr, nullptr},
    {5, "MMC5", nullptr, mapper5_write, nullptr, mapper5_write},
    {6, "FFE F4xxx", nullptr, mapper6_write, nullptr, nullptr},
    {7, "AxROM", map_prg_first_32k, mapper7_write, nullptr, nullptr},
    {8, "FFE F3xxx", map_prg_first_32k, mapper8_write, nullptr, nullptr},
    {9, "MMC2", mapper9_init, mapper9_write, mapper9_latch_hook, nullptr},
    {10, "MMC4", mapper10_init, mapper10_write, nullptr, nullptr},
    {11, "Color Dreams", map_prg_first_32k, mapper11_write, nullptr, nullptr},
    {13, "Irem H3001 (as 65)", nullptr, mapper65_write, nullptr, nullptr},
    {15, "100-in-1", map_prg_first_32k, mapper15_write, nullptr, nullptr},
    {16, "Bandai", nullptr, mapper16_write, nullptr, nullptr},
    {17, "FFE F8xxx", nullptr, mapper17_write, nullptr, mapper17_write},
    {19, "Namco 106", nullptr, mapper19_write, nullptr, nullptr},
    {22, "VRC2a", nullptr, mapper22_write, nullptr, nullptr},
    {23, "VRC2b", nullptr, mapper23_write, nullptr, nullptr},
    {24, "VRC6", nullptr, mapper24_write, nullptr, nullptr},
    {32, "Irem G-101", mapper32_init, mapper32_write, nullptr, nullptr},
    {65, "Irem H3001", nullptr, mapper65_write, nullptr, nullptr},
    {66, "GxROM", map_prg_first_32k, mapper66_write, nullptr, nullptr},
    {69, "Sunsoft FME-7", nullptr, mapper69_write, nullptr, nullptr},
    {78, "Irem 74161", nullptr, mapper78_write, nullptr, nullptr},
    {79, "NINA-03", nullptr, mapper79_write, nullptr, nullptr},
    {85, "VRC7", nullptr, mapper85_write, nullptr, nullptr},
    {99, "Vs. System", nullptr, mapper99_write, nullptr, nullptr},
};
// Follows the rows by itself when one is added. It counts rows, not mapper numbers: index 12
// already holds number 13. The extern declaration in mapper.h gives this const external linkage;
// without that include it would be local to this file.
const int mapper_table_size = static_cast<int>(std::size(mapper_table));

namespace {

constexpr bool rows_sorted_and_unique() {
    // Starts at 1 so that i - 1 is valid. Comparing neighbours is enough, and equality fails too:
    // 13 followed by 12 or by a second 13 returns false.
    for (std::size_t i = 1; i < std::size(mapper_table); ++i)
        if (mapper_table[i - 1].number >= mapper_table[i].number) return false;
    return true;
}
static_assert(rows_sorted_and_unique(), "mapper rows must be sorted with unique numbers");

}  // namespace

}  // namespace tarnwick
