#include "core/ppu/scanline.h"
#include "core/seam.h"
#include "host/display/display.h"
#include "host/input/input.h"
#include "run/emulation.h"

namespace tarnwick {

namespace {

// How long the wait for a display switch sleeps between two looks at run_flag.
constexpr long REPLY_SLICE_MS = 50;

// Whether the last poll saw Alt+Enter held: the switch follows the press,
// not every frame end the keys stay down.
bool alt_enter_held = false;

bool alt_down() { return input.key_down(DIK_LMENU) || input.key_down(DIK_RMENU); }

// Posts the switch and waits for the window thread to finish it. A window
// thread that has cleared run_flag may be waiting for us without serving the
// channel, so once run_flag is clear the request is taken back, unless the
// switch is already under way, in which case its end is still awaited.
void request_display_switch() {
    window_post(WM_APP_TOGGLE_DISPLAY);
    while (!reply_event.wait(REPLY_SLICE_MS)) {
        if (!reply_event.is_open()) return;
        if (run_flag.load() != 0) continue;
        if (window_withdraw(WM_APP_TOGGLE_DISPLAY)) {
            reply_event.wait(0);
            return;
        }
    }
}

bool quit_keys_down() {
    return input.key_down(DIK_ESCAPE) || (alt_down() && input.key_down(DIK_F4)) || input.key_down(DIK_F10);
}

std::uint32_t buttons(bool alt_enter) {
    std::uint32_t result = 0;
    if (input.key_down(DIK_Z)) result |= BUTTON_B;
    if (input.key_down(DIK_X)) result |= BUTTON_A;
    if (input.key_down(DIK_TAB)) result |= BUTTON_SELECT;
    if (input.key_down(DIK_RETURN) && !alt_enter) result |= BUTTON_START;
    if (input.key_down(DIK_UP)) result |= BUTTON_UP;
    if (input.key_down(DIK_DOWN)) result |= BUTTON_DOWN;
    if (input.key_down(DIK_LEFT)) result |= BUTTON_LEFT;
    if (input.key_down(DIK_RIGHT)) result |= BUTTON_RIGHT;
    return result;
}

}  // namespace

std::uint32_t poll_frame_end() {
    if (frame_end_observer != nullptr) frame_end_observer();
    // The event orders the word: it is read only after its signal was taken.
    const std::uint32_t command = command_event.wait(0) ? command_word.load() : 0;
    const bool alt_enter = alt_down() && input.key_down(DIK_RETURN);
    const bool alt_enter_pressed = alt_enter && !alt_enter_held;
    alt_enter_held = alt_enter;
    if (alt_enter_pressed || (command & CMD_TOGGLE_DISPLAY) != 0) request_display_switch();
    std::uint32_t result = 0;
    if (quit_keys_down() || (command & CMD_QUIT) != 0) {
        window_post(WM_CLOSE);
        result = POLL_QUIT;
    }
    return input.merge_joystick(result | buttons(alt_enter));
}

void poll_reset() { alt_enter_held = false; }

void send_command(std::uint32_t command) {
    if (!command_event.is_open()) return;
    command_word.store(command);
    command_event.signal();
}

void answer_toggle_display() {
    toggle_display_mode();
    reply_event.signal();
}

}  // namespace tarnwick
