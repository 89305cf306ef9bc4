// Zero-filled heap blocks. Tests can make the next allocations fail.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick {

// memory.cpp
// A zero-filled block of `size` bytes, or null when it cannot be had.
std::uint8_t* block_allocate(std::size_t size);
// Releases a block from block_allocate; null is allowed.
void block_free(std::uint8_t* block);
// Test hook: the allocation numbered `countdown` from now (0 = the next) fails;
// negative turns failures off.
void block_fail_after(int countdown);

}  // namespace tarnwick
