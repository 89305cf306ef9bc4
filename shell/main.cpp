// tarnwick: the desktop program.
#include "shell/emulator_app.h"

int main(int argc, char** argv) {
    if (!tarnwick::display_available(argc, argv)) return tarnwick::run_without_display(argc, argv);
    tarnwick::CEmulatorApp app(argc, argv);
    // False also covers --help, for which usage_status() is 0 and the program exits successfully.
    if (!app.init_instance()) return app.usage_status();
    return app.exec();
}
