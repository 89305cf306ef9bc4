// tarnwick: the desktop program.
#include "shell/emulator_app.h"

int main(int argc, char** argv) {
    tarnwick::CEmulatorApp app(argc, argv);
    if (!app.init_instance()) return app.usage_status();
    return app.exec();
}
