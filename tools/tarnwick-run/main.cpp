// tarnwick-run: the headless runner. This thread plays the window thread's
// part: it sets up the display and the input, starts the emulation thread
// the desktop uses, serves the window channel until the run ends, and then
// reports what the run left behind.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "core/cartridge/mapper.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/display/headless_screen.h"
#include "host/display/presenter.h"
#include "host/input/input.h"
#include "host/input/scripted_keyboard.h"
#include "platform/message_box.h"
#include "run/emulation.h"
#include "tools/tarnwick-run/options.h"
#include "tools/tarnwick-run/output_file.h"
#include "tools/tarnwick-run/session.h"

namespace tarnwick {

namespace {

constexpr int EXIT_RUN_DONE = 0;
constexpr int EXIT_RUN_FAILED = 1;
constexpr int EXIT_USAGE = 2;

void complain(const std::string& message) {
    std::fprintf(stderr, "tarnwick-run: %s\n", message.c_str());
}

int serve_window_request(const WindowRequest& request) {
    switch (request.kind) {
        case WM_APP_TOGGLE_DISPLAY: answer_toggle_display(); return 0;
        case WM_CLOSE: run_flag.store(0); return 0;
        case WINDOW_MESSAGE_BOX:
            return headless_message_box(request.text, request.caption, request.flags);
    }
    return 0;
}

// The exit status of a schedule that cannot be used; 0 when it can.
int load_schedule(const std::string& path, InputSchedule& schedule) {
    if (path.empty()) return 0;
    std::string error;
    switch (read_schedule_file(path, schedule, error)) {
        case ScheduleRead::read: return 0;
        case ScheduleRead::unreadable:
            complain("cannot read the controller schedule '" + path + "': " + error);
            return EXIT_RUN_FAILED;
        case ScheduleRead::not_understood: break;
    }
    complain(path + ": " + error);
    return EXIT_USAGE;
}

std::string mode_text(const DisplayMode& mode) {
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" +
           std::to_string(mode.bits);
}

// The desktop offers only the modes of its list; so does the runner.
bool mode_offered(const FullScreenMode& wanted, ScreenBackend& screen) {
    std::string offered;
    for (const DisplayMode& mode : screen.display_modes()) {
        if (mode.width == wanted.width && mode.height == wanted.height && mode.bits == wanted.bits)
            return true;
        offered += (offered.empty() ? "" : " ") + mode_text(mode);
    }
    complain("--fullscreen: " + mode_text({wanted.width, wanted.height, wanted.bits, 0}) +
             " is not a display mode; the modes are: " + offered);
    return false;
}

// The window set-up in the chosen format, then, when asked, the switch to
// full screen through the procedure the desktop's switch runs, before the
// first frame so that every frame is presented in that mode.
bool set_up_display(const RunnerOptions& options) {
    if (display_setup(0) == 0) {
        complain("the display could not be set up");
        return false;
    }
    pacing_enabled.store(false);
    show_fps.store(options.show_fps ? 1 : 0);
    app_active.store(1);
    if (!options.fullscreen) return true;
    fullscreen_width = options.fullscreen->width;
    fullscreen_height = options.fullscreen->height;
    fullscreen_bpp = options.fullscreen->bits;
    fullscreen_refresh = 0;
    toggle_display_mode();
    const Surface* shown = shown_surface();
    if (shown != nullptr && shown->width() == fullscreen_width &&
        shown->height() == fullscreen_height)
        return true;
    complain("the display refused the full-screen mode");
    return false;
}

void tear_down_display() {
    release_surfaces();
    display_shutdown();
}

// The files the options name, open from before the run until its report.
struct Outputs {
    OutputFile trace;
    OutputFile png;
};

bool put_in_place(OutputFile& file, const std::string& what, const std::string& path) {
    std::string error;
    if (file.commit(error)) return true;
    complain("cannot write " + what + " to '" + path + "': " + error);
    return false;
}

bool write_picture(const RunnerOptions& options, const SessionResult& result, OutputFile& png) {
    if (result.picture_lost) {
        complain("not enough memory to capture the picture for '" + options.png_path + "'");
        return false;
    }
    std::string error;
    if (write_png(png.stream(), result.picture, error))
        return put_in_place(png, "the picture", options.png_path);
    complain("cannot write the picture to '" + options.png_path + "': " + error);
    return false;
}

// Prints what was asked for; the exit status of the whole run.
int report(const RunnerOptions& options, const SessionResult& result, double seconds,
           Outputs& outputs) {
    int status = EXIT_RUN_DONE;
    if (options.blargg && result.blargg.signature) {
        std::fputs(result.blargg.text.c_str(), stdout);
        if (!result.blargg.text.empty() && result.blargg.text.back() != '\n')
            std::fputc('\n', stdout);
    }
    if (options.frame_hash && result.captured)
        std::printf("%s\n", frame_hash_text(result.hash).c_str());
    if (options.frame_hash && !result.captured) {
        complain("the run ended before a frame could be hashed");
        status = EXIT_RUN_FAILED;
    }
    if (options.bench)
        std::printf("frames=%llu seconds=%.3f fps=%.1f\n",
                    static_cast<unsigned long long>(result.frames), seconds,
                    seconds > 0 ? static_cast<double>(result.frames) / seconds : 0.0);
    if (!options.trace_path.empty()) {
        if (result.trace_failed) {
            complain("the trace could not be written to '" + options.trace_path + "'");
            status = EXIT_RUN_FAILED;
        } else if (!put_in_place(outputs.trace, "the trace", options.trace_path)) {
            status = EXIT_RUN_FAILED;
        }
    }
    if (!options.png_path.empty() && !write_picture(options, result, outputs.png))
        status = EXIT_RUN_FAILED;
    if (status != EXIT_RUN_DONE || !options.blargg) return status;
    if (result.blargg_reported) return result.blargg.status;
    complain("the test program reported no result in " + std::to_string(result.frames) + " frames");
    return EXIT_RUN_FAILED;
}

struct RunOutcome {
    const SessionResult* result;
    double seconds;
    bool started;
};

RunOutcome run_cartridge(const RunnerOptions& options, const InputSchedule& schedule,
                         std::FILE* trace) {
    ScriptedKeyboard keyboard;
    input.create(&keyboard, nullptr);
    input.acquire(true);
    session_begin({&options, &schedule, &keyboard, trace});
    EmulationThread thread;
    const bool started = thread.start(options.rom);
    if (started) thread.wait(serve_window_request);
    const auto ended = std::chrono::steady_clock::now();
    const SessionResult& result = session_end();
    input.shutdown();
    const std::chrono::duration<double> seconds = ended - result.started;
    return {&result, result.reset_seen ? seconds.count() : 0.0, started};
}

bool open_output(OutputFile& file, const std::string& what, const std::string& path) {
    std::string error;
    if (path.empty() || file.open(path, error)) return true;
    complain("cannot write " + what + " to '" + path + "': " + error);
    return false;
}

// Everything the options name is checked before the run starts, so a long
// run never ends in an error that was known at its start. The exit status
// of the first problem; 0 when there is none.
int prepare(const RunnerOptions& options, ScreenBackend& screen, InputSchedule& schedule,
            Outputs& outputs) {
    if (options.fullscreen && !mode_offered(*options.fullscreen, screen)) return EXIT_USAGE;
    if (const int status = load_schedule(options.input_path, schedule); status != 0) return status;
    if (!open_output(outputs.trace, "the trace", options.trace_path) ||
        !open_output(outputs.png, "the picture", options.png_path))
        return EXIT_RUN_FAILED;
    return 0;
}

// Whatever reached standard output must have been written.
int check_stdout(int status) {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return status;
    complain(std::string("cannot write to standard output: ") +
             std::strerror(errno != 0 ? errno : EIO));
    return EXIT_RUN_FAILED;
}

int run(int argc, char** argv) {
    RunnerOptions options;
    const ParseResult parsed = parse_runner_options(argc, argv, options);
    if (parsed.outcome == ParseOutcome::help) {
        std::fputs(runner_usage_text(), stdout);
        return check_stdout(EXIT_RUN_DONE);
    }
    if (parsed.outcome == ParseOutcome::usage_error) {
        complain(parsed.error);
        std::fputs(runner_usage_text(), stderr);
        return EXIT_USAGE;
    }
    PixelFormat desktop;
    pixel_format_for_bits(options.surface_bits, desktop);
    HeadlessScreen screen(desktop);
    InputSchedule schedule;
    Outputs outputs;
    if (const int status = prepare(options, screen, schedule, outputs); status != 0) return status;

    mapper_trace_enabled = options.mapper_trace;
    // The block copy and the row comparison are chosen once, before any
    // emulation, as the desktop does.
    choose_processor_variants();
    window_channel_attach({});
    display_create(&screen);
    int status = EXIT_RUN_FAILED;
    if (set_up_display(options)) {
        const RunOutcome outcome = run_cartridge(options, schedule, outputs.trace.stream());
        if (!outcome.started)
            complain("cannot start the emulation thread: the system refused a new thread");
        // Without a reset the loader refused the cartridge and has said why.
        if (outcome.result->reset_seen)
            status = report(options, *outcome.result, outcome.seconds, outputs);
    }
    tear_down_display();
    window_channel_detach();
    return check_stdout(status);
}

}  // namespace

}  // namespace tarnwick

int main(int argc, char** argv) {
    try {
        return tarnwick::run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("tarnwick-run: not enough memory\n", stderr);
        return 1;
    }
}
