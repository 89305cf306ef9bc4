/*
 * Polls the end of a frame with scripted keys, a joystick and commands, and checks the word
 * poll_frame_end returns together with the requests that reach the window. The events,
 * command_word, run_flag, the window channel and frame_end_observer are shared globals, so the
 * fixture sets them up and clears them around each test. The tests that call poll() have the reply
 * to a display switch signalled in advance, so one thread is enough. The last two run
 * poll_frame_end on a second thread, because there the wait for that reply is what is tested.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "run/emulation.h"

namespace tarnwick {
namespace {

// The keyboard the observer presses X on, to show it runs before the keys are read.
ScriptedKeyboard* observed_keyboard = nullptr;
int observer_calls = 0;

void press_x_at_frame_end() {
    ++observer_calls;
    observed_keyboard->set_key(DIK_X, true);
}

// One emulation run's worth of poll state: the events open, run_flag set,
// the scripted keyboard as the input, the window channel empty.
class Poll : public ::testing::Test {
protected:
    void SetUp() override {
        // Polling remembers a held Alt+Enter from one frame to the next, and that must not carry
        // over into the next test.
        poll_reset();
        input.create(&keyboard, nullptr);
        command_event.open();
        reply_event.open();
        command_word = 0;
        run_flag = 1;
        window_serve(nullptr);
    }
    void TearDown() override {
        input.shutdown();
        command_event.close();
        reply_event.close();
        run_flag = 0;
        frame_end_observer = nullptr;
        window_serve(nullptr);
    }

    // Polls once with the reply to a display switch already given, so a
    // request returns at once; reports what was posted to the window.
    std::uint32_t poll(std::vector<WindowRequestKind>& posted) {
        // Must come before the poll: a switch waits for its reply, and on this single thread
        // nobody could give one later.
        reply_event.signal();
        const std::uint32_t result = poll_frame_end();
        // A switch uses up the reply signalled above, so finding nothing here means one was
        // requested. A signal still there is taken now and does not reach the next poll.
        switch_requested = !reply_event.wait(0);
        window_serve([&posted](const WindowRequest& request) {
            posted.push_back(request.kind);
            return 0;
        });
        return result;
    }

    ScriptedKeyboard keyboard;
    // Outlives the test body, since TearDown still releases it.
    std::unique_ptr<ScriptedJoystick> stick;
    bool switch_requested = false;
};

struct KeysCase {
    const char* name;
    std::vector<int> keys;
    std::uint32_t result;
    bool toggle;  // a display switch was requested
    bool close;   // WM_CLOSE was posted
};

// Poll is already a testing::Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second Test base.
class PollKeys : public Poll, public ::testing::WithParamInterface<KeysCase> {};

TEST_P(PollKeys, KeysGiveTheControllerByteQuitAndSwitch) {
    for (int key : GetParam().keys) keyboard.set_key(key, true);
    std::vector<WindowRequestKind> posted;
    EXPECT_EQ(poll(posted), GetParam().result);
    EXPECT_EQ(switch_requested, GetParam().toggle);
    // The order counts in this comparison: for Alt, Enter and F10 together the switch must be
    // posted before the close.
    std::vector<WindowRequestKind> expected;
    if (GetParam().toggle) expected.push_back(WM_APP_TOGGLE_DISPLAY);
    if (GetParam().close) expected.push_back(WM_CLOSE);
    EXPECT_EQ(posted, expected);
}

std::string keys_case_name(const ::testing::TestParamInfo<KeysCase>& test) { return test.param.name; }

// Enter alone gives BUTTON_START, but with either Alt it gives 0 and a switch, while other keys
// still count: right Alt, Enter and X give BUTTON_A. F4 quits only together with Alt. All eight
// buttons give 0xFF, so opposite directions are not filtered out.
INSTANTIATE_TEST_SUITE_P(Poll, PollKeys,
    ::testing::Values(
        KeysCase{"Nothing", {}, 0, false, false},
        KeysCase{"X_IsA", {DIK_X}, BUTTON_A, false, false},
        KeysCase{"Z_IsB", {DIK_Z}, BUTTON_B, false, false},
        KeysCase{"Tab_IsSelect", {DIK_TAB}, BUTTON_SELECT, false, false},
        KeysCase{"EnterAloneIsStart", {DIK_RETURN}, BUTTON_START, false, false},
        KeysCase{"Arrows", {DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT}, 0xF0, false, false},
        KeysCase{"EveryButton", {DIK_X, DIK_Z, DIK_TAB, DIK_RETURN, DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT},
                 0xFF, false, false},
        KeysCase{"LeftAltAloneDoesNothing", {DIK_LMENU}, 0, false, false},
        KeysCase{"RightAltAloneDoesNothing", {DIK_RMENU}, 0, false, false},
        KeysCase{"LeftAltEnterSwitchesWithoutStart", {DIK_LMENU, DIK_RETURN}, 0, true, false},
        KeysCase{"RightAltEnterSwitchesWithoutStart", {DIK_RMENU, DIK_RETURN, DIK_X}, BUTTON_A, true, false},
        KeysCase{"EscapeQuits", {DIK_ESCAPE}, POLL_QUIT, false, true},
        KeysCase{"F10Quits", {DIK_F10}, POLL_QUIT, false, true},
        KeysCase{"LeftAltF4Quits", {DIK_LMENU, DIK_F4}, POLL_QUIT, false, true},
        KeysCase{"RightAltF4Quits", {DIK_RMENU, DIK_F4}, POLL_QUIT, false, true},
        KeysCase{"F4AloneDoesNothing", {DIK_F4}, 0, false, false},
        KeysCase{"ButtonsAreReadInAQuittingFrame", {DIK_ESCAPE, DIK_X, DIK_RIGHT},
                 POLL_QUIT | BUTTON_A | BUTTON_RIGHT, false, true},
        KeysCase{"SwitchAndQuitInOneFrame", {DIK_LMENU, DIK_RETURN, DIK_F10}, POLL_QUIT, true, true}),
    keys_case_name);

// One switch per press: a held combination must not switch at every frame end.
TEST_F(Poll, AltEnterSwitchesOncePerPressAndHidesStartWhileHeld) {
    const std::vector<WindowRequestKind> toggle{WM_APP_TOGGLE_DISPLAY}, none;
    struct Frame {
        std::vector<int> keys;
        std::uint32_t result;
        std::vector<WindowRequestKind> posted;
    };
    // Swapping one Alt for the other in frame 2 keeps the combination held, so there is no new
    // switch. Without Alt, in frame 3, Enter is Start again. Frame 4 adds Alt to an Enter already
    // down and switches, so the order of the presses does not matter. Releasing only Enter, in
    // frame 5, also allows the next switch in frame 6.
    const Frame frames[] = {
        {{DIK_LMENU, DIK_RETURN}, 0, toggle},
        {{DIK_LMENU, DIK_RETURN}, 0, none},
        {{DIK_RMENU, DIK_RETURN}, 0, none},
        {{DIK_RETURN}, BUTTON_START, none},
        {{DIK_RETURN, DIK_RMENU}, 0, toggle},
        {{DIK_RMENU}, 0, none},
        {{DIK_RMENU, DIK_RETURN}, 0, toggle},
        {{}, 0, none},
        {{DIK_LMENU, DIK_RETURN}, 0, toggle},
    };
    int number = 0;
    for (const Frame& frame : frames) {
        keyboard.set_keys({});
        for (int key : frame.keys) keyboard.set_key(key, true);
        std::vector<WindowRequestKind> posted;
        EXPECT_EQ(poll(posted), frame.result) << "frame " << number;
        EXPECT_EQ(posted, frame.posted) << "frame " << number;
        ++number;
    }
}

struct CommandCase {
    const char* name;
    std::vector<std::uint32_t> sent;  // by send_command, in order
    std::uint32_t result;
    bool toggle;
    bool close;
};

class PollCommands : public Poll, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PollCommands, TheLastCommandSentBeforeTheFrameEndActs) {
    // All sends come before the single poll, and a later word replaces an earlier one: toggle then
    // quit gives POLL_QUIT and WM_CLOSE but no switch.
    for (std::uint32_t command : GetParam().sent) send_command(command);
    std::vector<WindowRequestKind> posted;
    EXPECT_EQ(poll(posted), GetParam().result);
    EXPECT_EQ(switch_requested, GetParam().toggle);
    std::vector<WindowRequestKind> expected;
    if (GetParam().toggle) expected.push_back(WM_APP_TOGGLE_DISPLAY);
    if (GetParam().close) expected.push_back(WM_CLOSE);
    EXPECT_EQ(posted, expected);
    // The signal was consumed: the word left behind does nothing next frame.
    posted.clear();
    EXPECT_EQ(poll(posted), 0u);
    EXPECT_TRUE(posted.empty());
}

std::string command_case_name(const ::testing::TestParamInfo<CommandCase>& test) { return test.param.name; }

INSTANTIATE_TEST_SUITE_P(Poll, PollCommands,
    ::testing::Values(CommandCase{"None", {}, 0, false, false},
                      CommandCase{"ToggleDisplay", {CMD_TOGGLE_DISPLAY}, 0, true, false},
                      CommandCase{"Quit", {CMD_QUIT}, POLL_QUIT, false, true},
                      CommandCase{"ToggleThenQuitOnlyQuits", {CMD_TOGGLE_DISPLAY, CMD_QUIT}, POLL_QUIT, false, true}),
    command_case_name);

TEST_F(Poll, AStaleCommandWordWithoutASignalHasNoEffect) {
    command_word = CMD_QUIT | CMD_TOGGLE_DISPLAY;
    std::vector<WindowRequestKind> posted;
    EXPECT_EQ(poll(posted), 0u);
    EXPECT_TRUE(posted.empty());
}

// The closed event stands for no run. The word must stay 0 and the event, once opened again, must
// not be signalled, or the quit would reach the next run.
TEST_F(Poll, SendCommandDoesNothingWithoutARun) {
    command_event.close();
    send_command(CMD_QUIT);
    EXPECT_EQ(command_word, 0u);
    command_event.open();
    EXPECT_FALSE(command_event.wait(0));
}

TEST_F(Poll, TheObserverRunsBeforeTheKeysAreRead) {
    observed_keyboard = &keyboard;
    observer_calls = 0;
    frame_end_observer = press_x_at_frame_end;
    std::vector<WindowRequestKind> posted;
    EXPECT_EQ(poll(posted), BUTTON_A);
    EXPECT_EQ(observer_calls, 1);
}

TEST_F(Poll, TheJoystickIsMergedWithTheQuitBitKept) {
    stick = std::make_unique<ScriptedJoystick>(4);
    input.create(&keyboard, stick.get());
    stick->set_button(0, true);
    keyboard.set_keys({DIK_ESCAPE, DIK_Z});
    std::vector<WindowRequestKind> posted;
    // Z gives B and Escape the quit bit, so A can only come from the joystick's button 0.
    EXPECT_EQ(poll(posted), POLL_QUIT | BUTTON_A | BUTTON_B);
}

TEST_F(Poll, ASwitchNobodyAnswersIsTakenBackOnceTheRunStops) {
    keyboard.set_keys({DIK_LMENU, DIK_RETURN});
    run_flag = 0;
    // Calls poll_frame_end directly, since poll() would have supplied the reply. With run_flag at
    // 0 the wait must end without one.
    std::future<std::uint32_t> result = std::async(std::launch::async, [] { return poll_frame_end(); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0u);
    // Zero shows that the channel is empty: the unanswered request was withdrawn and not left for
    // the window to carry out later.
    EXPECT_EQ(window_serve(nullptr), 0);
}

TEST_F(Poll, ASwitchServedFromTheWindowThreadEndsTheWait) {
    keyboard.set_keys({DIK_RMENU, DIK_RETURN});
    std::future<std::uint32_t> result = std::async(std::launch::async, [] { return poll_frame_end(); });
    // Serving before the request has been posted would find nothing and leave the other thread
    // waiting.
    ASSERT_TRUE(window_wait_for_request(5000));
    std::vector<WindowRequestKind> served;
    window_serve([&served](const WindowRequest& request) {
        served.push_back(request.kind);
        // run_flag is still 1 here, so it is this answer that ends the wait.
        return answer_request_while_stopping(request);
    });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), 0u);
    EXPECT_EQ(served, std::vector<WindowRequestKind>{WM_APP_TOGGLE_DISPLAY});
}

}  // namespace
}  // namespace tarnwick
