#include "host/input/qt/qt_keyboard.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace tarnwick {

namespace {

// The X protocol's code of a FocusOut event, in the low 7 bits of an event's first byte.
constexpr std::uint8_t X_FOCUS_OUT = 10;

}  // namespace

QtKeyboard::QtKeyboard(QWidget* window, NativeKeys keys) : window_(window), keys_(keys) {
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtKeyboard::~QtKeyboard() = default;

NativeKeys QtKeyboard::running_platform_keys() {
    return native_keys_of(QGuiApplication::platformName());
}

bool QtKeyboard::acquire(bool on) {
    acquired_.store(on);
    if (!on) release_all();
    return true;
}

DeviceRead QtKeyboard::read(std::uint8_t (&state)[256]) {
    std::uint64_t words[4];
    for (int i = 0; i < 4; ++i) words[i] = down_[i].load(std::memory_order_relaxed);
    // An unacquired keyboard reads as all keys up.
    if (!acquired_.load()) words[0] = words[1] = words[2] = words[3] = 0;
    for (int code = 0; code < 256; ++code)
        state[code] = ((words[code >> 6] >> (code & 63)) & 1) != 0 ? 0x80 : 0;
    return DeviceRead::ok;
}

bool QtKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // Not the shortcut override requests: they lack the native code, so
        // their key could differ from the one the release names.
        case QEvent::KeyPress: note_key(watched, *static_cast<QKeyEvent*>(event), true); break;
        case QEvent::KeyRelease: note_key(watched, *static_cast<QKeyEvent*>(event), false); break;
        case QEvent::WindowDeactivate:
            if (watched == window_) release_all();
            break;
        // Entering or leaving full screen: the keys held for the switch read
        // as up until pressed again, so one Alt+Enter switches only once.
        case QEvent::WindowStateChange:
            if (watched == window_) release_all();
            break;
        case QEvent::ApplicationDeactivate: release_all(); break;
        case QEvent::ApplicationStateChange:
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
                Qt::ApplicationActive)
                release_all();
            break;
        default: break;
    }
    // Only watching: every event goes on to its receiver.
    return false;
}

bool QtKeyboard::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    // Under X, Qt waits a moment before it reports a lost focus and drops the
    // report when the focus comes straight back; a key may have been released
    // in another window meanwhile. X's own focus-out event is seen at once.
    if (type == "xcb_generic_event_t" && message != nullptr &&
        (*static_cast<const std::uint8_t*>(message) & 0x7F) == X_FOCUS_OUT)
        release_all();
    return false;
}

void QtKeyboard::note_key(const QObject* watched, const QKeyEvent& event, bool down) {
    // The key stays down from its first press to its real release, whatever
    // the platform sends in between while it repeats.
    if (event.isAutoRepeat()) return;
    const int code = scan_code_for(event.nativeScanCode(), event.key(), event.modifiers(), keys_);
    if (code <= 0 || code > 255) return;
    const std::uint64_t bit = std::uint64_t{1} << (code & 63);
    if (!down) {
        // A release counts wherever it lands, so no key can stay stuck.
        down_[code >> 6].fetch_and(~bit);
        return;
    }
    if (belongs_to_window(watched)) down_[code >> 6].fetch_or(bit);
}

bool QtKeyboard::belongs_to_window(const QObject* watched) const {
    if (window_ == nullptr) return true;
    if (const auto* widget = qobject_cast<const QWidget*>(watched))
        return widget->window() == window_;
    if (const auto* handle = qobject_cast<const QWindow*>(watched))
        return handle == window_->windowHandle();
    return false;
}

void QtKeyboard::release_all() {
    for (auto& word : down_) word.store(0);
}

}  // namespace tarnwick
