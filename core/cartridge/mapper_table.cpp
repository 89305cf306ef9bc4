#include <iterator>

#include "core/cartridge/mapper.h"
#include "core/cartridge/mappers/mappers.h"

namespace tarnwick {

// One row per accepted iNES number, sorted. Every other number is unsupported.
constexpr MapperRow mapper_table[] = {
    {0, "NROM", nullptr, nullptr, nullptr},
};
const int mapper_table_size = static_cast<int>(std::size(mapper_table));

namespace {

constexpr bool rows_sorted_and_unique() {
    for (std::size_t i = 1; i < std::size(mapper_table); ++i)
        if (mapper_table[i - 1].number >= mapper_table[i].number) return false;
    return true;
}
static_assert(rows_sorted_and_unique(), "mapper rows must be sorted with unique numbers");

}  // namespace

}  // namespace tarnwick
