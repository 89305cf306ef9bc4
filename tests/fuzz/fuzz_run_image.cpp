// libFuzzer: any byte string as a cartridge image, loaded and run for a few
// frames on the headless display, unpaced, with message boxes answered
// silently. Whatever the image, nothing may read or write outside a block.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/cartridge/mapper.h"
#include "core/cpu/cpu.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "platform/message_box.h"
#include "tests/fuzz/fuzz_image_file.h"
#include "run/emulation.h"

namespace tarnwick {
namespace {

using fuzz::answer_silently;
using fuzz::image_path;
using fuzz::write_image;

constexpr std::uint64_t FRAMES_PER_IMAGE = 4;
// Bounds a run whose frames never come (a program of zero-cycle bytes).
constexpr std::uint64_t INSTRUCTIONS_PER_IMAGE = 400000;

std::uint64_t frames_run = 0;
std::uint64_t instructions_run = 0;

void stop_after_a_few_frames() {
    if (++frames_run >= FRAMES_PER_IMAGE) run_flag.store(0);
}

bool within_budget(const Cpu6502&) { return ++instructions_run < INSTRUCTIONS_PER_IMAGE; }

// The display, input and observers live for the whole fuzzing process.
bool set_up_once() {
    static HeadlessScreen screen;
    static ScriptedKeyboard keyboard;
    set_message_box_backend(answer_silently);
    mapper_trace_enabled = false;
    if (display_create(&screen) == 0 || display_setup(0) == 0) return false;
    pacing_enabled.store(false);
    app_active.store(1);
    input.create(&keyboard, nullptr);
    input.acquire(true);
    frame_end_observer = stop_after_a_few_frames;
    cpu_trace_hook = within_budget;
    return true;
}

}  // namespace
}  // namespace tarnwick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnwick;
    static const bool ready = set_up_once();
    if (!ready || !write_image(data, size)) return 0;
    frames_run = 0;
    instructions_run = 0;
    run_flag.store(1);
    emulation_main(image_path().c_str());
    run_flag.store(0);
    std::remove(image_path().c_str());
    return 0;
}
