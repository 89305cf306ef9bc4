/*
 * Runs small generated cartridges on an EmulationThread while the test's own thread plays the
 * window thread, and checks how runs start, fail, pause, switch the display, take changes and
 * stop. A test starts a run, serves the window channel until a frame end or the run's end shows,
 * and then joins with thread.wait. Results come back through globals such as after_reset,
 * frame_seen, cpu_ram and run_flag, so the fixture must install its observers before a run starts
 * and join the thread before it takes them away.
 */
#include "run/emulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "core/bus/bus.h"
#include "core/bus/ppu_registers.h"
#include "core/cartridge/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "platform/memory.h"
#include "platform/message_box.h"
#include "tests/support/ines_image.h"

namespace tarnwick {
namespace {

// LDA #value; STA $0300; then JMP to itself for ever.
std::vector<std::uint8_t> store_and_spin_image(std::uint8_t value) {
    std::vector<std::uint8_t> image = test::make_image({.reset_vector = 0x8000});
    // At $8000 the load takes two bytes and at $8002 the store takes three, so the jump sits at
    // $8005 and its operand 05 80, low byte first, names itself. Adding or removing an instruction
    // means changing that operand.
    const std::uint8_t program[] = {0xA9, value, 0x8D, 0x00, 0x03, 0x4C, 0x05, 0x80};
    std::copy(std::begin(program), std::end(program), image.begin() + sizeof(InesHeader));
    return image;
}

std::string store_and_spin_rom(std::uint8_t value) { return test::write_temp_file(store_and_spin_image(value)); }

// Signalled by the emulation thread at every frame end.
AutoResetEvent frame_seen;
// Frame ends that nobody waited for merge into one signal, so a successful wait means at least one
// frame end since the last wait, not exactly one.
void signal_frame() { frame_seen.signal(); }

// What the last run looked like right after its machine reset.
struct AfterReset {
    int count = 0;
    std::uint8_t ram_0300 = 0;
    Cpu6502 cpu;
};
// Filled during a run and read by the tests only after a frame end was seen or the run was over.
// The count adds up across runs until a test or SetUp clears it.
AfterReset after_reset;
void record_after_reset(Cpu6502& cpu) {
    ++after_reset.count;
    // The byte has to be copied here, because the program stores its own value at $0300 right
    // after the reset and a later look would find that one.
    after_reset.ram_0300 = cpu_ram[0x300];
    after_reset.cpu = cpu;
}

constexpr auto PATIENCE = std::chrono::seconds(5);

// The test's thread is the window thread, with a headless display, the
// scripted keyboard as input and message boxes captured.
class EmulationRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display_create(&screen), 1);
        ASSERT_EQ(display_setup(0), 1);
        pacing_enabled = false;
        input.create(&keyboard, nullptr);
        window_channel_attach({});
        // The event is open before signal_frame can be called; TearDown keeps the reverse order
        // and closes it only after the observer is gone.
        frame_seen.open();
        frame_end_observer = signal_frame;
        after_reset = {};
        after_reset_observer = record_after_reset;
    }
    void TearDown() override {
        // Also stops a run that a failed assertion left going. The join comes first, since the
        // observers, the event and the surfaces released below may be in use until the thread has
        // ended.
        run_flag = 0;
        thread.wait(answer_request_while_stopping);
        frame_end_observer = nullptr;
        after_reset_observer = nullptr;
        frame_seen.close();
        pause_flag = 0;
        // Ends the allocation failure a test may have set up, so that it does not reach the next
        // test.
        block_fail_after(-1);
        input.shutdown();
        window_channel_detach();
        release_surfaces();
        display_shutdown();
    }

    // The window thread's answers; each request's kind is recorded.
    int serve(const WindowRequest& request) {
        // Recorded before it is answered, so kinds that get no more than the default 0, such as
        // WM_CLOSE, can still be checked with served_kind.
        served.push_back(request.kind);
        switch (request.kind) {
            case WM_APP_TOGGLE_DISPLAY: answer_toggle_display(); return 0;
            case WINDOW_MESSAGE_BOX: return message_box(request.text, request.caption, request.flags);
            default: return 0;
        }
    }
    WindowRequestHandler handler() {
        return [this](const WindowRequest& request) { return serve(request); };
    }

    // Serves the channel until `done` holds; false when it never does.
    bool serve_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            window_serve(handler());
            // The short limit lets the loop notice changes that come without a request, such as a
            // frame end or the thread finishing.
            window_wait_for_request(10);
        }
        return true;
    }
    // Starts a run; a frame end left over from the last one does not count.
    void start(const std::string& path) {
        frame_seen.wait(0);
        thread.start(path);
    }
    bool next_frame() {
        return serve_until([] { return frame_seen.wait(0); });
    }
    // Sees only that the run is over; thread.wait is still needed to join it.
    bool run_ends() {
        return serve_until([this] { return !thread.running(); });
    }

    bool served_kind(WindowRequestKind kind) const {
        return std::find(served.begin(), served.end(), kind) != served.end();
    }

    HeadlessScreen screen;
    ScriptedKeyboard keyboard;
    test::MessageCapture boxes;
    EmulationThread thread;
    std::vector<WindowRequestKind> served;
};

bool primary_is_colour_0() {
    for (int y = 0; y < primary_surface->height(); ++y)
        for (int x = 0; x < primary_surface->width(); ++x)
            if (primary_surface->pixel(x, y) != 0) return false;
    return true;
}

// Meant to be called after thread.wait, when the run has finished giving back what it took.
void expect_run_resources_gone() {
    EXPECT_EQ(run_flag, 0u);
    EXPECT_EQ(frame_buffer, nullptr);
    EXPECT_FALSE(command_event.is_open());
    EXPECT_FALSE(reply_event.is_open());
}

TEST_F(EmulationRun, AnUnopenablePathEndsTheRunWithOneMessage) {
    // A colour other than 0 everywhere, so that the check at the end can pass only if the run
    // blanked the picture.
    primary_surface->fill(0x55);
    start("/nonexistent/folder/game.nes");
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    EXPECT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(after_reset.count, 0);
    expect_run_resources_gone();
    EXPECT_TRUE(primary_is_colour_0());
}

TEST_F(EmulationRun, AFrameBufferThatCannotBeHadEndsTheRunWithAMessage) {
    block_fail_after(0);
    start(store_and_spin_rom(1));
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].caption, "Error!");
    EXPECT_EQ(boxes.messages()[0].text, "Not enough memory to start the emulation.");
    EXPECT_EQ(after_reset.count, 0);
    expect_run_resources_gone();
}

// Ending without a word would leave the user wondering why nothing runs.
TEST_F(EmulationRun, ABackSurfaceThatCannotBeHadEndsTheRunWithAMessage) {
    // The locked case comes first because the other one leaves the back surface lost for the rest
    // of the test.
    for (const bool locked : {true, false}) {
        boxes.clear();
        after_reset = {};
        SurfaceLock held;
        if (locked)
            ASSERT_TRUE(back_surface->lock(held));
        else
            back_surface->set_lost(false);  // cannot be restored
        start(store_and_spin_rom(1));
        ASSERT_TRUE(run_ends());
        thread.wait(handler());
        // The lock is held until the run has ended, so the run meets it for its whole length.
        if (locked) back_surface->unlock();
        ASSERT_EQ(boxes.messages().size(), 1u) << locked;
        EXPECT_EQ(boxes.messages()[0].caption, "Error!");
        EXPECT_EQ(boxes.messages()[0].text, "The display could not be prepared for the emulation.");
        EXPECT_EQ(after_reset.count, 0);
        expect_run_resources_gone();
    }
}

// Lost while nothing ran, so no frame restored it: the run's start does.
TEST_F(EmulationRun, ALostBackSurfaceIsRestoredBeforeTheRun) {
    back_surface->set_lost();
    start(store_and_spin_rom(1));
    ASSERT_TRUE(next_frame());
    EXPECT_EQ(after_reset.count, 1);
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_FALSE(back_surface->is_lost());
}

// On an 8-bit screen the end-of-run fill must use an index that shows black,
// not index 0, which is NES colour $00, a grey.
TEST_F(EmulationRun, TheEndOfARunBlanksAnEightBitPicture) {
    release_surfaces();
    display_shutdown();
    PixelFormat palettized;
    ASSERT_TRUE(pixel_format_for_bits(8, palettized));
    // This screen lives only as long as the test body, which is why the display is moved back to
    // the fixture's screen before the end.
    HeadlessScreen eight_bits(palettized);
    ASSERT_EQ(display_create(&eight_bits), 1);
    ASSERT_EQ(display_setup(0), 1);
    primary_surface->fill(0x16);
    start("/nonexistent/folder/game.nes");
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    // Starts at non-zero values, so a read that wrote nothing would fail the check below, where
    // the OR is 0 only if all three parts are 0.
    std::uint8_t rgb[3] = {1, 1, 1};
    primary_surface->pixel_rgb(view_width / 2, view_height / 2, nullptr, rgb);
    EXPECT_EQ(rgb[0] | rgb[1] | rgb[2], 0) << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
    release_surfaces();
    display_shutdown();
    ASSERT_EQ(display_create(&screen), 1);
    ASSERT_EQ(display_setup(0), 1);
}

TEST_F(EmulationRun, TwoRunsInARowKeepCpuRamAndResetEverythingElse) {
    // Cleared so that the $42 found at the second reset can only have come from the first run.
    cpu_ram[0x300] = 0;
    start(store_and_spin_rom(0x42));
    ASSERT_TRUE(next_frame());
    run_flag = 0;
    thread.wait(handler());
    // Left behind by the first game, for the reset to clear.
    ppu_ctrl = 0x80;
    scanline = 100;
    start(store_and_spin_rom(0x99));
    ASSERT_TRUE(next_frame());
    EXPECT_EQ(after_reset.count, 2);
    // The second program stores $99, but the snapshot was taken before its first instruction; $99
    // shows up in the check after the run.
    EXPECT_EQ(after_reset.ram_0300, 0x42);
    EXPECT_EQ(after_reset.cpu.pc, 0x8000);
    EXPECT_EQ(after_reset.cpu.s, 0xFF);
    EXPECT_EQ(after_reset.cpu.p, 0x22);
    EXPECT_EQ(after_reset.cpu.period, 100);
    run_flag = 0;
    thread.wait(handler());
    EXPECT_EQ(cpu_ram[0x300], 0x99);
    EXPECT_EQ(ppu_ctrl, 0);
}

TEST_F(EmulationRun, StoppingWhilePausedEndsWithoutAFrameEnd) {
    start(store_and_spin_rom(1));
    ASSERT_TRUE(next_frame());
    pause_flag = 1;
    // The pause flag stays set while the run is told to stop, so a pause that waited only for its
    // own flag would fail here.
    run_flag = 0;
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    expect_run_resources_gone();
}

TEST_F(EmulationRun, QuitKeysEndTheRunAndCloseTheWindow) {
    keyboard.set_keys({DIK_ESCAPE});
    start(store_and_spin_rom(1));
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    // The close request may still be in the channel when the run is over, so it is served once
    // more before the check.
    window_serve(handler());
    EXPECT_TRUE(served_kind(WM_CLOSE));
    EXPECT_EQ(after_reset.count, 1);
    expect_run_resources_gone();
}

TEST_F(EmulationRun, TheQuitCommandEndsTheRunAndClosesTheWindow) {
    start(store_and_spin_rom(1));
    ASSERT_TRUE(next_frame());
    send_command(CMD_QUIT);
    ASSERT_TRUE(run_ends());
    thread.wait(handler());
    window_serve(handler());
    EXPECT_TRUE(served_kind(WM_CLOSE));
}

TEST_F(EmulationRun, TheFullScreenCommandSwitchesAtTheNextFrameEnd) {
    start(store_and_spin_rom(1));
    ASSERT_TRUE(next_frame());
    send_command(CMD_TOGGLE_DISPLAY);
    ASSERT_TRUE(serve_until([this] { return served_kind(WM_APP_TOGGLE_DISPLAY); }));
    // Can be checked at once: serve records the kind and answers the request in the same call, so
    // the switch is done before serve_until looks again.
    EXPECT_NE(full_screen, 0);
    ASSERT_TRUE(next_frame());
    EXPECT_TRUE(thread.running());
}

// What the window thread does with a pending switch request once the run is told to stop: carry it
// out, answer it without switching, or leave it alone.
enum class WindowSide { answers_with_switch, answers_without_switch, serves_nothing };

class StopDuringSwitch : public EmulationRun, public ::testing::WithParamInterface<WindowSide> {};

TEST_P(StopDuringSwitch, NeverBlocksBothThreads) {
    keyboard.set_keys({DIK_LMENU, DIK_RETURN});
    start(store_and_spin_rom(1));
    // Waits for the request without serving it, so that run_flag falls while the emulation thread
    // has its switch request pending.
    ASSERT_TRUE(window_wait_for_request(5000));
    run_flag = 0;
    switch (GetParam()) {
        case WindowSide::answers_with_switch: ASSERT_TRUE(run_ends()); break;
        case WindowSide::answers_without_switch:
            thread.wait(answer_request_while_stopping);
            EXPECT_EQ(full_screen, 0);
            break;
        case WindowSide::serves_nothing: {
            const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
            // A plain sleep, because serve_until would serve the channel and spoil the case.
            while (thread.running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_FALSE(thread.running());
            // The request was taken back: nothing switches after the run.
            window_serve(handler());
            EXPECT_FALSE(served_kind(WM_APP_TOGGLE_DISPLAY));
            break;
        }
    }
    thread.wait(handler());
    expect_run_resources_gone();
}

INSTANTIATE_TEST_SUITE_P(EmulationRun, StopDuringSwitch,
                         ::testing::Values(WindowSide::answers_with_switch, WindowSide::answers_without_switch,
                                           WindowSide::serves_nothing));

TEST_F(EmulationRun, StoppingDuringAMessageBoxNeverBlocksBothThreads) {
    start("/nonexistent/folder/game.nes");
    // The request for the box is pending but not served, so stopping must release the run without
    // any box being shown.
    ASSERT_TRUE(window_wait_for_request(5000));
    run_flag = 0;
    thread.wait(answer_request_while_stopping);
    EXPECT_TRUE(boxes.messages().empty());
    expect_run_resources_gone();
}

struct ResetCase {
    const char* name;
    bool paused;
};

class ResetBetweenInstructions : public EmulationRun, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetBetweenInstructions, RunsOnTheEmulationThread) {
    start(store_and_spin_rom(1));
    ASSERT_TRUE(next_frame());
    pause_flag = GetParam().paused ? 1 : 0;
    std::thread::id ran_on;
    Cpu6502 after{};
    const bool ran = apply_between_instructions(
        thread,
        [&](Cpu6502& cpu) {
            // A value the reset has to clear; without it the check for 0 below would prove less.
            cpu.a = 0x77;
            machine_reset(cpu);
            ran_on = std::this_thread::get_id();
            // Copied inside the change, because the run goes on afterwards and its LDA #1 would
            // soon overwrite A.
            after = cpu;
        },
        handler());
    EXPECT_TRUE(ran);
    EXPECT_EQ(hold_request, 0u);
    EXPECT_NE(ran_on, std::this_thread::get_id());
    EXPECT_EQ(after.pc, 0x8000);
    EXPECT_EQ(after.a, 0);
    EXPECT_EQ(after.s, 0xFF);
    EXPECT_TRUE(thread.running());
}

std::string reset_case_name(const ::testing::TestParamInfo<ResetCase>& test) { return test.param.name; }

INSTANTIATE_TEST_SUITE_P(EmulationRun, ResetBetweenInstructions,
                         ::testing::Values(ResetCase{"Running", false}, ResetCase{"Paused", true}), reset_case_name);

TEST_F(EmulationRun, WithoutARunAChangeRunsOnTheCallersThread) {
    std::thread::id ran_on;
    EXPECT_TRUE(apply_between_instructions(thread, [&](Cpu6502& cpu) {
        ran_on = std::this_thread::get_id();
        EXPECT_EQ(&cpu, &main_cpu);
    }, handler()));
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(EmulationRun, AChangeIsDroppedWhenTheRunEndsBeforeAnInstruction) {
    start("/nonexistent/folder/game.nes");
    // The run is now held up by its message box and will never reach an instruction. Answering the
    // box lets it end, and the call must then return false instead of waiting for ever.
    ASSERT_TRUE(window_wait_for_request(5000));
    bool ran = false;
    EXPECT_FALSE(apply_between_instructions(thread, [&ran](Cpu6502&) { ran = true; },
                                            answer_request_while_stopping));
    EXPECT_FALSE(ran);
    EXPECT_EQ(hold_request, 0u);
}

}  // namespace
}  // namespace tarnwick
