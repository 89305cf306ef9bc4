#include "platform/memory.h"

#include <atomic>
#include <cstdlib>

namespace tarnwick {

namespace {

// Allocations left before the one that is made to fail; negative: none fails.
std::atomic<int> fail_countdown{-1};

}  // namespace

std::uint8_t* block_allocate(std::size_t size) {
    int countdown = fail_countdown.load();
    while (countdown >= 0 && !fail_countdown.compare_exchange_weak(countdown, countdown - 1)) {
    }
    if (countdown == 0) return nullptr;
    // calloc(0) may answer null, which would read as a failure.
    return static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
}

void block_free(std::uint8_t* block) { std::free(block); }

void block_fail_after(int countdown) { fail_countdown.store(countdown < 0 ? -1 : countdown); }

}  // namespace tarnwick
