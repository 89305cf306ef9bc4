// The desktop joystick through SDL2's joystick subsystem only.
#pragma once

#include <memory>

#include "host/input/input.h"

namespace tarnwick {

class SdlJoystick final : public JoystickDevice {
   public:
    // The first joystick present now, or null (also when SDL cannot start).
    static std::unique_ptr<SdlJoystick> open_first();
    ~SdlJoystick() override;
    bool acquire(bool on) override;
    int button_count() override;
    // Emulation thread: axes scaled to -1000..1000, buttons with bit 7 = down.
    DeviceRead poll_and_read(JoystickState& state) override;

   private:
    SdlJoystick() = default;
};

}  // namespace tarnwick
