// libFuzzer: any byte string through the loader and the mapper set-up, then
// every CPU slot and pattern page read at both ends, so that a page entry
// outside its block shows up under the address sanitizer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/mapper.h"
#include "core/cartridge/page_table.h"
#include "platform/message_box.h"
#include "tests/fuzz/fuzz_image_file.h"

namespace tarnwick {
namespace {

using fuzz::answer_silently;
using fuzz::image_path;
using fuzz::write_image;

// Kept visible so the reads are not optimised away.
volatile unsigned page_sum = 0;

void read_every_page() {
    unsigned sum = 0;
    for (std::uint32_t slot = 4; slot < 8; ++slot)
        sum += prg_byte(static_cast<std::uint16_t>(slot * 8192)) +
               prg_byte(static_cast<std::uint16_t>(slot * 8192 + 8191));
    for (std::uint32_t page = 0; page < 8; ++page)
        sum += chr_byte(static_cast<std::uint16_t>(page * 1024)) +
               chr_byte(static_cast<std::uint16_t>(page * 1024 + 1023));
    page_sum = sum;
}

}  // namespace
}  // namespace tarnwick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnwick;
    static const bool ready = [] {
        set_message_box_backend(answer_silently);
        mapper_trace_enabled = false;
        return true;
    }();
    if (!ready || !write_image(data, size)) return 0;
    if (cartridge_load(image_path().c_str()) == 0) read_every_page();
    cartridge_free();
    std::remove(image_path().c_str());
    return 0;
}
