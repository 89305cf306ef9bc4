/*
 * Folds a polled keyboard and an optional joystick into key queries and controller bits. create
 * stores the device pointers and fills joystick_map with default codes; after that key_down and
 * merge_joystick each read their own device on every call, and re-acquire through acquire when the
 * input is lost. joystick_map, key_state and input are globals that this code changes without a
 * lock. After shutdown, key_down answers false and merge_joystick returns its argument unchanged.
 */
#include "host/input/input.h"

#include <algorithm>
#include <cstring>

namespace tarnwick {

// The row decides what a code means: 5 is stick up in a direction row but button 0 in a button
// row. JOYSTICK_NONE lies just below the first code, so it matches neither.
std::int32_t joystick_map[8] = {JOYSTICK_NONE, JOYSTICK_NONE, JOYSTICK_NONE, JOYSTICK_NONE,
                                JOYSTICK_NONE, JOYSTICK_NONE, JOYSTICK_NONE, JOYSTICK_NONE};
std::uint8_t key_state[256] = {};
CInput input;

namespace {

// Indexed by JoystickRow, so the order follows that enum and not the bit values: row 0 gives 0x10.
constexpr ControllerState ROW_MASKS[8] = {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT,
                                          BUTTON_A,  BUTTON_B,    BUTTON_SELECT, BUTTON_START};
constexpr int FIRST_BUTTON_CODE = 5;
constexpr int BUTTON_SLOTS = 32;

// Whether the stick direction that a direction row's code names is held.
bool direction_held(std::int32_t code, const JoystickState& stick) {
    switch (code) {
        case 5: return stick.y <= -AXIS_THRESHOLD;
        case 6: return stick.y >= AXIS_THRESHOLD;
        case 7: return stick.x <= -AXIS_THRESHOLD;
        case 8: return stick.x >= AXIS_THRESHOLD;
        default: return false;
    }
}

bool button_held(std::int32_t code, const JoystickState& stick) {
    // Code 5 gives button 0 and 36 gives button 31; JOYSTICK_NONE gives -1, which the range test
    // stops before it can index the array.
    const std::int32_t button = code - FIRST_BUTTON_CODE;
    return button >= 0 && button < BUTTON_SLOTS && (stick.buttons[button] & 0x80) != 0;
}

void write_default_assignment(int buttons) {
    joystick_map[ROW_UP] = 5;
    joystick_map[ROW_DOWN] = 6;
    joystick_map[ROW_LEFT] = 7;
    joystick_map[ROW_RIGHT] = 8;
    joystick_map[ROW_A] = 5;       // button 0
    joystick_map[ROW_B] = 6;       // button 1
    joystick_map[ROW_SELECT] = 8;  // button 3
    joystick_map[ROW_START] = buttons >= 4 ? 7 : JOYSTICK_NONE;
}

}  // namespace

// The devices belong to their backends, which may already be gone at exit.
CInput::~CInput() = default;

int CInput::create(KeyboardDevice* keyboard, JoystickDevice* joystick) {
    std::ranges::fill(joystick_map, JOYSTICK_NONE);
    joystick_present = false;
    button_count = 0;
    // Devices of an earlier create are forgotten, found again or not.
    keyboard_ = nullptr;
    joystick_ = nullptr;
    std::ranges::fill(key_state, 0);
    // Without a keyboard the joystick is not taken either, even when one was passed.
    if (keyboard == nullptr) return INPUT_NO_KEYBOARD;
    keyboard_ = keyboard;
    joystick_ = joystick;
    joystick_present = joystick != nullptr;
    if (!joystick_present) return 0;
    button_count = joystick->button_count();
    write_default_assignment(button_count);
    // The dialog offers at least the three buttons the defaults name.
    if (button_count < 4) button_count = 3;
    return 0;
}

void CInput::acquire(bool on) {
    // Both devices are acquired together, so lost input on one also re-acquires the other.
    if (keyboard_ != nullptr) keyboard_->acquire(on);
    if (joystick_ != nullptr) joystick_->acquire(on);
}

bool CInput::key_down(int scan_code) {
    if (keyboard_ == nullptr || scan_code < 0 || scan_code > 255) return false;
    // Reading into a local copy keeps a failed read from disturbing key_state; the answer then
    // comes from the last good snapshot.
    std::uint8_t snapshot[256];
    DeviceRead result = keyboard_->read(snapshot);
    // An unplugged device cannot be acquired again; give up after a few tries.
    for (int retry = 0; result == DeviceRead::input_lost && retry < INPUT_LOST_RETRIES; ++retry) {
        acquire(true);
        result = keyboard_->read(snapshot);
    }
    if (result == DeviceRead::ok) std::memcpy(key_state, snapshot, sizeof key_state);
    return (key_state[scan_code] & 0x80) != 0;
}

std::uint32_t CInput::merge_joystick(std::uint32_t state) {
    if (joystick_ == nullptr) return state;
    JoystickState stick;
    DeviceRead result = joystick_->poll_and_read(stick);
    // At most four reads in all: the first and three retries.
    for (int retry = 0; result == DeviceRead::input_lost && retry < INPUT_LOST_RETRIES; ++retry) {
        acquire(true);
        stick = {};
        result = joystick_->poll_and_read(stick);
    }
    // A failed read adds no bits, so no earlier stick position lingers.
    if (result != DeviceRead::ok) return state;
    // With the default map, y = -800 just reaches the threshold and sets BUTTON_UP.
    for (int row = ROW_UP; row <= ROW_RIGHT; ++row)
        if (direction_held(joystick_map[row], stick)) state |= ROW_MASKS[row];
    for (int row = ROW_A; row <= ROW_START; ++row)
        if (button_held(joystick_map[row], stick)) state |= ROW_MASKS[row];
    return state;
}

void CInput::shutdown() {
    if (keyboard_ != nullptr) keyboard_->acquire(false);
    if (joystick_ != nullptr) joystick_->acquire(false);
    keyboard_ = nullptr;
    joystick_ = nullptr;
}

}  // namespace tarnwick
