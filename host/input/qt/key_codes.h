// From Qt's key events to DirectInput keyboard scan codes.
#pragma once

#include <QStringView>
#include <Qt>
#include <cstdint>

namespace tarnwick {

// How a platform numbers the keys in QKeyEvent::nativeScanCode().
enum class NativeKeys {
    evdev_plus_8,  // xkb key codes (xcb, Wayland): the kernel's key code + 8
    unknown,       // only Qt's key values are known
};

NativeKeys native_keys_of(QStringView platform_name);

// The scan code of a native key code, 0 when it is no key of the table.
int scan_code_from_native(std::uint32_t native, NativeKeys keys);
// The scan code of a Qt key; keypad keys are told apart by the modifier.
// A key that is on both sides (Shift, Control, Alt) gives its left one.
int scan_code_from_qt_key(int key, Qt::KeyboardModifiers modifiers);
// The native code first, Qt's key when the native code is unknown; 0 for neither.
int scan_code_for(std::uint32_t native, int key, Qt::KeyboardModifiers modifiers, NativeKeys keys);

}  // namespace tarnwick
