#include "shell/emulator_app.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/main_frame.h"

namespace tarnwick {

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_DISPLAY = 1;

struct CommandLine {
    int status = 0;    // what to exit with when `run` is false
    bool run = false;  // open the window
    QString rom;
};

// Help and usage errors are printed here; needs the application object.
CommandLine read_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnwick, a NES emulator."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("ROM"),
                                 QStringLiteral("A cartridge image (.nes) to start with."),
                                 QStringLiteral("[ROM]"));
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString problem = parser.errorText().isEmpty()
                                    ? QStringLiteral("at most one ROM may be given")
                                    : parser.errorText();
        std::fprintf(stderr, "tarnwick: %s\n%s", qPrintable(problem),
                     qPrintable(parser.helpText()));
        return {EXIT_USAGE, false, {}};
    }
    // --help-all would list the toolkit's options too; ours are what matters here.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return {0, false, {}};
    }
    const QStringList roms = parser.positionalArguments();
    return {0, true, roms.isEmpty() ? QString() : roms.front()};
}

bool set_in_environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool display_available(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) return true;
    return set_in_environment("DISPLAY") || set_in_environment("WAYLAND_DISPLAY") ||
           set_in_environment("QT_QPA_PLATFORM");
}

// Without a display the toolkit would abort; the command line is still read,
// so that --help works everywhere.
int run_without_display(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tarnwick"));
    const CommandLine command_line = read_command_line(QCoreApplication::arguments());
    if (!command_line.run) return command_line.status;
    std::fputs(
        "tarnwick: there is no display to open the window on (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set); tarnwick-run plays a cartridge without a window\n",
        stderr);
    return EXIT_NO_DISPLAY;
}

CEmulatorApp::CEmulatorApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tarnwick"));
    setDesktopFileName(QStringLiteral("tarnwick"));
}

// The window goes before the application it lives in.
CEmulatorApp::~CEmulatorApp() { frame_.reset(); }

bool CEmulatorApp::init_instance() {
    const CommandLine command_line = read_command_line(arguments());
    if (!command_line.run) {
        usage_status_ = command_line.status;
        return false;
    }
    frame_ = std::make_unique<CMainFrame>(command_line.rom);
    frame_->show();
    return true;
}

}  // namespace tarnwick
