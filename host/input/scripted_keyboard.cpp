/*
 * Answers keyboard and joystick reads from state held in memory, which the setters change under
 * each device's own mutex. A read first takes one result off the script and copies the state out
 * only if that result is ok. acquire succeeds every time and does not gate the reads: a device
 * that was never acquired still answers.
 */
#include "host/input/scripted_keyboard.h"

#include <cstring>

namespace tarnwick {

namespace {

// The next scripted result, or ok once the script has run out.
DeviceRead next_result(std::deque<DeviceRead>& scripted) {
    // The caller must hold the device's mutex, since this changes the queue.
    if (scripted.empty()) return DeviceRead::ok;
    const DeviceRead result = scripted.front();
    scripted.pop_front();
    return result;
}

}  // namespace

void ScriptedKeyboard::set_key(int scan_code, bool down) {
    if (scan_code < 0 || scan_code > 255) return;
    std::lock_guard lock(mutex_);
    keys_[scan_code] = down ? 0x80 : 0x00;
}

void ScriptedKeyboard::set_keys(std::initializer_list<int> down) {
    // One lock spans the clearing and the setting, so a read never sees a half-replaced table.
    std::lock_guard lock(mutex_);
    std::memset(keys_, 0, sizeof keys_);
    for (int scan_code : down)
        if (scan_code >= 0 && scan_code <= 255) keys_[scan_code] = 0x80;
}

// Takes no lock here: set_keys locks the same mutex, which is not recursive.
void ScriptedKeyboard::release_all() { set_keys({}); }

void ScriptedKeyboard::script_reads(const std::vector<DeviceRead>& results) {
    std::lock_guard lock(mutex_);
    // Results left over from an earlier script are dropped. With two input_lost entries,
    // CInput::key_down acquires twice and its third read succeeds.
    scripted_.assign(results.begin(), results.end());
}

int ScriptedKeyboard::acquire_count() const {
    std::lock_guard lock(mutex_);
    return acquire_count_;
}

bool ScriptedKeyboard::acquired() const {
    std::lock_guard lock(mutex_);
    return acquired_;
}

bool ScriptedKeyboard::acquire(bool on) {
    std::lock_guard lock(mutex_);
    // Releases are not counted, only requests to acquire.
    if (on) ++acquire_count_;
    acquired_ = on;
    return true;
}

DeviceRead ScriptedKeyboard::read(std::uint8_t (&state)[256]) {
    std::lock_guard lock(mutex_);
    const DeviceRead result = next_result(scripted_);
    if (result == DeviceRead::ok) std::memcpy(state, keys_, sizeof keys_);
    return result;
}

void ScriptedJoystick::set_axes(std::int32_t x, std::int32_t y) {
    // Both axes change under one lock, so a read cannot pair a new x with an old y.
    std::lock_guard lock(mutex_);
    state_.x = x;
    state_.y = y;
}

void ScriptedJoystick::set_button(int button, bool down) {
    if (button < 0 || button >= 32) return;
    std::lock_guard lock(mutex_);
    state_.buttons[button] = down ? 0x80 : 0x00;
}

void ScriptedJoystick::script_reads(const std::vector<DeviceRead>& results) {
    std::lock_guard lock(mutex_);
    scripted_.assign(results.begin(), results.end());
}

int ScriptedJoystick::acquire_count() const {
    std::lock_guard lock(mutex_);
    return acquire_count_;
}

bool ScriptedJoystick::acquire(bool on) {
    std::lock_guard lock(mutex_);
    if (on) ++acquire_count_;
    return true;
}

DeviceRead ScriptedJoystick::poll_and_read(JoystickState& state) {
    std::lock_guard lock(mutex_);
    const DeviceRead result = next_result(scripted_);
    // On any other result the caller's state stays as it was.
    if (result == DeviceRead::ok) state = state_;
    return result;
}

}  // namespace tarnwick
