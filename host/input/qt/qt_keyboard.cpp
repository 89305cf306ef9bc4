// Placeholder until the desktop keyboard is built: every key reads as up.
#include "host/input/qt/qt_keyboard.h"

#include <cstring>

namespace tarnwick {

QtKeyboard::QtKeyboard(QWidget*) {}
QtKeyboard::~QtKeyboard() = default;
bool QtKeyboard::acquire(bool) { return true; }
DeviceRead QtKeyboard::read(std::uint8_t (&state)[256]) {
    std::memset(state, 0, sizeof state);
    return DeviceRead::ok;
}
bool QtKeyboard::eventFilter(QObject*, QEvent*) { return false; }

}  // namespace tarnwick
