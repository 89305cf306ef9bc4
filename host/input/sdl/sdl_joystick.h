// The desktop joystick through SDL2's joystick subsystem only.
//
// Lifetime: open_first and the destructor run on the window thread, and the
// object must outlive every read: destroy it only after the emulation thread
// has ended and CInput has let it go (shutdown, or a create without it).
// poll_and_read runs on the emulation thread; acquire may run on either, and
// a lock keeps a reopen from replacing the device under a read.
#pragma once

#include <SDL_joystick.h>

#include <memory>
#include <mutex>

#include "host/input/input.h"

namespace tarnwick {

class SdlJoystick final : public JoystickDevice {
   public:
    // The first joystick present now, or null (also when SDL cannot start).
    // Window thread.
    static std::unique_ptr<SdlJoystick> open_first();
    // Closes the device; the subsystem stops with the last SdlJoystick. Window thread.
    ~SdlJoystick() override;
    // On true, reopens the joystick if it was unplugged and has come back.
    bool acquire(bool on) override;
    // As SDL reports it at opening.
    int button_count() override;
    // Emulation thread: axes scaled to -1000..1000, buttons with bit 7 = down.
    // An unplugged joystick reads input_lost while it is back for acquire to
    // reopen, and failed while it is gone.
    DeviceRead poll_and_read(JoystickState& state) override;

   private:
    SdlJoystick() = default;
    void take(SDL_Joystick* device);
    int find_again() const;

    std::mutex mutex_;  // between a read and a reopen
    SDL_Joystick* device_ = nullptr;
    SDL_JoystickGUID guid_{};
    int button_count_ = 0;
};

}  // namespace tarnwick
