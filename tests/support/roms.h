// Finding cartridge images and running the headless runner from tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tarnwick::test {

// The public ROM collection beside the project (or $TARNWICK_SHARED_ROMS);
// empty when it is absent.
std::string shared_roms_folder();
// A file of that collection, or empty when the collection or the file is missing.
std::string shared_rom(const std::string& relative);
// An image we assemble at build time (tests/roms/NAME.s, demo/).
std::string our_rom(const std::string& name);

struct RunnerResult {
    int exit_status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs tarnwick-run with these arguments (no shell involved).
RunnerResult run_runner(const std::vector<std::string>& arguments);

// How a run is started when the test needs a hostile setting.
struct RunnerSetting {
    std::string stdout_path;  // empty: captured in result.out
    // Resource limits (soft and hard) set in the child before the runner starts.
    std::vector<std::pair<int, unsigned long long>> limits;
};
RunnerResult run_runner(const std::vector<std::string>& arguments, const RunnerSetting& setting);

}  // namespace tarnwick::test

// Skips the test with a clear message when a public ROM is missing.
#define TARNWICK_SHARED_ROM_OR_SKIP(variable, relative)                                       \
    const std::string variable = ::tarnwick::test::shared_rom(relative);                     \
    if (variable.empty()) GTEST_SKIP() << "public ROM collection not found (" << (relative)   \
                                       << "); set TARNWICK_SHARED_ROMS to its folder"
