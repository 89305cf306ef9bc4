// The controller schedule of --input: from a frame on, these buttons are held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "host/input/input.h"

namespace tarnwick {

constexpr std::size_t schedule_line_limit = 4096;

class InputSchedule {
   public:
    // schedule.cpp
    // Reads lines "FRAME BUTTON..." ('-' for none; '#' starts a comment) of
    // at most schedule_line_limit characters. On a bad line returns false
    // with `error` naming the line.
    bool parse(std::istream& in, std::string& error);
    // The buttons held at the end of frame `frame` (frames count from 1).
    ControllerState buttons_at(std::uint64_t frame) const;
    bool empty() const { return steps_.empty(); }

   private:
    struct Step {
        std::uint64_t frame;
        ControllerState buttons;
    };
    std::vector<Step> steps_;  // sorted by frame, one step per frame
};

enum class ScheduleRead { read, unreadable, not_understood };

// Reads `path`, a regular file only (a device or a pipe could block or never
// end), into `schedule`; `error` says why not.
ScheduleRead read_schedule_file(const std::string& path, InputSchedule& schedule,
                                std::string& error);

// The keyboard scan codes that report `buttons` to the frame-end poll.
std::vector<int> keys_for_buttons(ControllerState buttons);

}  // namespace tarnwick
