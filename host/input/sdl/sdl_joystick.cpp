#include "host/input/sdl/sdl_joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace tarnwick {

namespace {

constexpr int AXIS_X = 0, AXIS_Y = 1;
constexpr std::int32_t AXIS_RANGE = 1000;
constexpr int BUTTON_SLOTS = 32;

// SDL's range reaches one step further below zero than above it, so each
// half is scaled on its own and both ends give full deflection.
std::int32_t scale_axis(Sint16 raw) {
    const std::int32_t value = raw;
    if (value >= 0) return (value * AXIS_RANGE + SDL_JOYSTICK_AXIS_MAX / 2) / SDL_JOYSTICK_AXIS_MAX;
    constexpr std::int32_t below = -SDL_JOYSTICK_AXIS_MIN;
    return -((-value * AXIS_RANGE + below / 2) / below);
}

std::int32_t read_axis(SDL_Joystick* device, int axis) {
    return axis < SDL_JoystickNumAxes(device) ? scale_axis(SDL_JoystickGetAxis(device, axis)) : 0;
}

bool start_subsystem() {
    // The window and its focus are Qt's: SDL sees no window of its own and
    // must not hold the joystick back for it, nor take over the signals
    // that end the program.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
    // The state is polled; events nobody takes would only pile up.
    SDL_JoystickEventState(SDL_IGNORE);
    return true;
}

bool same_guid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
    return std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

}  // namespace

std::unique_ptr<SdlJoystick> SdlJoystick::open_first() {
    if (!start_subsystem()) return nullptr;
    // From here on the destructor stops the subsystem again.
    std::unique_ptr<SdlJoystick> joystick(new SdlJoystick());
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_Joystick* device = SDL_JoystickOpen(index)) {
            joystick->take(device);
            return joystick;
        }
    }
    return nullptr;
}

SdlJoystick::~SdlJoystick() {
    if (device_ != nullptr) SDL_JoystickClose(device_);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoystick::take(SDL_Joystick* device) {
    device_ = device;
    guid_ = SDL_JoystickGetGUID(device);
    button_count_ = std::max(0, SDL_JoystickNumButtons(device));
}

// A joystick plugged in again gets a new device index; it is ours when its GUID matches.
int SdlJoystick::find_again() const {
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (same_guid(SDL_JoystickGetDeviceGUID(index), guid_)) return index;
    return -1;
}

bool SdlJoystick::acquire(bool on) {
    // SDL holds nothing exclusively, so there is nothing to give back.
    if (!on) return true;
    std::lock_guard lock(mutex_);
    if (device_ != nullptr && SDL_JoystickGetAttached(device_)) return true;
    SDL_JoystickUpdate();  // notices a joystick plugged in since the last read
    const int index = find_again();
    if (index < 0) return false;
    SDL_Joystick* again = SDL_JoystickOpen(index);
    if (again == nullptr) return false;
    if (device_ != nullptr) SDL_JoystickClose(device_);
    device_ = again;
    return true;
}

int SdlJoystick::button_count() { return button_count_; }

DeviceRead SdlJoystick::poll_and_read(JoystickState& state) {
    std::lock_guard lock(mutex_);
    SDL_JoystickUpdate();
    if (device_ == nullptr || !SDL_JoystickGetAttached(device_))
        return find_again() >= 0 ? DeviceRead::input_lost : DeviceRead::failed;
    state.x = read_axis(device_, AXIS_X);
    state.y = read_axis(device_, AXIS_Y);
    const int buttons = std::clamp(SDL_JoystickNumButtons(device_), 0, BUTTON_SLOTS);
    for (int button = 0; button < BUTTON_SLOTS; ++button)
        state.buttons[button] =
            button < buttons && SDL_JoystickGetButton(device_, button) != 0 ? 0x80 : 0;
    return DeviceRead::ok;
}

}  // namespace tarnwick
