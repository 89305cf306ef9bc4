// The runner's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

struct FullScreenMode {
    int width = 0, height = 0, bits = 0;
};

struct RunnerOptions {
    std::string rom;
    std::uint32_t frames = 60;
    std::string png_path;
    bool frame_hash = false;
    int surface_bits = 32;
    std::optional<FullScreenMode> fullscreen;
    bool show_fps = false;
    std::string input_path;
    std::string trace_path;
    std::optional<std::uint16_t> start_address;
    std::optional<std::uint64_t> max_instructions;
    bool blargg = false;
    bool bench = false;
    bool mapper_trace = false;
    // Hidden, for the exactness tests: a line per frame of what the run
    // shows and did, and the plain paths instead of the shortcuts.
    bool probe = false;
    bool no_fast_paths = false;
};

enum class ParseOutcome { run, help, usage_error };

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::run;
    std::string error;  // usage errors only
};

// options.cpp
// Strict: every option known, every number whole and in range, one ROM.
ParseResult parse_runner_options(int argc, const char* const* argv, RunnerOptions& options);
const char* runner_usage_text();

}  // namespace tarnwick
