// The desktop keyboard: key events of the watched window kept in a table by
// DirectInput scan code; every key reads as up while the window lacks focus.
#pragma once

#include <QObject>

#include "host/input/input.h"

class QWidget;

namespace tarnwick {

class QtKeyboard final : public QObject, public KeyboardDevice {
    Q_OBJECT
   public:
    // Watches `window`'s key and focus events (window thread).
    explicit QtKeyboard(QWidget* window);
    ~QtKeyboard() override;
    bool acquire(bool on) override;
    // Emulation thread: a snapshot of the table.
    DeviceRead read(std::uint8_t (&state)[256]) override;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace tarnwick
