/*
 * Drives CInput with a scripted keyboard and joystick and checks what key_down and merge_joystick
 * answer. create takes the devices and, given a keyboard, fills joystick_map; key_down reads the
 * keyboard into key_state, and merge_joystick adds the button bits whose map rows hold on the
 * stick. Both arrays are globals that outlive a test, so a test with its own map must write it
 * after create. The parameterised suites cover lost input, the default map and the stick's
 * thresholds, and their fixtures all build on Input.
 */
#include "host/input/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/input/scripted_keyboard.h"

namespace tarnwick {
namespace {

using Map = std::vector<std::int32_t>;

// A vector copy, so that a comparison covers all rows at once and prints them on failure.
Map current_map() { return Map(std::begin(joystick_map), std::end(joystick_map)); }

// Works for any case type with a name member. The names must be unique within one instantiation.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

// Call it after create, which would overwrite the rows, and pass no more rows than joystick_map
// has.
void set_map(const Map& rows) {
    for (std::size_t row = 0; row < rows.size(); ++row) joystick_map[row] = rows[row];
}

class Input : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so devices would outlive the keyboard and the stick.
    // Shutting down here releases both while they still exist.
    void TearDown() override { devices.shutdown(); }
    // A joystick that outlives the test body, since TearDown still releases it.
    ScriptedJoystick& joystick(int buttons) {
        // A second call destroys the stick that devices may still point to, so call it once per
        // test.
        stick_ = std::make_unique<ScriptedJoystick>(buttons);
        return *stick_;
    }
    CInput devices;
    ScriptedKeyboard keyboard;

private:
    std::unique_ptr<ScriptedJoystick> stick_;
};

TEST_F(Input, WithoutAKeyboardCreateFailsAndEveryKeyIsUp) {
    EXPECT_EQ(devices.create(nullptr, nullptr), INPUT_NO_KEYBOARD);
    // The array says the key is down, so a false answer shows that leftovers are not used when
    // there is no keyboard.
    key_state[DIK_X] = 0x80;
    EXPECT_FALSE(devices.key_down(DIK_X));
    EXPECT_FALSE(devices.joystick_present);
}

// A create that finds no keyboard must not leave the devices of the one before in use.
TEST_F(Input, ACreateWithoutDevicesForgetsTheOldOnes) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    keyboard.set_key(DIK_X, true);
    stick.set_button(0, true);
    ASSERT_TRUE(devices.key_down(DIK_X));
    ASSERT_EQ(devices.merge_joystick(0), BUTTON_A);
    EXPECT_EQ(devices.create(nullptr, nullptr), INPUT_NO_KEYBOARD);
    EXPECT_FALSE(devices.key_down(DIK_X));
    // Code 5 on the A row means button 0, which is still held, so a stick kept from the first
    // create would add BUTTON_A here.
    for (int row = ROW_UP; row <= ROW_START; ++row) joystick_map[row] = 5;
    EXPECT_EQ(devices.merge_joystick(0x100), 0x100u) << "no joystick is read";
    const int acquired = keyboard.acquire_count();
    devices.acquire(true);
    EXPECT_EQ(keyboard.acquire_count(), acquired);
    EXPECT_EQ(stick.acquire_count(), 0);
}

TEST_F(Input, AcquireReachesBothDevices) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    devices.acquire(true);
    EXPECT_TRUE(keyboard.acquired());
    // The count of 1 comes from acquire alone, as create acquires nothing.
    EXPECT_EQ(stick.acquire_count(), 1);
    devices.shutdown();
    EXPECT_FALSE(keyboard.acquired());
}

TEST_F(Input, EveryKeyDownTakesAFreshSnapshot) {
    ASSERT_EQ(devices.create(&keyboard, nullptr), 0);
    keyboard.set_key(DIK_RMENU, true);
    EXPECT_TRUE(devices.key_down(DIK_RMENU));
    EXPECT_EQ(key_state[DIK_RMENU], 0x80);
    keyboard.set_key(DIK_RMENU, false);
    EXPECT_FALSE(devices.key_down(DIK_RMENU));
    // The first indexes outside the 256 keys on either side must answer false and not be looked up
    // in key_state.
    EXPECT_FALSE(devices.key_down(-1));
    EXPECT_FALSE(devices.key_down(256));
}

TEST_F(Input, AfterShutdownEveryKeyIsUp) {
    ASSERT_EQ(devices.create(&keyboard, nullptr), 0);
    keyboard.set_key(DIK_X, true);
    ASSERT_TRUE(devices.key_down(DIK_X));
    // The key is still held on the device and was down in the last snapshot, so only the shutdown
    // can make it read as up.
    devices.shutdown();
    EXPECT_FALSE(devices.key_down(DIK_X));
}

struct ReadCase {
    const char* name;
    // Results the device gives for its next reads, in this order.
    std::vector<DeviceRead> reads;
    bool fresh;        // answered from a new snapshot, not the last one
    int reacquired;    // times both devices were acquired again
};

class KeyboardReads : public Input, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(KeyboardReads, LostInputIsRetriedAFewTimesThenTheLastSnapshotAnswers) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    keyboard.set_key(DIK_X, true);
    // Leaves a snapshot with the key down. The key is then released, so a fresh read answers false
    // and the old snapshot true, which is how the test tells them apart.
    ASSERT_TRUE(devices.key_down(DIK_X));
    keyboard.set_key(DIK_X, false);
    keyboard.script_reads(GetParam().reads);
    EXPECT_EQ(devices.key_down(DIK_X), !GetParam().fresh);
    EXPECT_EQ(keyboard.acquire_count(), GetParam().reacquired);
    EXPECT_EQ(stick.acquire_count(), GetParam().reacquired);
}

using R = DeviceRead;
// Three retries are the limit. LostThrice succeeds on its fourth read; Unplugged loses that one
// too and gives up, although a good read would follow. A failure other than input_lost is not
// retried at all.
INSTANTIATE_TEST_SUITE_P(Input, KeyboardReads,
    ::testing::Values(
        ReadCase{"Ok", {R::ok}, true, 0},
        ReadCase{"LostOnce", {R::input_lost, R::ok}, true, 1},
        ReadCase{"LostThrice", {R::input_lost, R::input_lost, R::input_lost, R::ok}, true, 3},
        ReadCase{"Unplugged", {R::input_lost, R::input_lost, R::input_lost, R::input_lost, R::ok}, false, 3},
        ReadCase{"OtherFailure", {R::failed}, false, 0}),
    case_name<ReadCase>);

struct DefaultsCase {
    int buttons;
    int button_count;
    Map map;
};

class JoystickDefaults : public Input, public ::testing::WithParamInterface<DefaultsCase> {};

// A stick with two buttons still reports a button_count of 3. The last map row is Start: code 7,
// which is button 2, with four buttons or more, and otherwise 4, which assigns nothing.
TEST_P(JoystickDefaults, StartGetsButton2OnlyWithFourButtonsOrMore) {
    ScriptedJoystick& stick = joystick(GetParam().buttons);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    EXPECT_TRUE(devices.joystick_present);
    EXPECT_EQ(devices.button_count, GetParam().button_count);
    EXPECT_EQ(current_map(), GetParam().map);
}

INSTANTIATE_TEST_SUITE_P(Input, JoystickDefaults,
    ::testing::Values(DefaultsCase{2, 3, {5, 6, 7, 8, 5, 6, 8, 4}},
                      DefaultsCase{3, 3, {5, 6, 7, 8, 5, 6, 8, 4}},
                      DefaultsCase{4, 4, {5, 6, 7, 8, 5, 6, 8, 7}},
                      DefaultsCase{6, 6, {5, 6, 7, 8, 5, 6, 8, 7}}));

TEST_F(Input, WithoutAJoystickTheStatePassesThroughAndNoRowIsAssigned) {
    ScriptedJoystick& stick = joystick(6);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    // The first create has filled the map for six buttons, so this one has to clear it and not
    // just leave it alone.
    ASSERT_EQ(devices.create(&keyboard, nullptr), 0);
    EXPECT_FALSE(devices.joystick_present);
    EXPECT_EQ(current_map(), Map(8, JOYSTICK_NONE));
    EXPECT_EQ(devices.merge_joystick(0x10081), 0x10081u);
}

struct StickCase {
    const char* name;
    Map map;
    std::int32_t x, y;
    std::vector<int> held;  // joystick buttons down
    std::uint32_t expected;
};

class MergeJoystick : public Input, public ::testing::WithParamInterface<StickCase> {};

TEST_P(MergeJoystick, AddsTheRowsWhoseAssignmentHolds) {
    // 32 buttons, so that the highest one, button 31, can be held.
    ScriptedJoystick& stick = joystick(32);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    set_map(GetParam().map);
    stick.set_axes(GetParam().x, GetParam().y);
    for (int button : GetParam().held) stick.set_button(button, true);
    // The bit passed in must come back along with whatever the stick adds.
    EXPECT_EQ(devices.merge_joystick(0x10000), 0x10000 | GetParam().expected);
}

// The rows are Up, Down, Left, Right, A, B, Select and Start. In the first four, 5 to 8 name the
// stick's up, down, left and right; in the others a code is the button number plus 5, so 8 on the
// Select row is button 3.
const Map defaults = {5, 6, 7, 8, 5, 6, 8, 7};
const Map none = Map(8, JOYSTICK_NONE);

// The threshold is inclusive: 800 sets a direction and 799 does not. Direction rows take codes 5
// to 8 and button rows 5 to 36, so 9 on a direction row and 37 on a button row set nothing, while
// 36 is button 31.
INSTANTIATE_TEST_SUITE_P(Input, MergeJoystick,
    ::testing::Values(
        StickCase{"Centred", defaults, 0, 0, {}, 0},
        StickCase{"UpAtThreshold", defaults, 0, -800, {}, BUTTON_UP},
        StickCase{"UpShortOfThreshold", defaults, 0, -799, {}, 0},
        StickCase{"DownAtThreshold", defaults, 0, 800, {}, BUTTON_DOWN},
        StickCase{"LeftAtThreshold", defaults, -800, 0, {}, BUTTON_LEFT},
        StickCase{"RightAtThreshold", defaults, 800, 0, {}, BUTTON_RIGHT},
        StickCase{"RightShortOfThreshold", defaults, 799, 0, {}, 0},
        StickCase{"Diagonal", defaults, 1000, -1000, {}, BUTTON_RIGHT | BUTTON_UP},
        StickCase{"UpRowNamesStickDown", {6, 4, 7, 8, 5, 6, 8, 7}, 0, 1000, {}, BUTTON_UP},
        StickCase{"TwoRowsShareADirection", {5, 5, 4, 4, 4, 4, 4, 4}, 0, -1000, {}, BUTTON_UP | BUTTON_DOWN},
        StickCase{"ButtonOnTheARow", defaults, 0, 0, {0}, BUTTON_A},
        StickCase{"ButtonOnTheBRow", defaults, 0, 0, {1}, BUTTON_B},
        StickCase{"DefaultSelectAndStart", defaults, 0, 0, {3, 2}, BUTTON_SELECT | BUTTON_START},
        StickCase{"TwoRowsShareAButton", {4, 4, 4, 4, 9, 9, 4, 4}, 0, 0, {4}, BUTTON_A | BUTTON_B},
        StickCase{"Button31", {4, 4, 4, 4, 36, 4, 4, 4}, 0, 0, {31}, BUTTON_A},
        StickCase{"NoneNeverSets", none, 1000, 1000, {0, 1, 2, 3, 4, 5, 6, 7, 31}, 0},
        StickCase{"CodesOutOfRangeNeverSet", {3, 9, -1, 37, 37, 3, -1, 100}, 1000, 1000,
                  {0, 1, 2, 3, 4, 5, 6, 7, 31}, 0}),
    case_name<StickCase>);

TEST_F(Input, MergeOnlyAddsBits) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    // The stick is centred with no button held, and even so it must not clear bits that are
    // already set.
    EXPECT_EQ(devices.merge_joystick(0xFF), 0xFFu);
}

class JoystickReads : public Input, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(JoystickReads, LostInputIsRetriedAFewTimesThenNothingIsAdded) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    stick.set_button(0, true);
    stick.script_reads(GetParam().reads);
    // Unlike the keyboard, a joystick that cannot be read does not fall back on its last state: it
    // adds nothing.
    EXPECT_EQ(devices.merge_joystick(0), GetParam().fresh ? BUTTON_A : 0u);
    // Losing the stick's input acquires the keyboard again as well.
    EXPECT_EQ(keyboard.acquire_count(), GetParam().reacquired);
    EXPECT_EQ(stick.acquire_count(), GetParam().reacquired);
}

INSTANTIATE_TEST_SUITE_P(Input, JoystickReads,
    ::testing::Values(
        ReadCase{"Ok", {R::ok}, true, 0},
        ReadCase{"LostOnce", {R::input_lost, R::ok}, true, 1},
        ReadCase{"Unplugged", {R::input_lost, R::input_lost, R::input_lost, R::input_lost, R::ok}, false, 3},
        ReadCase{"OtherFailure", {R::failed}, false, 0}),
    case_name<ReadCase>);

TEST_F(Input, AfterShutdownTheJoystickAddsNothing) {
    ScriptedJoystick& stick = joystick(4);
    ASSERT_EQ(devices.create(&keyboard, &stick), 0);
    // Button 0 is on the default A row, so a stick still in use after shutdown would add BUTTON_A.
    stick.set_button(0, true);
    devices.shutdown();
    EXPECT_EQ(devices.merge_joystick(0), 0u);
}

}  // namespace
}  // namespace tarnwick
