#include "shell/emulator_app.h"

#include <QCommandLineParser>
#include <cstdio>

#include "shell/main_frame.h"

namespace tarnwick {

namespace {

constexpr int EXIT_USAGE = 2;

}  // namespace

CEmulatorApp::CEmulatorApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tarnwick"));
    setDesktopFileName(QStringLiteral("tarnwick"));
}

// The window goes before the application it lives in.
CEmulatorApp::~CEmulatorApp() { frame_.reset(); }

bool CEmulatorApp::init_instance() {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarnwick, a NES emulator."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("ROM"),
                                 QStringLiteral("A cartridge image (.nes) to start with."),
                                 QStringLiteral("[ROM]"));
    if (!parser.parse(arguments()) || parser.positionalArguments().size() > 1) {
        const QString problem = parser.errorText().isEmpty()
                                    ? QStringLiteral("at most one ROM may be given")
                                    : parser.errorText();
        std::fprintf(stderr, "tarnwick: %s\n%s", qPrintable(problem),
                     qPrintable(parser.helpText()));
        usage_status_ = EXIT_USAGE;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        usage_status_ = 0;
        return false;
    }
    const QStringList roms = parser.positionalArguments();
    frame_ = std::make_unique<CMainFrame>(roms.isEmpty() ? QString() : roms.front());
    frame_->show();
    return true;
}

}  // namespace tarnwick
