#include "tools/tarnwick-run/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <set>
#include <string_view>

namespace tarnwick {

namespace {

constexpr const char* usage_text =
    "Usage: tarnwick-run [OPTION]... ROM\n"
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
    "\n"
    "Exit status: 0 after a run, 1 when the cartridge could not be loaded or a file could\n"
    "not be written, 2 for a usage error, the test's status with --blargg.\n";

constexpr int max_mode_side = 8192;

bool parse_decimal(std::string_view text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value <= max;
}

bool parse_hex_address(std::string_view text, std::uint16_t& address) {
    if (text.starts_with("$"))
        text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 4) return false;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    address = static_cast<std::uint16_t>(value);
    return true;
}

bool valid_bits(std::uint64_t bits) {
    constexpr std::array<std::uint64_t, 5> accepted = {8, 15, 16, 24, 32};
    return std::find(accepted.begin(), accepted.end(), bits) != accepted.end();
}

bool parse_mode(std::string_view text, FullScreenMode& mode) {
    std::array<std::uint64_t, 3> parts{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t cut = i + 1 < parts.size() ? text.find('x') : text.size();
        if (cut == std::string_view::npos) return false;
        if (!parse_decimal(text.substr(0, cut), max_mode_side, parts[i]) || parts[i] == 0) return false;
        text.remove_prefix(std::min(cut + 1, text.size()));
    }
    if (!valid_bits(parts[2])) return false;
    mode = {static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2])};
    return true;
}

// Stores one option's value; false (with `error` set) when the value is refused.
using ValueSetter = std::function<bool(RunnerOptions&, std::string_view, std::string& error)>;

struct OptionRow {
    std::string_view name;
    bool takes_value;
    ValueSetter set;
};

bool refuse(std::string& error, std::string_view name, std::string_view value, std::string_view wanted) {
    error = std::string(name) + ": '" + std::string(value) + "' is not " + std::string(wanted);
    return false;
}

bool set_flag(bool& flag) {
    flag = true;
    return true;
}

const std::array<OptionRow, 14>& option_table() {
    static const std::array<OptionRow, 14> rows = {{
        {"--frames", true,
         [](RunnerOptions& o, std::string_view v, std::string& e) {
             std::uint64_t n = 0;
             if (!parse_decimal(v, std::numeric_limits<std::uint32_t>::max(), n) || n == 0)
                 return refuse(e, "--frames", v, "a frame count of at least 1");
             o.frames = static_cast<std::uint32_t>(n);
             return true;
         }},
        {"--png", true, [](RunnerOptions& o, std::string_view v, std::string&) { o.png_path = v; return true; }},
        {"--frame-hash", false, [](RunnerOptions& o, std::string_view, std::string&) { return set_flag(o.frame_hash); }},
        {"--surface", true,
         [](RunnerOptions& o, std::string_view v, std::string& e) {
             std::uint64_t bits = 0;
             if (!parse_decimal(v, 32, bits) || !valid_bits(bits))
                 return refuse(e, "--surface", v, "one of 8, 15, 16, 24 and 32");
             o.surface_bits = static_cast<int>(bits);
             return true;
         }},
        {"--fullscreen", true,
         [](RunnerOptions& o, std::string_view v, std::string& e) {
             FullScreenMode mode;
             if (!parse_mode(v, mode)) return refuse(e, "--fullscreen", v, "a mode WIDTHxHEIGHTxBITS");
             o.fullscreen = mode;
             return true;
         }},
        {"--show-fps", false, [](RunnerOptions& o, std::string_view, std::string&) { return set_flag(o.show_fps); }},
        {"--input", true, [](RunnerOptions& o, std::string_view v, std::string&) { o.input_path = v; return true; }},
        {"--trace", true, [](RunnerOptions& o, std::string_view v, std::string&) { o.trace_path = v; return true; }},
        {"--start", true,
         [](RunnerOptions& o, std::string_view v, std::string& e) {
             std::uint16_t address = 0;
             if (!parse_hex_address(v, address)) return refuse(e, "--start", v, "a hexadecimal address");
             o.start_address = address;
             return true;
         }},
        {"--max-instructions", true,
         [](RunnerOptions& o, std::string_view v, std::string& e) {
             std::uint64_t n = 0;
             if (!parse_decimal(v, std::numeric_limits<std::uint64_t>::max(), n))
                 return refuse(e, "--max-instructions", v, "an instruction count");
             o.max_instructions = n;
             return true;
         }},
        {"--blargg", false, [](RunnerOptions& o, std::string_view, std::string&) { return set_flag(o.blargg); }},
        {"--bench", false, [](RunnerOptions& o, std::string_view, std::string&) { return set_flag(o.bench); }},
        {"--mapper-trace", false,
         [](RunnerOptions& o, std::string_view, std::string&) { return set_flag(o.mapper_trace); }},
        {"--help", false, nullptr},
    }};
    return rows;
}

const OptionRow* find_option(std::string_view name) {
    if (name == "-h") name = "--help";
    for (const OptionRow& row : option_table())
        if (row.name == name) return &row;
    return nullptr;
}

ParseResult usage_error(std::string message) { return {ParseOutcome::usage_error, std::move(message)}; }

}  // namespace

ParseResult parse_runner_options(int argc, const char* const* argv, RunnerOptions& options) {
    std::set<std::string_view> seen;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (!word.starts_with("-")) {
            if (!options.rom.empty()) return usage_error("only one ROM can be run, '" + std::string(word) + "' is a second");
            options.rom = word;
            continue;
        }
        const OptionRow* row = find_option(word);
        if (row == nullptr) return usage_error("unknown option '" + std::string(word) + "'");
        if (!seen.insert(row->name).second) return usage_error(std::string(row->name) + " given twice");
        if (row->set == nullptr) {
            help = true;
            continue;
        }
        std::string_view value;
        if (row->takes_value) {
            if (i + 1 >= argc) return usage_error(std::string(row->name) + " needs a value");
            value = argv[++i];
        }
        std::string error;
        if (!row->set(options, value, error)) return usage_error(error);
    }
    if (help) return {ParseOutcome::help, {}};
    if (options.rom.empty()) return usage_error("no ROM given");
    return {};
}

const char* runner_usage_text() { return usage_text; }

}  // namespace tarnwick
