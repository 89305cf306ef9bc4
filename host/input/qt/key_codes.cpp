/*
 * Turns Qt key events into DirectInput scan codes by searching one constant table. scan_code_for
 * asks scan_code_from_native first and falls back on scan_code_from_qt_key when that finds
 * nothing. Zero stands for "no key" in the arguments, in the table's optional columns and in the
 * results, so each lookup has to keep zero from matching a row. No state is kept between calls, so
 * they need no set order.
 */
#include "host/input/qt/key_codes.h"

namespace tarnwick {

namespace {

struct KeyRow {
    int scan_code;  // DirectInput
    int evdev;      // the kernel's key code; 0 where a row adds only a Qt key
    int qt_key;     // 0 where Qt has no value of its own for the key
    // Tells apart keys that share a Qt value: Key_7 is 0x08 in the main block and 0x47 on the
    // keypad.
    bool keypad;
};

// Scan code and kernel code are equal up to 0x58, apart from the added Backtab row, and part from
// 0x9C on: Up is 0xC8 but 103. Each pair of nonzero qt_key and keypad occurs once, so row order
// does not change a result. A new row must keep that true, since the compile-time check below does
// not look at the Qt columns.
constexpr KeyRow key_rows[] = {
    {0x01, 1, Qt::Key_Escape, false},
    {0x02, 2, Qt::Key_1, false},
    {0x03, 3, Qt::Key_2, false},
    {0x04, 4, Qt::Key_3, false},
    {0x05, 5, Qt::Key_4, false},
    {0x06, 6, Qt::Key_5, false},
    {0x07, 7, Qt::Key_6, false},
    {0x08, 8, Qt::Key_7, false},
    {0x09, 9, Qt::Key_8, false},
    {0x0A, 10, Qt::Key_9, false},
    {0x0B, 11, Qt::Key_0, false},
    {0x0C, 12, Qt::Key_Minus, false},
    {0x0D, 13, Qt::Key_Equal, false},
    {0x0E, 14, Qt::Key_Backspace, false},
    {0x0F, 15, Qt::Key_Tab, false},
    {0x0F, 0, Qt::Key_Backtab, false},  // Shift+Tab
    {0x10, 16, Qt::Key_Q, false},
    {0x11, 17, Qt::Key_W, false},
    {0x12, 18, Qt::Key_E, false},
    {0x13, 19, Qt::Key_R, false},
    {0x14, 20, Qt::Key_T, false},
    {0x15, 21, Qt::Key_Y, false},
    {0x16, 22, Qt::Key_U, false},
    {0x17, 23, Qt::Key_I, false},
    {0x18, 24, Qt::Key_O, false},
    {0x19, 25, Qt::Key_P, false},
    {0x1A, 26, Qt::Key_BracketLeft, false},
    {0x1B, 27, Qt::Key_BracketRight, false},
    {0x1C, 28, Qt::Key_Return, false},
    {0x1D, 29, Qt::Key_Control, false},
    {0x1E, 30, Qt::Key_A, false},
    {0x1F, 31, Qt::Key_S, false},
    {0x20, 32, Qt::Key_D, false},
    {0x21, 33, Qt::Key_F, false},
    {0x22, 34, Qt::Key_G, false},
    {0x23, 35, Qt::Key_H, false},
    {0x24, 36, Qt::Key_J, false},
    {0x25, 37, Qt::Key_K, false},
    {0x26, 38, Qt::Key_L, false},
    {0x27, 39, Qt::Key_Semicolon, false},
    {0x28, 40, Qt::Key_Apostrophe, false},
    {0x29, 41, Qt::Key_QuoteLeft, false},
    {0x2A, 42, Qt::Key_Shift, false},
    {0x2B, 43, Qt::Key_Backslash, false},
    {0x2C, 44, Qt::Key_Z, false},
    {0x2D, 45, Qt::Key_X, false},
    {0x2E, 46, Qt::Key_C, false},
    {0x2F, 47, Qt::Key_V, false},
    {0x30, 48, Qt::Key_B, false},
    {0x31, 49, Qt::Key_N, false},
    {0x32, 50, Qt::Key_M, false},
    {0x33, 51, Qt::Key_Comma, false},
    {0x34, 52, Qt::Key_Period, false},
    {0x35, 53, Qt::Key_Slash, false},
    {0x36, 54, 0, false},  // right Shift
    {0x37, 55, Qt::Key_Asterisk, true},
    {0x38, 56, Qt::Key_Alt, false},
    {0x39, 57, Qt::Key_Space, false},
    {0x3A, 58, Qt::Key_CapsLock, false},
    {0x3B, 59, Qt::Key_F1, false},
    {0x3C, 60, Qt::Key_F2, false},
    {0x3D, 61, Qt::Key_F3, false},
    {0x3E, 62, Qt::Key_F4, false},
    {0x3F, 63, Qt::Key_F5, false},
    {0x40, 64, Qt::Key_F6, false},
    {0x41, 65, Qt::Key_F7, false},
    {0x42, 66, Qt::Key_F8, false},
    {0x43, 67, Qt::Key_F9, false},
    {0x44, 68, Qt::Key_F10, false},
    {0x45, 69, Qt::Key_NumLock, false},
    {0x46, 70, Qt::Key_ScrollLock, false},
    {0x47, 71, Qt::Key_7, true},
    {0x48, 72, Qt::Key_8, true},
    {0x49, 73, Qt::Key_9, true},
    {0x4A, 74, Qt::Key_Minus, true},
    {0x4B, 75, Qt::Key_4, true},
    {0x4C, 76, Qt::Key_5, true},
    {0x4D, 77, Qt::Key_6, true},
    {0x4E, 78, Qt::Key_Plus, true},
    {0x4F, 79, Qt::Key_1, true},
    {0x50, 80, Qt::Key_2, true},
    {0x51, 81, Qt::Key_3, true},
    {0x52, 82, Qt::Key_0, true},
    {0x53, 83, Qt::Key_Period, true},
    {0x56, 86, 0, false},  // the extra key beside left Shift on ISO keyboards
    {0x57, 87, Qt::Key_F11, false},
    {0x58, 88, Qt::Key_F12, false},
    {0x9C, 96, Qt::Key_Enter, true},
    {0x9D, 97, 0, false},  // right Control
    {0xB5, 98, Qt::Key_Slash, true},
    {0xB7, 99, Qt::Key_Print, false},
    {0xB8, 100, Qt::Key_AltGr, false},
    {0xC5, 119, Qt::Key_Pause, false},
    {0xC7, 102, Qt::Key_Home, false},
    {0xC8, 103, Qt::Key_Up, false},
    {0xC9, 104, Qt::Key_PageUp, false},
    {0xCB, 105, Qt::Key_Left, false},
    {0xCD, 106, Qt::Key_Right, false},
    {0xCF, 107, Qt::Key_End, false},
    {0xD0, 108, Qt::Key_Down, false},
    {0xD1, 109, Qt::Key_PageDown, false},
    {0xD2, 110, Qt::Key_Insert, false},
    {0xD3, 111, Qt::Key_Delete, false},
    {0xDB, 125, Qt::Key_Super_L, false},
    {0xDC, 126, Qt::Key_Super_R, false},
    {0xDD, 127, Qt::Key_Menu, false},
};

// Compares every row with every other, by address so that a row never clashes with itself. Rows
// with evdev 0 are left out because they repeat a scan code on purpose: Backtab shares 0x0F with
// Tab.
constexpr bool native_codes_unique() {
    for (const KeyRow& a : key_rows)
        for (const KeyRow& b : key_rows)
            if (&a != &b && a.evdev != 0 && b.evdev != 0 &&
                (a.evdev == b.evdev || a.scan_code == b.scan_code))
                return false;
    return true;
}
static_assert(native_codes_unique(), "one row per key and per scan code");

// Key codes below this are not keys in xkb's numbering.
constexpr std::uint32_t XKB_OFFSET = 8;

}  // namespace

// The names must match exactly; any other platform gets unknown, which sends its keys through the
// Qt lookup.
NativeKeys native_keys_of(QStringView platform_name) {
    if (platform_name == u"xcb" || platform_name == u"wayland") return NativeKeys::evdev_plus_8;
    return NativeKeys::unknown;
}

int scan_code_from_native(std::uint32_t native, NativeKeys keys) {
    // Values below the offset would wrap around in the unsigned subtraction. The offset itself
    // would become 0 and match the Backtab row, giving 0x0F for no key at all.
    if (keys != NativeKeys::evdev_plus_8 || native <= XKB_OFFSET) return 0;
    // A native code of 111 becomes 103, which the table lists as Up, 0xC8.
    const auto evdev = static_cast<int>(native - XKB_OFFSET);
    for (const KeyRow& row : key_rows)
        if (row.evdev == evdev) return row.scan_code;
    return 0;
}

int scan_code_from_qt_key(int key, Qt::KeyboardModifiers modifiers) {
    // Rows without a Qt value hold 0, so an unknown key would otherwise come out as right Shift,
    // 0x36.
    if (key == 0) return 0;
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // The exact match goes first, because ignoring the modifier at once would turn keypad 7 into
    // the main block's 7. A key listed on both sides is always settled here. The second loop
    // therefore only serves keys with a single kind of row, such as Key_Up arriving with the
    // keypad modifier, which still gives 0xC8.
    for (const KeyRow& row : key_rows)
        if (row.qt_key == key && row.keypad == keypad) return row.scan_code;
    // Some platforms mark more keys as keypad keys than the table does.
    for (const KeyRow& row : key_rows)
        if (row.qt_key == key) return row.scan_code;
    return 0;
}

int scan_code_for(std::uint32_t native, int key, Qt::KeyboardModifiers modifiers, NativeKeys keys) {
    // The native code names the physical key, which Qt's value may not: right Control is 97 and
    // gives 0x9D, while Key_Control can only give the left one, 0x1D.
    const int from_native = scan_code_from_native(native, keys);
    return from_native != 0 ? from_native : scan_code_from_qt_key(key, modifiers);
}

}  // namespace tarnwick
