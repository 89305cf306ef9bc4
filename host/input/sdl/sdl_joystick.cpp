// Placeholder until the SDL joystick is built: no joystick.
#include "host/input/sdl/sdl_joystick.h"

namespace tarnwick {

std::unique_ptr<SdlJoystick> SdlJoystick::open_first() { return nullptr; }
SdlJoystick::~SdlJoystick() = default;
bool SdlJoystick::acquire(bool) { return true; }
int SdlJoystick::button_count() { return 0; }
DeviceRead SdlJoystick::poll_and_read(JoystickState&) { return DeviceRead::failed; }

}  // namespace tarnwick
