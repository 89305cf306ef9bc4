// The desktop keyboard: key events of the watched window kept in a table by
// DirectInput scan code; every key reads as up while the window lacks focus.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <atomic>
#include <cstdint>

#include "host/input/input.h"
#include "host/input/qt/key_codes.h"

class QKeyEvent;
class QWidget;

namespace tarnwick {

class QtKeyboard final : public QObject, public QAbstractNativeEventFilter, public KeyboardDevice {
    Q_OBJECT
   public:
    // Watches `window`'s key and focus events (window thread). The events are
    // taken from the whole application, so that a key reaches the table
    // whichever child (the menu bar too) has the focus. `keys` says how the
    // platform numbers native key codes; by default the running platform's.
    explicit QtKeyboard(QWidget* window, NativeKeys keys = running_platform_keys());
    ~QtKeyboard() override;
    bool acquire(bool on) override;
    // Emulation thread: a snapshot of the table.
    DeviceRead read(std::uint8_t (&state)[256]) override;

    static NativeKeys running_platform_keys();

    // Window thread: the platform's own events, for focus changes that Qt
    // reports late or not at all.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    void note_key(const QObject* watched, const QKeyEvent& event, bool down);
    bool belongs_to_window(const QObject* watched) const;
    // Every key up: focus gone, application inactive, device released.
    void release_all();

    QWidget* window_;
    NativeKeys keys_;
    std::atomic<bool> acquired_{false};
    // 256 bits, one per scan code; written on the window thread only.
    std::atomic<std::uint64_t> down_[4] = {};
};

}  // namespace tarnwick
