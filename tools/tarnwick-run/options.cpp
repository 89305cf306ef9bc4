/*
 * Turns the command line into a RunnerOptions, guided by a table with one row per option. The
 * parser walks the words from left to right, looks up each option, and either sets a flag or
 * passes the next word to a converter chosen by the row's kind. Converters return an empty string
 * on success, otherwise a phrase that completes the message "is not ...". The first error ends the
 * walk, and members are set along the way, so after an error the options may be partly filled.
 */
#include "tools/tarnwick-run/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <set>
#include <string_view>

#include "tools/tarnwick-run/text.h"

namespace tarnwick {

namespace {

// Written by hand beside `option_rows`; neither is built from the other, so a changed option has
// to be changed in both.
constexpr const char* usage_text =
    "Usage: tarnwick-run [OPTION]... [--] ROM\n"
    "Runs an iNES cartridge image without a window.\n"
    "\n"
    "  --frames N            run N frames, then stop as the quit key would (default 60)\n"
    "  --png FILE            write the picture area shown at the end as an RGB PNG\n"
    "  --frame-hash          print the FNV-1a hash of the visible frame buffer (16 hex digits)\n"
    "  --surface BPP         pixel format of the window's surfaces: 8, 15, 16, 24 or 32\n"
    "                        (default 32)\n"
    "  --fullscreen WxHxB    present in a full-screen mode of that size and depth; --png then\n"
    "                        writes that whole surface\n"
    "  --show-fps            draw the frames-per-second counter\n"
    "  --input FILE          controller schedule: lines 'FRAME BUTTON...' with the buttons\n"
    "                        A B Select Start Up Down Left Right, or '-' for none; a line\n"
    "                        holds from its frame on (frames count from 1)\n"
    "  --trace FILE          before each instruction write 'PPPP  A:aa X:xx Y:yy P:pp SP:ss'\n"
    "  --start ADDR          after the reset, begin at ADDR (hex) with S=$FD and P=$24\n"
    "  --max-instructions N  stop after N instructions\n"
    "  --blargg              stop when the program reports through cartridge RAM ($6000\n"
    "                        status, DE B0 61 at $6001), print its text and exit with the\n"
    "                        status; exit 1 when the frames run out first\n"
    "  --bench               print 'frames=N seconds=S fps=F' for the run\n"
    "  --mapper-trace        let the mappers' diagnostic lines reach standard output\n"
    "  -h, --help            show this text\n"
    "  --                    end of the options: the next word is the ROM, even one\n"
    "                        that starts with '-'\n"
    "\n"
    "Outputs replace an existing file only once they are complete; a path that is not a\n"
    "regular file (a device, a pipe) is written in place.\n"
    "\n"
    "Exit status: 0 after a run (with --blargg, the test's status); 1 when a file cannot be\n"
    "read, opened or written (the ROM, the schedule, the outputs, standard output), the\n"
    "cartridge is refused, or memory or a thread cannot be had; 2 for a usage error: an\n"
    "unknown option, a bad or empty value, a mode not offered, a schedule line that is\n"
    "not understood. Outputs are opened before the run, so an unwritable one stops it\n"
    "before it starts.\n";

// Bounds all three parts of a mode while they are parsed, which also keeps their casts to int in
// range.
constexpr int max_mode_side = 8192;

// Digits only: a sign, a space or an empty text is refused. `value` may already be overwritten
// when the result is false, so use it only after true.
bool parse_decimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // A number too large for 64 bits is reported as an error and does not wrap. `max` is checked
    // on the parsed number: with max 32, "40" is read as 40 and then refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= max;
}

// Reads "$8000", "0x8000" and "8000" alike, always as hex; `address` is untouched on failure.
bool parse_hex_address(std::string_view text, std::uint16_t& address) {
    if (text.starts_with("$"))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    // At most four digits after the prefix keep the value within FFFF, so the cast below loses
    // nothing. Leading zeros count too: "08000" is refused.
    if (text.empty() || text.size() > 4) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The end check catches a bad tail: "12G4" stops at G and would otherwise pass as 12.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    address = static_cast<std::uint16_t>(value);
    return true;
}

bool valid_bits(std::uint64_t bits) {
    constexpr std::array<std::uint64_t, 5> accepted = {8, 15, 16, 24, 32};
    return std::find(accepted.begin(), accepted.end(), bits) != accepted.end();
}

// Cuts the text at each 'x' from the left: "640x480x16" gives 640, then 480, then 16. `mode` is
// written only once all three parts have passed.
bool parse_mode(std::string_view text, FullScreenMode& mode) {
    std::array<std::uint64_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The last part takes the whole rest, so a surplus part as in "640x480x16x2" fails the
        // digit test.
        const std::size_t cut = i + 1 < parts.size() ? text.find('x') : text.size();
        if (cut == std::string_view::npos) return false;
        if (!parse_decimal(text.substr(0, cut), max_mode_side, parts[i]) || parts[i] == 0)
            return false;
        // Drops the part and its 'x'. After the last part there is no 'x', and removing more than
        // the view holds would be undefined, hence the min.
        text.remove_prefix(std::min(cut + 1, text.size()));
    }
    if (!valid_bits(parts[2])) return false;
    mode = {static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2])};
    return true;
}

// `flag` and `help` stand alone; the other kinds consume the following word.
enum class OptionKind { flag, path, frames, surface, mode, address, instructions, help };

// One row per option; flags and paths name the member they set.
struct OptionRow {
    std::string_view name;
    OptionKind kind;
    // Must be set in a `flag` row, as `path` must be in a `path` row: the code applies these
    // pointers without a null check.
    bool RunnerOptions::*flag = nullptr;
    std::string RunnerOptions::*path = nullptr;
};

// A row of an existing kind needs no new parsing code. A new kind with a value needs its own case
// in `store_value` or `store_number`, whose default accepts the word and stores nothing.
const OptionRow option_rows[] = {
    {"--frames", OptionKind::frames},
    {"--png", OptionKind::path, nullptr, &RunnerOptions::png_path},
    {"--frame-hash", OptionKind::flag, &RunnerOptions::frame_hash},
    {"--surface", OptionKind::surface},
    {"--fullscreen", OptionKind::mode},
    {"--show-fps", OptionKind::flag, &RunnerOptions::show_fps},
    {"--input", OptionKind::path, nullptr, &RunnerOptions::input_path},
    {"--trace", OptionKind::path, nullptr, &RunnerOptions::trace_path},
    {"--start", OptionKind::address},
    {"--max-instructions", OptionKind::instructions},
    {"--blargg", OptionKind::flag, &RunnerOptions::blargg},
    {"--bench", OptionKind::flag, &RunnerOptions::bench},
    {"--mapper-trace", OptionKind::flag, &RunnerOptions::mapper_trace},
    {"--help", OptionKind::help},
    // Not in the usage text: only the exactness tests use them.
    {"--probe", OptionKind::flag, &RunnerOptions::probe},
    {"--no-fast-paths", OptionKind::flag, &RunnerOptions::no_fast_paths},
};

bool takes_value(OptionKind kind) { return kind != OptionKind::flag && kind != OptionKind::help; }

// Why a value is refused: the empty string when it is taken.
std::string store_number(OptionKind kind, std::string_view value, RunnerOptions& options) {
    std::uint64_t number = 0;
    switch (kind) {
        case OptionKind::frames:
            // The 32-bit limit keeps the cast below lossless.
            if (!parse_decimal(value, std::numeric_limits<std::uint32_t>::max(), number) ||
                number == 0)
                return "a frame count of at least 1";
            options.frames = static_cast<std::uint32_t>(number);
            return {};
        case OptionKind::surface:
            if (!parse_decimal(value, 32, number) || !valid_bits(number))
                return "one of 8, 15, 16, 24 and 32";
            options.surface_bits = static_cast<int>(number);
            return {};
        case OptionKind::instructions:
            // The limit is the full 64-bit range, so only overflow and non-digits are refused;
            // unlike a frame count, 0 passes.
            if (!parse_decimal(value, std::numeric_limits<std::uint64_t>::max(), number))
                return "an instruction count";
            options.max_instructions = number;
            return {};
        default: return {};
    }
}

// Handles the values that are not plain numbers and leaves the rest to `store_number`, with the
// same convention for the returned text.
std::string store_value(const OptionRow& row, std::string_view value, RunnerOptions& options) {
    switch (row.kind) {
        case OptionKind::path: options.*row.path = value; return {};
        case OptionKind::mode: {
            // Parsed into a local first, so a refused mode leaves `options.fullscreen` as it was.
            FullScreenMode mode;
            if (!parse_mode(value, mode)) return "a mode WIDTHxHEIGHTxBITS";
            options.fullscreen = mode;
            return {};
        }
        case OptionKind::address: {
            std::uint16_t address = 0;
            if (!parse_hex_address(value, address)) return "a hexadecimal address";
            options.start_address = address;
            return {};
        }
        default: return store_number(row.kind, value, options);
    }
}

// Matches whole names only, so neither "--frame" nor "--frames=5" is found; null means unknown.
const OptionRow* find_option(std::string_view name) {
    // Both spellings share one row, so "-h --help" counts as the same option given twice.
    if (name == "-h") name = "--help";
    for (const OptionRow& row : option_rows)
        if (row.name == name) return &row;
    return nullptr;
}

ParseResult usage_error(std::string message) {
    return {ParseOutcome::usage_error, std::move(message)};
}

}  // namespace

ParseResult parse_runner_options(int argc, const char* const* argv, RunnerOptions& options) {
    // Holds views of the table's names, which outlive the call.
    std::set<std::string_view> seen;
    bool help = false, options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // Only the first "--" is a separator; a second one is taken as the ROM path.
        if (word == "--" && !options_ended) {
            options_ended = true;
            continue;
        }
        if (options_ended || !word.starts_with("-")) {
            // An empty `options.rom` means no ROM has been seen yet, which is why an empty word is
            // refused below.
            if (!options.rom.empty())
                return usage_error("only one ROM can be run; '" + printable_word(word) +
                                   "' is a second");
            if (word.empty()) return usage_error("the ROM path is empty");
            options.rom = word;
            continue;
        }
        const OptionRow* row = find_option(word);
        if (row == nullptr) return usage_error("unknown option '" + printable_word(word) + "'");
        const std::string name(row->name);
        if (!seen.insert(row->name).second) return usage_error(name + " given twice");
        // Help is only remembered here: the remaining words are still checked, and an error among
        // them wins over the help text.
        if (row->kind == OptionKind::help) help = true;
        if (row->kind == OptionKind::flag) options.*row->flag = true;
        if (!takes_value(row->kind)) continue;
        if (i + 1 >= argc) return usage_error(name + " needs a value");
        // The next word is the value whatever it looks like: "--png --bench" names a file
        // "--bench".
        const std::string_view value = argv[++i];
        // An empty path has to stop here, because the runner reads an empty path member as the
        // option not being given.
        if (row->kind == OptionKind::path && value.empty())
            return usage_error(name + ": the path is empty");
        const std::string wanted = store_value(*row, value, options);
        if (!wanted.empty())
            return usage_error(name + ": '" + printable_word(value) + "' is not " + wanted);
    }
    // Comes before the ROM check so that "--help" works alone.
    if (help) return {ParseOutcome::help, {}};
    if (options.rom.empty()) return usage_error("no ROM given");
    return {};
}

const char* runner_usage_text() { return usage_text; }

}  // namespace tarnwick
