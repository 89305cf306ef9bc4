// Headless input devices: a keyboard whose key table a runner or a test sets,
// and a joystick whose axes, buttons and read results a test sets. Both may
// be changed from one thread while the emulation thread reads them.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

#include "host/input/input.h"

namespace tarnwick {

class ScriptedKeyboard : public KeyboardDevice {
public:
    // scripted_keyboard.cpp
    void set_key(int scan_code, bool down);
    // Replaces the whole table: exactly these keys are down.
    void set_keys(std::initializer_list<int> down);
    void release_all();
    // The next reads answer these results in turn (and copy nothing unless ok).
    void script_reads(const std::vector<DeviceRead>& results);
    int acquire_count() const;
    bool acquired() const;

    bool acquire(bool on) override;
    DeviceRead read(std::uint8_t (&state)[256]) override;

private:
    mutable std::mutex mutex_;
    std::uint8_t keys_[256] = {};
    std::deque<DeviceRead> scripted_;
    int acquire_count_ = 0;
    bool acquired_ = false;
};

class ScriptedJoystick : public JoystickDevice {
public:
    explicit ScriptedJoystick(int buttons) : buttons_(buttons) {}

    // scripted_keyboard.cpp
    void set_axes(std::int32_t x, std::int32_t y);
    void set_button(int button, bool down);
    void script_reads(const std::vector<DeviceRead>& results);
    int acquire_count() const;

    bool acquire(bool on) override;
    int button_count() override { return buttons_; }
    DeviceRead poll_and_read(JoystickState& state) override;

private:
    const int buttons_;
    mutable std::mutex mutex_;
    JoystickState state_;
    std::deque<DeviceRead> scripted_;
    int acquire_count_ = 0;
};

}  // namespace tarnwick
