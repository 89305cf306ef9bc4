#include "run/emulation.h"

#include <system_error>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "platform/memory.h"
#include "platform/message_box.h"

namespace tarnwick {

std::int32_t cycles_per_scanline = 100;
std::atomic<std::uint32_t> command_word{0};
AutoResetEvent command_event;
AutoResetEvent reply_event;
void (*frame_end_observer)() = nullptr;
void (*after_reset_observer)(Cpu6502& cpu) = nullptr;

namespace {

// How long a wait for the thread's end sleeps between two serves of the channel.
constexpr long SERVE_SLICE_MS = 20;

void fill_primary_with_black() {
    if (primary_surface == nullptr) return;
    primary_surface->fill(black_pixel(primary_surface->format()));
    if (ScreenBackend* screen = display_backend()) screen->primary_changed();
}

}  // namespace

void emulation_main(const char* path) {
    cycles_per_scanline = 100;
    poll_reset();
    if (run_resources_create() && cartridge_load(path) == 0) run_machine();
    cartridge_free();
    run_resources_release();
}

bool run_resources_create() {
    frame_buffer = reinterpret_cast<FrameBuffer*>(block_allocate(sizeof(FrameBuffer)));
    if (frame_buffer == nullptr) {
        // Ending without a word would leave the user staring at a black picture.
        message_box("Not enough memory to start the emulation.", "Error!",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Nothing but the renderer writes this frame buffer, so the presenter may trust its record.
    frame_changes_begin();
    command_event.open();
    reply_event.open();
    if (clear_back_surface() != 0) return true;
    message_box("The display could not be prepared for the emulation.", "Error!",
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void run_resources_release() {
    frame_changes_end();
    if (frame_buffer != nullptr) {
        block_free(reinterpret_cast<std::uint8_t*>(frame_buffer));
        frame_buffer = nullptr;
    }
    command_event.close();
    reply_event.close();
}

void machine_reset(Cpu6502& cpu) {
    cpu = {};
    cpu.period = cycles_per_scanline;
    ppu_ctrl = 0;
    ppu_mask = 0;
    ppu_status = 0;
    oam_addr = 0;
    scroll_x = 0;
    scroll_y = 0;
    batch_scroll_x = 0;
    batch_scroll_y = 0;
    scroll_toggle = 0;  // the next $2005 write is the first of a pair
    vram_read_pending = 0;
    vram_addr = 0;
    controller_state = 0;
    joypad_shift = 0;
    scanline = 0;
    // cpu_ram, oam, the PPU address space and joypad_strobe survive a reset.
    cpu_reset(cpu);
}

void run_machine() {
    machine_reset(main_cpu);
    if (after_reset_observer != nullptr) after_reset_observer(main_cpu);
    cpu_run(main_cpu);
}

bool EmulationThread::start(const std::string& path) {
    if (thread_.joinable()) {
        run_flag.store(0);
        wait(answer_request_while_stopping);
    }
    rom_path_ = path;
    run_flag.store(1);
    running_.store(true, std::memory_order_release);
    try {
        thread_ = std::thread(thread_proc, this);
    } catch (const std::system_error&) {
        // Left set, running_ would keep every later wait waiting for ever.
        running_.store(false, std::memory_order_release);
        run_flag.store(0);
        return false;
    }
    return true;
}

void EmulationThread::wait(const WindowRequestHandler& handler) {
    const WindowRequestHandler serve =
        handler ? handler : WindowRequestHandler(answer_request_while_stopping);
    // Serving while waiting is what keeps a thread that waits for a display
    // switch or a message box from blocking us both.
    while (running()) {
        window_serve(serve);
        window_wait_for_request(SERVE_SLICE_MS);
    }
    if (thread_.joinable()) thread_.join();
}

EmulationThread::~EmulationThread() {
    if (!thread_.joinable()) return;
    run_flag.store(0);
    wait(answer_request_while_stopping);
}

void EmulationThread::thread_proc(EmulationThread* self) {
    emulation_main(self->rom_path_.c_str());
    fill_primary_with_black();
    run_flag.store(0);
    self->running_.store(false, std::memory_order_release);
    window_nudge();
}

}  // namespace tarnwick
