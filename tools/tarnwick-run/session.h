// The runner's part on the emulation thread: counting frames, feeding the
// schedule to the keyboard, tracing, and capturing the result before the
// run's teardown takes the frame buffer and blanks the screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/input/scripted_keyboard.h"
#include "tools/tarnwick-run/capture.h"
#include "tools/tarnwick-run/options.h"
#include "tools/tarnwick-run/schedule.h"

namespace tarnwick {

// What a test program left in cartridge RAM.
struct BlarggReport {
    bool signature = false;  // DE B0 61 at $6001
    int status = -1;         // $6000
    std::string text;        // from $6004
};

struct SessionResult {
    bool reset_seen = false;  // the cartridge loaded and the machine was reset
    std::uint64_t frames = 0;
    std::uint64_t instructions = 0;
    bool captured = false;
    bool blargg_reported = false;  // a final status arrived before the frames ran out
    BlarggReport blargg;
    RgbPicture picture;
    bool picture_lost = false;  // there was no memory to capture it
    std::uint64_t hash = 0;
    std::chrono::steady_clock::time_point started;
    bool trace_failed = false;
};

struct SessionPlan {
    const RunnerOptions* options = nullptr;
    const InputSchedule* schedule = nullptr;
    ScriptedKeyboard* keyboard = nullptr;
    std::FILE* trace = nullptr;  // null: no trace
};

// session.cpp
// Installs the observers (and the trace hook when tracing or counting);
// call before the emulation thread starts.
void session_begin(const SessionPlan& plan);
// Removes them and flushes the trace; call after the thread has ended.
const SessionResult& session_end();

// trace.cpp
// Buffers trace lines for `file`; null stops tracing.
void trace_attach(std::FILE* file);
void trace_line(std::uint16_t pc, std::uint8_t a, std::uint8_t x, std::uint8_t y, std::uint8_t p,
                std::uint8_t s);
// Writes out what is buffered; false when the file refused any of it.
bool trace_flush();

}  // namespace tarnwick
