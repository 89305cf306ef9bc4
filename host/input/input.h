// Keyboard and joystick, folded into controller 1's byte.
#pragma once

#include <cstdint>

namespace tarnwick {

using ControllerState = std::uint8_t;
constexpr ControllerState BUTTON_A = 0x01, BUTTON_B = 0x02, BUTTON_SELECT = 0x04,
                          BUTTON_START = 0x08, BUTTON_UP = 0x10, BUTTON_DOWN = 0x20,
                          BUTTON_LEFT = 0x40, BUTTON_RIGHT = 0x80;

// DirectInput keyboard scan codes.
constexpr int DIK_ESCAPE = 0x01, DIK_TAB = 0x0F, DIK_RETURN = 0x1C, DIK_Z = 0x2C, DIK_X = 0x2D,
              DIK_LMENU = 0x38, DIK_F4 = 0x3E, DIK_F10 = 0x44, DIK_RMENU = 0xB8, DIK_UP = 0xC8,
              DIK_LEFT = 0xCB, DIK_RIGHT = 0xCD, DIK_DOWN = 0xD0;

enum class DeviceRead { ok, input_lost, failed };

// A keyboard: a 256-byte snapshot by scan code, bit 7 = down.
class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    virtual bool acquire(bool on) = 0;
    virtual DeviceRead read(std::uint8_t (&state)[256]) = 0;
};

struct JoystickState {
    std::int32_t x = 0, y = 0;  // -1000..1000
    std::uint8_t buttons[32] = {};  // bit 7 = down
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    virtual bool acquire(bool on) = 0;
    virtual int button_count() = 0;
    virtual DeviceRead poll_and_read(JoystickState& state) = 0;
};

// Rows of joystick_map.
enum JoystickRow { ROW_UP, ROW_DOWN, ROW_LEFT, ROW_RIGHT, ROW_A, ROW_B, ROW_SELECT, ROW_START };
constexpr int JOYSTICK_NONE = 4;
constexpr int AXIS_THRESHOLD = 800;
// What create answers when there is no keyboard to read.
constexpr int INPUT_NO_KEYBOARD = -1;
// Re-acquisitions a read tries after the device reports lost input.
constexpr int INPUT_LOST_RETRIES = 3;

// Assignment codes for the eight controller rows; 4 = none.
extern std::int32_t joystick_map[8];
// The latest keyboard snapshot.
extern std::uint8_t key_state[256];

class CInput {
public:
    virtual ~CInput();
    // input.cpp
    // Takes the devices the backends give (either may be null); 0 when the keyboard is ready.
    int create(KeyboardDevice* keyboard, JoystickDevice* joystick);
    void acquire(bool on);
    bool key_down(int scan_code);
    // ORs the joystick into bits 0-7; the other bits pass through unchanged.
    std::uint32_t merge_joystick(std::uint32_t state);
    void shutdown();

    bool joystick_present = false;
    std::int32_t button_count = 0;

private:
    KeyboardDevice* keyboard_ = nullptr;
    JoystickDevice* joystick_ = nullptr;
};

extern CInput input;

}  // namespace tarnwick
