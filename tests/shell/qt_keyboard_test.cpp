// The desktop keyboard: key codes to scan codes, presses and releases from
// anywhere in the window, repeats, and every key up once the focus is gone.
#include "host/input/qt/qt_keyboard.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "host/input/input.h"
#include "host/input/qt/key_codes.h"

using namespace tarnwick;

// Checks how key events turn into scan codes and into the table of held keys that QtKeyboard
// reports. The tests send Qt events to widgets, to the window handle or to the application, never
// to the keyboard itself, and then read the whole table through down and keys_down. The code
// conversions are also called directly, from tables of rows. init builds a window and an acquired
// keyboard for each test, so no held key carries over to the next. The modifiers type is
// registered here so that a data column can hold it.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// X11 key codes (the kernel's code + 8) of the keys the program reads.
constexpr quint32 X_ESCAPE = 9, X_TAB = 23, X_RETURN = 36, X_Z = 52, X_X = 53, X_ALT_L = 64,
                  X_F4 = 70, X_F10 = 76, X_KP_ENTER = 104, X_ALT_R = 108, X_UP = 111, X_LEFT = 113,
                  X_RIGHT = 114, X_DOWN = 116;

bool down(QtKeyboard& keyboard, int scan_code) {
    // The array starts unset, so the answer depends on read filling all 256 bytes. The top bit of
    // a byte means the key is down.
    std::uint8_t state[256];
    keyboard.read(state);
    return (state[scan_code] & 0x80) != 0;
}

// Looks at the whole table, so a stray key that a check of one scan code would miss still shows up
// in the count.
int keys_down(QtKeyboard& keyboard) {
    std::uint8_t state[256];
    keyboard.read(state);
    int count = 0;
    for (const std::uint8_t byte : state) count += (byte & 0x80) != 0 ? 1 : 0;
    return count;
}

// Builds the event by hand because QTest::keyPress offers no way to set the native code or the
// repeat flag. A native code of 0 stands for none. sendEvent delivers before it returns, so the
// table can be checked on the next line.
void send_key(QObject* to, QEvent::Type type, int key, quint32 native = 0, bool repeat = false) {
    QKeyEvent event(type, key, Qt::NoModifier, native, 0, 0, QString(), repeat);
    QCoreApplication::sendEvent(to, &event);
}

}  // namespace

class QtKeyboardTest : public QObject {
    Q_OBJECT

   private slots:
    void init();
    void cleanup();

    void native_codes_data();
    void native_codes();
    void qt_keys_data();
    void qt_keys();
    void press_and_release_reach_the_table();
    void native_code_wins_over_the_qt_key();
    void every_child_counts_the_menu_bar_too();
    void another_window_presses_nothing_but_releases();
    void auto_repeat_keeps_the_key_down();
    void window_deactivation_releases_every_key();
    void full_screen_switch_releases_every_key();
    void x_focus_out_releases_every_key_data();
    void x_focus_out_releases_every_key();
    void application_deactivation_releases_every_key_data();
    void application_deactivation_releases_every_key();
    void unacquired_reads_all_up();
    void key_down_through_the_input_object();

   private:
    // Made anew by init and deleted by cleanup around each test and data row. child_ belongs to
    // window_ once it is the central widget, so it is never deleted on its own.
    QMainWindow* window_ = nullptr;
    QWidget* child_ = nullptr;
    QtKeyboard* keyboard_ = nullptr;
};

void QtKeyboardTest::init() {
    window_ = new QMainWindow;
    window_->menuBar()->addMenu("&NES");
    child_ = new QWidget;
    child_->setFixedSize(320, 240);
    window_->setCentralWidget(child_);
    // With the numbering unknown, native codes are ignored and the events made by QTest are judged
    // by their Qt key alone.
    keyboard_ = new QtKeyboard(window_, NativeKeys::unknown);
    // Without this the table reads all up, whatever is pressed.
    keyboard_->acquire(true);
}

void QtKeyboardTest::cleanup() {
    // The keyboard goes first because it was built on window_; deleting the window then takes the
    // menu bar and child_ with it.
    delete keyboard_;
    delete window_;
}

void QtKeyboardTest::native_codes_data() {
    QTest::addColumn<quint32>("native");
    QTest::addColumn<int>("scan_code");
    // The arrows need a table, not just the offset: 111 - 8 = 103, while DIK_UP is 200.
    QTest::newRow("Up") << X_UP << DIK_UP;
    QTest::newRow("Down") << X_DOWN << DIK_DOWN;
    QTest::newRow("Left") << X_LEFT << DIK_LEFT;
    QTest::newRow("Right") << X_RIGHT << DIK_RIGHT;
    QTest::newRow("Z") << X_Z << DIK_Z;
    QTest::newRow("X") << X_X << DIK_X;
    QTest::newRow("Tab") << X_TAB << DIK_TAB;
    QTest::newRow("Enter") << X_RETURN << DIK_RETURN;
    // Keypad Enter is the main Enter's code 0x1C with 0x80 added, which keeps the two keys apart.
    QTest::newRow("keypad Enter") << X_KP_ENTER << 0x9C;
    QTest::newRow("Esc") << X_ESCAPE << DIK_ESCAPE;
    QTest::newRow("F10") << X_F10 << DIK_F10;
    QTest::newRow("F4") << X_F4 << DIK_F4;
    QTest::newRow("left Alt") << X_ALT_L << DIK_LMENU;
    QTest::newRow("right Alt") << X_ALT_R << DIK_RMENU;
    // For the main block, taking off the offset is enough: 38 - 8 = 30 = 0x1E. Space likewise
    // gives 65 - 8 = 57 = 0x39.
    QTest::newRow("A") << quint32{38} << 0x1E;
    QTest::newRow("Space") << quint32{65} << 0x39;
    QTest::newRow("keypad 7") << quint32{79} << 0x47;
    QTest::newRow("F12") << quint32{96} << 0x58;
    // Another key whose code is not the plain difference: 119 - 8 = 111, yet the scan code is 0x53
    // + 0x80 = 0xD3.
    QTest::newRow("Delete") << quint32{119} << 0xD3;
    // Taking 8 from an unsigned 0 would wrap to a huge index, so codes below the offset have to be
    // caught before any lookup.
    QTest::newRow("no code") << quint32{0} << 0;
    // 8 - 8 = 0, which is no key.
    QTest::newRow("below the offset") << quint32{8} << 0;
    QTest::newRow("not in the table") << quint32{255} << 0;
}

void QtKeyboardTest::native_codes() {
    QFETCH(quint32, native);
    QFETCH(int, scan_code);
    QCOMPARE(scan_code_from_native(native, NativeKeys::evdev_plus_8), scan_code);
    // Where the platform's numbering is unknown, native codes mean nothing.
    QCOMPARE(scan_code_from_native(native, NativeKeys::unknown), 0);
}

void QtKeyboardTest::qt_keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("scan_code");
    const Qt::KeyboardModifiers none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << DIK_UP;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << DIK_DOWN;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << DIK_LEFT;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << DIK_RIGHT;
    // Some platforms set the keypad flag on the ordinary arrows, so the flag must not turn Up into
    // the keypad's 8.
    QTest::newRow("arrow marked keypad") << int(Qt::Key_Up) << keypad << DIK_UP;
    QTest::newRow("Z") << int(Qt::Key_Z) << none << DIK_Z;
    QTest::newRow("X") << int(Qt::Key_X) << none << DIK_X;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << DIK_TAB;
    // Qt reports Tab with Shift held as a key of its own, but it is the same place on the
    // keyboard. Without this row's mapping, Tab would vanish whenever Shift is down.
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                               << DIK_TAB;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << DIK_RETURN;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << 0x9C;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << DIK_ESCAPE;
    QTest::newRow("F10") << int(Qt::Key_F10) << none << DIK_F10;
    QTest::newRow("F4") << int(Qt::Key_F4) << none << DIK_F4;
    // Qt::Key_Alt does not tell left from right, so it counts as the left one; only AltGr gives
    // the right.
    QTest::newRow("Alt") << int(Qt::Key_Alt) << none << DIK_LMENU;
    QTest::newRow("AltGr") << int(Qt::Key_AltGr) << none << DIK_RMENU;
    // One Qt key, two places: the keypad flag alone decides between 0x08 in the number row and
    // 0x47 on the keypad.
    QTest::newRow("7") << int(Qt::Key_7) << none << 0x08;
    QTest::newRow("keypad 7") << int(Qt::Key_7) << keypad << 0x47;
    QTest::newRow("unknown") << int(Qt::Key_unknown) << none << 0;
    QTest::newRow("none") << 0 << none << 0;
}

void QtKeyboardTest::qt_keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, scan_code);
    QCOMPARE(scan_code_from_qt_key(key, modifiers), scan_code);
    // Native code 0 finds nothing even where the numbering is known, so the combined lookup has to
    // fall back to the Qt key and give the same answer.
    QCOMPARE(scan_code_for(0, key, modifiers, NativeKeys::evdev_plus_8), scan_code);
}

void QtKeyboardTest::press_and_release_reach_the_table() {
    QCOMPARE(keys_down(*keyboard_), 0);
    QTest::keyPress(child_, Qt::Key_Z);
    QTest::keyPress(child_, Qt::Key_Up);
    QVERIFY(down(*keyboard_, DIK_Z));
    QVERIFY(down(*keyboard_, DIK_UP));
    // The count shows that the two presses set these two entries and no others.
    QCOMPARE(keys_down(*keyboard_), 2);
    QTest::keyRelease(child_, Qt::Key_Z);
    QVERIFY(!down(*keyboard_, DIK_Z));
    QVERIFY(down(*keyboard_, DIK_UP));
    QTest::keyRelease(child_, Qt::Key_Up);
    QCOMPARE(keys_down(*keyboard_), 0);
}

void QtKeyboardTest::native_code_wins_over_the_qt_key() {
    // A second keyboard on the same window, this one trusting native codes. keyboard_ sees the
    // same events but is not looked at. As a local it is gone before cleanup deletes the window.
    QtKeyboard native(window_, NativeKeys::evdev_plus_8);
    native.acquire(true);
    // A layout where the key in Z's place types Y: the place counts.
    send_key(child_, QEvent::KeyPress, Qt::Key_Y, X_Z);
    QVERIFY(down(native, DIK_Z));
    // 0x15 is the scan code of Y, which the event's Qt key alone would have given. The native code
    // leads to 52 - 8 = 44 = 0x2C, DIK_Z.
    QVERIFY(!down(native, 0x15));
    send_key(child_, QEvent::KeyRelease, Qt::Key_Y, X_Z);
    QVERIFY(!down(native, DIK_Z));
    send_key(child_, QEvent::KeyPress, Qt::Key_AltGr, X_ALT_R);
    QVERIFY(down(native, DIK_RMENU));
}

void QtKeyboardTest::every_child_counts_the_menu_bar_too() {
    // Alt can leave the keyboard focus on the menu bar; keys there still count.
    QTest::keyPress(window_->menuBar(), Qt::Key_Alt);
    QVERIFY(down(*keyboard_, DIK_LMENU));
    QTest::keyPress(window_->menuBar(), Qt::Key_Return);
    QVERIFY(down(*keyboard_, DIK_RETURN));
    QTest::keyRelease(window_->menuBar(), Qt::Key_Return);
    QTest::keyRelease(window_->menuBar(), Qt::Key_Alt);
    QCOMPARE(keys_down(*keyboard_), 0);
    // Sent to the window itself, as the platform first delivers them.
    window_->show();
    // windowHandle() is null until the native window exists, so the window has to be shown before
    // events can be sent to it.
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // Qt may pass an event for the window on to a widget inside it, so one press can be seen
    // twice. The table holds states, not counts, so a single release still clears the key.
    send_key(window_->windowHandle(), QEvent::KeyPress, Qt::Key_F10);
    QVERIFY(down(*keyboard_, DIK_F10));
    send_key(window_->windowHandle(), QEvent::KeyRelease, Qt::Key_F10);
    QVERIFY(!down(*keyboard_, DIK_F10));
}

void QtKeyboardTest::another_window_presses_nothing_but_releases() {
    // Neither widget has a parent, so both lie outside window_.
    QMenu popup;
    QWidget other;
    QTest::keyPress(&other, Qt::Key_X);
    QVERIFY(!down(*keyboard_, DIK_X));
    // Pressed in our window, released where a menu had taken the keyboard.
    QTest::keyPress(child_, Qt::Key_Down);
    QVERIFY(down(*keyboard_, DIK_DOWN));
    // Presses are filtered by window, but releases count from anywhere. If releases were filtered
    // too, Down would stay held after the menu closed.
    QTest::keyRelease(&popup, Qt::Key_Down);
    QVERIFY(!down(*keyboard_, DIK_DOWN));
}

void QtKeyboardTest::auto_repeat_keeps_the_key_down() {
    send_key(child_, QEvent::KeyPress, Qt::Key_Right);
    for (int i = 0; i < 3; ++i) {
        // Repeats come as release and press pairs; the key never reads up between them.
        send_key(child_, QEvent::KeyRelease, Qt::Key_Right, 0, true);
        QVERIFY(down(*keyboard_, DIK_RIGHT));
        send_key(child_, QEvent::KeyPress, Qt::Key_Right, 0, true);
        QVERIFY(down(*keyboard_, DIK_RIGHT));
    }
    // The only release without the repeat flag, and so the only one that lifts the key.
    send_key(child_, QEvent::KeyRelease, Qt::Key_Right);
    QVERIFY(!down(*keyboard_, DIK_RIGHT));
    // A repeat that arrives on its own does not press a key.
    send_key(child_, QEvent::KeyPress, Qt::Key_Left, 0, true);
    QVERIFY(!down(*keyboard_, DIK_LEFT));
}

void QtKeyboardTest::window_deactivation_releases_every_key() {
    QTest::keyPress(child_, Qt::Key_Alt);
    QTest::keyPress(child_, Qt::Key_Tab);
    QTest::keyPress(child_, Qt::Key_Z);
    QCOMPARE(keys_down(*keyboard_), 3);
    // Another window's deactivation changes nothing.
    QWidget other;
    QEvent other_deactivated(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&other, &other_deactivated);
    QCOMPARE(keys_down(*keyboard_), 3);
    // Alt+Tab to another program: its releases never reach us.
    QEvent deactivated(QEvent::WindowDeactivate);
    // Sent straight to the window, so the result does not hang on a window manager moving the
    // focus.
    QCoreApplication::sendEvent(window_, &deactivated);
    QCOMPARE(keys_down(*keyboard_), 0);
}

void QtKeyboardTest::full_screen_switch_releases_every_key() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    QTest::keyPress(child_, Qt::Key_Alt);
    QTest::keyPress(child_, Qt::Key_Return);
    QCOMPARE(keys_down(*keyboard_), 2);
    // Alt+Enter still held once the window is full screen must not switch again.
    window_->showFullScreen();
    // Checked with no wait, so the keys must already be up when showFullScreen returns.
    QCOMPARE(keys_down(*keyboard_), 0);
    // A new press after the switch counts as usual, and the way back to a normal window has to
    // clear it as well.
    QTest::keyPress(child_, Qt::Key_Left);
    window_->showNormal();
    QCOMPARE(keys_down(*keyboard_), 0);
}

void QtKeyboardTest::x_focus_out_releases_every_key_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("released");
    QTest::newRow("FocusOut") << QByteArray("xcb_generic_event_t") << 10 << true;
    // 0x8A is 10 with the top bit set, which X uses to mark events sent by a client. The code has
    // to be masked with 0x7F before it is compared.
    QTest::newRow("FocusOut sent by a client") << QByteArray("xcb_generic_event_t") << 0x8A << true;
    QTest::newRow("FocusIn") << QByteArray("xcb_generic_event_t") << 9 << false;
    QTest::newRow("KeyRelease") << QByteArray("xcb_generic_event_t") << 3 << false;
    // The same first byte under another event type must do nothing, since the layout of that
    // message is a different one.
    QTest::newRow("another platform's event") << QByteArray("windows_generic_MSG") << 10 << false;
}

void QtKeyboardTest::x_focus_out_releases_every_key() {
    QFETCH(QByteArray, type);
    QFETCH(int, code);
    QFETCH(bool, released);
    QTest::keyPress(child_, Qt::Key_Z);
    // An X event is 32 bytes; its first byte holds the code.
    std::uint8_t event[32] = {static_cast<std::uint8_t>(code)};
    qintptr result = 0;
    // False leaves the event to Qt, which still needs it for its own focus handling.
    QVERIFY(!keyboard_->nativeEventFilter(type, event, &result));
    QCOMPARE(down(*keyboard_, DIK_Z), !released);
}

void QtKeyboardTest::application_deactivation_releases_every_key_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("state change to inactive") << 0;
    QTest::newRow("state change to hidden") << 1;
    QTest::newRow("deactivation event") << 2;
}

void QtKeyboardTest::application_deactivation_releases_every_key() {
    QFETCH(int, kind);
    QTest::keyPress(child_, Qt::Key_X);
    QTest::keyPress(child_, Qt::Key_Return);
    QCOMPARE(keys_down(*keyboard_), 2);
    // Kinds 0 and 1 are state changes and 2 is the older style of event; each alone must empty the
    // table. All go to the application object, not to a window.
    if (kind == 2) {
        QEvent event(QEvent::ApplicationDeactivate);
        QCoreApplication::sendEvent(qApp, &event);
    } else {
        QApplicationStateChangeEvent event(kind == 0 ? Qt::ApplicationInactive
                                                     : Qt::ApplicationHidden);
        QCoreApplication::sendEvent(qApp, &event);
    }
    QCOMPARE(keys_down(*keyboard_), 0);
    // Becoming active again presses nothing by itself.
    QApplicationStateChangeEvent active(Qt::ApplicationActive);
    QCoreApplication::sendEvent(qApp, &active);
    QCOMPARE(keys_down(*keyboard_), 0);
}

void QtKeyboardTest::unacquired_reads_all_up() {
    QTest::keyPress(child_, Qt::Key_Escape);
    // Escape never gets a release in this test. A table that was only masked while unacquired
    // would show it held again after the next acquire.
    keyboard_->acquire(false);
    QCOMPARE(keys_down(*keyboard_), 0);
    keyboard_->acquire(true);
    // Released while unacquired: the key was let go with the device.
    QCOMPARE(keys_down(*keyboard_), 0);
    QTest::keyPress(child_, Qt::Key_Escape);
    QVERIFY(down(*keyboard_, DIK_ESCAPE));
}

void QtKeyboardTest::key_down_through_the_input_object() {
    CInput reader;
    // 0 means success. The reader borrows keyboard_, which cleanup still deletes, so shutdown
    // comes while the keyboard is alive.
    QCOMPARE(reader.create(keyboard_, nullptr), 0);
    reader.acquire(true);
    QVERIFY(!reader.key_down(DIK_F4));
    QTest::keyPress(child_, Qt::Key_F4);
    QVERIFY(reader.key_down(DIK_F4));
    QTest::keyRelease(child_, Qt::Key_F4);
    QVERIFY(!reader.key_down(DIK_F4));
    reader.shutdown();
}

QTEST_MAIN(QtKeyboardTest)
#include "qt_keyboard_test.moc"
