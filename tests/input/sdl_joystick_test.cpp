/*
 * Plugs, moves and unplugs virtual SDL joysticks and checks what SdlJoystick, alone or behind
 * CInput, reports about them. The fixture attaches a device before open_first looks for one; the
 * test then writes axis and button state through its own handle, and poll_and_read or
 * merge_joystick brings that state back. SDL counts the starts of its joystick subsystem, so the
 * fixture's start and those of the joysticks must each be given back. The mapping tests also share
 * the global joystick_map, which create fills with defaults, so rows are changed only after
 * create.
 */
#include "host/input/sdl/sdl_joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/input/scripted_keyboard.h"

namespace tarnwick {
namespace {

// SDL's virtual joysticks stand in for a real one: open_first finds them
// through the same device list, and SDL_JoystickUpdate delivers their state.
class SdlJoystickTest : public ::testing::Test {
   protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        // Set ahead of the skip below, because TearDown also runs after a skipped SetUp and must
        // give this start back.
        started_ = true;
        // open_first could find a real joystick instead of the virtual one, and the expected
        // values would not hold.
        if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "a real joystick is attached";
    }
    // CInput was given a raw pointer to the joystick, so it shuts down before the joystick is
    // destroyed. Detaching needs a running subsystem, so SDL stops last.
    void TearDown() override {
        devices.shutdown();
        joystick.reset();
        unplug();
        if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // Attaches a virtual joystick and keeps a handle through which the test moves it.
    void plug(int axes, int buttons) {
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, 0);
        // A failed ASSERT leaves only this function, so open still goes on to its own null check.
        ASSERT_GE(index_, 0) << SDL_GetError();
        handle_ = SDL_JoystickOpen(index_);
        ASSERT_NE(handle_, nullptr) << SDL_GetError();
    }
    // Closes before detaching and resets both members, so TearDown may call it again after a test
    // already did. Index 0 is a valid device, hence -1 for none.
    void unplug() {
        if (handle_ != nullptr) SDL_JoystickClose(handle_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        handle_ = nullptr;
        index_ = -1;
    }
    void open(int axes, int buttons) {
        plug(axes, buttons);
        joystick = SdlJoystick::open_first();
        ASSERT_NE(joystick, nullptr);
    }
    // Gives back the fixture's start early, so that SDL_WasInit then shows only starts still held
    // by SdlJoystick. Clearing started_ keeps TearDown from giving it back twice.
    void stop_sdl() {
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        started_ = false;
    }
    // The results are ignored, so a joystick without a second axis can be moved through here too.
    void set_axes(Sint16 x, Sint16 y) {
        SDL_JoystickSetVirtualAxis(handle_, 0, x);
        SDL_JoystickSetVirtualAxis(handle_, 1, y);
    }
    void set_button(int button, bool down) {
        SDL_JoystickSetVirtualButton(handle_, button, down ? SDL_PRESSED : SDL_RELEASED);
    }
    JoystickState read(DeviceRead expected = DeviceRead::ok) {
        JoystickState state;
        EXPECT_EQ(joystick->poll_and_read(state), expected);
        return state;
    }

    std::unique_ptr<SdlJoystick> joystick;
    CInput devices;
    ScriptedKeyboard keyboard;

   private:
    bool started_ = false;
    int index_ = -1;
    SDL_Joystick* handle_ = nullptr;
};

TEST_F(SdlJoystickTest, WithoutAJoystickNothingIsOpenedAndSdlStopsAgain) {
    EXPECT_EQ(SdlJoystick::open_first(), nullptr);
    stop_sdl();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
}

TEST_F(SdlJoystickTest, TheSubsystemStopsWithTheLastJoystick) {
    open(2, 4);
    // Both objects open the same virtual device. Three starts are held here, two after stop_sdl,
    // one after joystick.reset and none after second.reset.
    std::unique_ptr<SdlJoystick> second = SdlJoystick::open_first();
    ASSERT_NE(second, nullptr);
    unplug();
    stop_sdl();
    joystick.reset();
    EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
    second.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
}

TEST_F(SdlJoystickTest, ButtonCountIsWhatSdlReports) {
    // 40 exceeds the 32 buttons that can be read, so the count must not be capped; 0 shows that a
    // device without buttons is still opened.
    for (int buttons : {0, 2, 6, 32, 40}) {
        SCOPED_TRACE(buttons);
        open(2, buttons);
        EXPECT_EQ(joystick->button_count(), buttons);
        joystick.reset();
        unplug();
    }
}

struct AxisCase {
    Sint16 raw;
    std::int32_t scaled;
};

// Test names may hold only letters, digits and underscores, so -16384 becomes Minus16384.
std::string axis_case_name(const ::testing::TestParamInfo<AxisCase>& test) {
    const int raw = test.param.raw;
    return raw < 0 ? "Minus" + std::to_string(-raw) : std::to_string(raw);
}

class SdlJoystickAxes : public SdlJoystickTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(SdlJoystickAxes, AreScaledSymmetricallyToAThousand) {
    open(2, 4);
    set_axes(GetParam().raw, GetParam().raw);
    const JoystickState state = read();
    EXPECT_EQ(state.x, GetParam().scaled);
    EXPECT_EQ(state.y, GetParam().scaled);
}

// Both ends reach 1000, so -32768 is held at -1000. 16383 * 1000 / 32767 is 499.98, which must
// round to 500; truncation would give 499.
INSTANTIATE_TEST_SUITE_P(SdlJoystick, SdlJoystickAxes,
                         ::testing::Values(AxisCase{-32768, -1000}, AxisCase{-32767, -1000},
                                           AxisCase{-26214, -800}, AxisCase{-16384, -500},
                                           AxisCase{-1, 0}, AxisCase{0, 0}, AxisCase{1, 0},
                                           AxisCase{16383, 500}, AxisCase{26214, 800},
                                           AxisCase{32767, 1000}),
                         axis_case_name);

TEST_F(SdlJoystickTest, AMissingYAxisReadsCentred) {
    open(1, 4);
    set_axes(SDL_JOYSTICK_AXIS_MAX, 0);
    const JoystickState state = read();
    EXPECT_EQ(state.x, 1000);
    EXPECT_EQ(state.y, 0);
}

TEST_F(SdlJoystickTest, ButtonsUpTo32AreReadWithBit7ForDown) {
    open(2, 40);
    // 32 and 39 must be dropped: wrapped into 32 entries, 39 would show up as button 7.
    const std::vector<int> held = {0, 5, 31, 32, 39};
    for (int button : held) set_button(button, true);
    const JoystickState state = read();
    for (int button = 0; button < 32; ++button) {
        const bool down = button == 0 || button == 5 || button == 31;
        EXPECT_EQ(state.buttons[button], down ? 0x80 : 0) << "button " << button;
    }
    set_button(5, false);
    EXPECT_EQ(read().buttons[5], 0);
}

TEST_F(SdlJoystickTest, AnUnpluggedJoystickAddsNothingUntilItComesBack) {
    open(2, 6);
    unplug();
    read(DeviceRead::failed);
    EXPECT_FALSE(joystick->acquire(true));
    plug(2, 6);
    // Reattaching is not enough: a read reports input_lost until acquire has opened the device
    // again.
    read(DeviceRead::input_lost);
    ASSERT_TRUE(joystick->acquire(true));
    set_button(2, true);
    EXPECT_EQ(read().buttons[2], 0x80);
}

// The emulation thread reads while the window thread may reopen the device.
TEST_F(SdlJoystickTest, ReadsOnAnotherThreadSurviveUnplugAndReopen) {
    open(2, 6);
    std::atomic<bool> done{false};
    // The outcome of each read is ignored, since it may fall anywhere within an unplug and reopen
    // cycle.
    std::thread reader([this, &done] {
        JoystickState state;
        while (!done.load()) joystick->poll_and_read(state);
    });
    for (int cycle = 0; cycle < 100; ++cycle) {
        unplug();
        plug(2, 6);
        joystick->acquire(true);
    }
    // The reader leaves its loop only on this flag, so join would wait forever without it. The
    // last cycle ended with plug and acquire, so the read below must succeed.
    done.store(true);
    reader.join();
    set_button(1, true);
    EXPECT_EQ(read().buttons[1], 0x80);
}

TEST_F(SdlJoystickTest, CInputReacquiresAJoystickThatCameBack) {
    open(2, 6);
    ASSERT_EQ(devices.create(&keyboard, joystick.get()), 0);
    devices.acquire(true);
    unplug();
    EXPECT_EQ(devices.merge_joystick(0), 0u);
    plug(2, 6);
    // No acquire call follows, so the one merge_joystick call must both reacquire the device and
    // deliver its button.
    set_button(0, true);
    EXPECT_EQ(devices.merge_joystick(0), BUTTON_A);
}

struct DefaultsCase {
    int buttons;
    std::int32_t button_count;
    std::int32_t start;
};

class SdlJoystickDefaults : public SdlJoystickTest,
                            public ::testing::WithParamInterface<DefaultsCase> {};

TEST_P(SdlJoystickDefaults, CInputTakesTheButtonCountAndWritesTheDefaults) {
    open(2, GetParam().buttons);
    ASSERT_EQ(devices.create(&keyboard, joystick.get()), 0);
    EXPECT_TRUE(devices.joystick_present);
    EXPECT_EQ(devices.button_count, GetParam().button_count);
    const std::vector<std::int32_t> expected = {5, 6, 7, 8, 5, 6, 8, GetParam().start};
    EXPECT_EQ(std::vector<std::int32_t>(std::begin(joystick_map), std::end(joystick_map)),
              expected);
}

// Two buttons give a count of 3 and no start button; six give 6 and the start value 7, which is
// button 2. The other seven rows are the same.
INSTANTIATE_TEST_SUITE_P(SdlJoystick, SdlJoystickDefaults,
                         ::testing::Values(DefaultsCase{2, 3, JOYSTICK_NONE},
                                           DefaultsCase{6, 6, 7}));

struct MergeCase {
    const char* name;
    std::vector<std::int32_t> map;
    Sint16 x, y;
    std::vector<int> held;
    std::uint32_t expected;
};

std::string merge_case_name(const ::testing::TestParamInfo<MergeCase>& test) {
    return test.param.name;
}

class SdlJoystickMerge : public SdlJoystickTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(SdlJoystickMerge, GivesTheControllerBits) {
    open(2, 32);
    ASSERT_EQ(devices.create(&keyboard, joystick.get()), 0);
    for (std::size_t row = 0; row < GetParam().map.size(); ++row)
        joystick_map[row] = GetParam().map[row];
    set_axes(GetParam().x, GetParam().y);
    for (int button : GetParam().held) set_button(button, true);
    // 0x10000 is a bit the caller already holds; merging must add to it, not replace it.
    EXPECT_EQ(devices.merge_joystick(0x10000), 0x10000 | GetParam().expected);
}

// In the last four rows, for A, B, select and start, button n is stored as n + 5, so 8 means
// button 3. In the first four rows 5 to 8 are stick directions, such as 6 for down.
const std::vector<std::int32_t> defaults = {5, 6, 7, 8, 5, 6, 8, 7};

// 16383 and -16384 scale to 500 and -500, so a direction begins only beyond half way.
INSTANTIATE_TEST_SUITE_P(
    SdlJoystick, SdlJoystickMerge,
    ::testing::Values(
        MergeCase{"Centred", defaults, 0, 0, {}, 0},
        MergeCase{"FullLeftAndUp", defaults, -32768, -32768, {}, BUTTON_LEFT | BUTTON_UP},
        MergeCase{"FullRightAndDown", defaults, 32767, 32767, {}, BUTTON_RIGHT | BUTTON_DOWN},
        MergeCase{"HalfWayIsNotADirection", defaults, 16383, -16384, {}, 0},
        MergeCase{
            "DownArrowInTheUpRowPressesUp", {6, 4, 7, 8, 5, 6, 8, 7}, 0, 32767, {}, BUTTON_UP},
        MergeCase{"DefaultButtons",
                  defaults,
                  0,
                  0,
                  {0, 1, 3, 2},
                  BUTTON_A | BUTTON_B | BUTTON_SELECT | BUTTON_START},
        MergeCase{
            "OneButtonInTheAAndBRows", {5, 6, 7, 8, 9, 9, 8, 7}, 0, 0, {4}, BUTTON_A | BUTTON_B},
        MergeCase{"Button31", {4, 4, 4, 4, 4, 4, 4, 36}, 0, 0, {31}, BUTTON_START}),
    merge_case_name);

}  // namespace
}  // namespace tarnwick
