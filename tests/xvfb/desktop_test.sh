#!/usr/bin/env bash
# The desktop program with the demo on a real X server: the picture in the
# window, a button lit by a real key press, no key left down when the focus
# moves away, the menu bar by mouse and a dialog from it, a scale factor of 2,
# and full screen through Alt+Enter and back. Screenshots come from the X server (xwd)
# and are compared with the headless runner's pictures of the same areas.
#
#   desktop_test.sh TARNWICK TARNWICK_RUN PICTURE_CHECK DEMO_ROM WORKDIR
#
# Exit status 0 when every check holds, 77 when no X server can be started,
# 1 otherwise. The screenshots stay in WORKDIR as PNG files.
set -uo pipefail

tarnwick=$(realpath "$1") runner=$(realpath "$2") check=$(realpath "$3")
rom=$(realpath "$4") work=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
source "$here/xvfb_session.sh"

screen_width=1280 screen_height=800
# Areas of the 320 x 240 picture (left top width height): the title and the
# line under it, which never move, and the pictures of two buttons.
title_area=(32 64 256 48)
b_button_area=(232 200 16 16)
start_button_area=(192 200 32 16)

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
step() { echo "== $*"; }

rm -rf "$work"
mkdir -p "$work"
xvfb_session_start "$work" "${screen_width}x$screen_height"
started=$?
[ "$started" -eq 0 ] || exit "$started"

# The references: the runner shows the same frames with its own surfaces.
printf '1 B\n' >"$work/hold-b.txt"
printf '1 Start\n' >"$work/hold-start.txt"
"$runner" "$rom" --frames 120 --png "$work/reference.png" &&
    "$runner" "$rom" --frames 120 --input "$work/hold-b.txt" --png "$work/reference-b.png" &&
    "$runner" "$rom" --frames 120 --input "$work/hold-start.txt" --png "$work/reference-start.png" &&
    "$runner" "$rom" --frames 120 --fullscreen 320x240x8 --png "$work/reference-full.png" ||
    { echo "the runner could not draw the references" >&2; exit 1; }

program=
window=

# Starts the program with the demo at a scale factor and waits for its window.
start_program() {
    local scale=$1
    (cd "$work" && QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale exec "$tarnwick" "$rom") \
        >"$work/tarnwick-scale-$scale.log" 2>&1 &
    program=$!
    xvfb_session_track "$program"
    local deadline=$((SECONDS + 20))
    window=
    while [ -z "$window" ] && kill -0 "$program" 2>/dev/null && ((SECONDS < deadline)); do
        window=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1)
        [ -n "$window" ] || sleep 0.2
    done
    if [ -z "$window" ]; then
        fail "no window of the program appeared at scale $scale"
        cat "$work/tarnwick-scale-$scale.log" >&2
        return 1
    fi
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
        fail "the window could not be activated"
}

# Esc quits, as the frame-end poll reads it.
stop_program() {
    [ -n "$program" ] || return 0
    # Held past a frame end: the keys are read once a frame, not queued.
    local deadline
    for _ in 1 2 3; do
        xdotool keydown Escape sleep 0.2 keyup Escape
        deadline=$((SECONDS + 4))
        while kill -0 "$program" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
        kill -0 "$program" 2>/dev/null || break
    done
    if kill -0 "$program" 2>/dev/null; then
        fail "Esc did not end the program"
        kill "$program"
    fi
    wait "$program" 2>/dev/null
    program=
}

shot() {
    xwd -root -silent -out "$work/$1.xwd" || fail "xwd could not take $1"
    "$check" png "$work/$1.xwd" "$work/$1.png" || fail "could not convert $1"
}

# X Y WIDTH HEIGHT of the window's inside (menu bar and picture) on the screen.
geometry() {
    xwininfo -id "$window" | awk '
        /Absolute upper-left X:/ { x = $NF }
        /Absolute upper-left Y:/ { y = $NF }
        /Width:/ { w = $NF }
        /Height:/ { h = $NF }
        END { print x, y, w, h }'
}

wait_for_geometry() {
    local wanted=$1 deadline=$((SECONDS + ${2:-10}))
    until [ "$(geometry)" = "$wanted" ]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# Where the picture's origin lies in a screenshot, found by its title.
picture_origin() {
    "$check" find "$work/$1.xwd" "$work/reference.png" "$2" "${title_area[@]}" 2>/dev/null
}

origin_is() { [ "$(picture_origin "$1" 1)" = "$2 $3" ]; }

# Takes screenshot NAME again and again until COMMAND... holds (the frames
# keep coming while the window thread catches up), for at most 10 seconds.
shoot_until() {
    local name=$1 deadline=$((SECONDS + 10))
    shift
    while :; do
        shot "$name"
        "$@" 2>/dev/null && return 0
        ((SECONDS < deadline)) || break
        sleep 0.2
    done
    "$@"  # once more, for its message
}

# Whether button area AREA... of screenshot NAME, picture origin at (ox, oy)
# and stretched by scale, looks as in reference REF.
button_as() {
    local name=$1 ref=$2
    shift 2
    "$check" same "$work/$name.xwd" "$work/$ref.png" "$scale" "$ox" "$oy" "$@"
}

# Alt+Enter held as a person holds it, over several frames: it switches once.
# Keys are read once a frame, so on a machine too busy to reach a frame end
# while they are held the press is repeated; the geometry then stays as it was.
switch_display() {
    local wanted=$1 before
    before=$(geometry)
    for _ in 1 2 3; do
        xdotool keydown alt keydown Return sleep 0.15 keyup Return keyup alt
        local deadline=$((SECONDS + 5))
        while [ "$(geometry)" = "$before" ] && ((SECONDS < deadline)); do sleep 0.1; done
        [ "$(geometry)" = "$before" ] || break
    done
    wait_for_geometry "$wanted"
}

# The window at a scale factor: its size, the picture in its bottom part,
# and a button lit while its key is held down and unlit after.
check_window() {
    scale=$1
    local key=$2 ref=$3 name=window-scale-$1
    shift 3
    local area=("$@")
    if ! shoot_until "$name" picture_origin "$name" "$scale" >/dev/null; then
        fail "the demo's title, each pixel a $scale x $scale block, is not in the window"
        return 1
    fi
    read -r ox oy <<<"$(picture_origin "$name" "$scale")"
    read -r x y width height <<<"$(geometry)"
    echo "picture at ($ox, $oy), window $width x $height at ($x, $y)"
    [ "$width" -eq $((320 * scale)) ] || fail "the window is $width pixels wide, not $((320 * scale))"
    [ "$ox" -eq "$x" ] && [ $((oy + 240 * scale)) -eq $((y + height)) ] ||
        fail "the picture does not fill the bottom $((320 * scale)) x $((240 * scale)) of the window"
    if [ "$scale" -eq 2 ]; then
        "$check" blocks "$work/$name.xwd" "$ox" "$oy" 640 480 ||
            fail "the picture is not made of sharp 2 x 2 blocks"
    fi
    button_as "$name" reference "${area[@]}" || fail "the $key button's picture is lit before its key is pressed"

    xdotool keydown "$key"
    shoot_until "$name-pressed" button_as "$name-pressed" "$ref" "${area[@]}" ||
        fail "holding $key did not light its button's picture"
    xdotool keyup "$key"
    "$check" differ "$work/$name.xwd" "$work/$name-pressed.xwd" \
        $((ox + area[0] * scale)) $((oy + area[1] * scale)) $((area[2] * scale)) $((area[3] * scale)) ||
        fail "the button's picture looks the same pressed and released"
    shoot_until "$name-released" button_as "$name-released" reference "${area[@]}" ||
        fail "the button's picture stayed lit after $key was released"
    if fps=$("$check" fps "$work/$name-released.xwd" "$ox" "$oy" "$scale"); then
        echo "the counter shows $fps frames per second"
    else
        fail "the counter shows no figure"
    fi
}

# A key held while the focus moves to another window is released there: our
# window never sees the release, yet the key must not stay down.
check_focus_loss() {
    xmessage -geometry +0+0 "another program" >/dev/null 2>&1 &
    local other_program=$!
    xvfb_session_track "$other_program"
    local other
    # xmessage names no process on its window; its class finds it.
    other=$(timeout 20 xdotool search --sync --onlyvisible --class Xmessage 2>/dev/null | head -n 1)
    if [ -z "$other" ]; then
        fail "the other program's window did not appear"
        kill "$other_program" 2>/dev/null
        timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1
        return 1
    fi
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool keydown z
    shoot_until focus-held button_as focus-held reference-b "${b_button_area[@]}" ||
        fail "holding Z did not light B's picture"
    timeout 10 xdotool windowactivate --sync "$other" >/dev/null 2>&1 ||
        fail "the other window could not be activated"
    xdotool keyup z
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
        fail "the window could not be activated again"
    shoot_until focus-back button_as focus-back reference "${b_button_area[@]}" ||
        fail "Z stayed down after it was released in another window"
    kill "$other_program" 2>/dev/null
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1
}

# The program's visible windows: the main window, and a menu or a dialog while one is open.
program_windows() { xdotool search --onlyvisible --pid "$program" 2>/dev/null | wc -l; }
menu_open() { [ "$(program_windows)" -ge 2 ]; }
menu_closed() { [ "$(program_windows)" -eq 1 ]; }
title_is() { [ "$(xdotool getwindowname "$window" 2>/dev/null)" = "$1" ]; }
help_open() { xdotool search --onlyvisible --name '^Tarnwick Help Quickie$' >/dev/null 2>&1; }
help_closed() { ! help_open; }

# A click on NES in the menu bar, where a person clicks: inside the window,
# as xwininfo places it (xdotool's own window position counts the frame twice).
open_nes_menu() {
    local x y width height
    read -r x y width height <<<"$(geometry)"
    xdotool mousemove --sync $((x + 20)) $((y + 9)) sleep 0.2 click 1
    xvfb_wait_for 5 menu_open
}

# Whether the picture's playing field differs between two screenshots.
field_moves() {
    "$check" differ "$work/$1.xwd" "$work/$2.xwd" $((ox + 48)) $((oy + 120)) 224 56
}

# The menu by mouse: Pause from it twice, with the title and the picture
# following; a dialog from the menu bar closes with Escape and the picture
# moves on, with the program still running.
check_menus() {
    local running
    running=$(xdotool getwindowname "$window")
    open_nes_menu || { fail "a click on NES in the menu bar opened no menu"; return 1; }
    xdotool key p
    xvfb_wait_for 5 title_is "$running - Paused" ||
        fail "Pause from the menu left the title at '$(xdotool getwindowname "$window")'"
    xvfb_wait_for 5 menu_closed || fail "the menu stayed open after Pause"
    shot paused-1 && sleep 0.3 && shot paused-2
    field_moves paused-1 paused-2 && fail "the picture moves on while paused"
    open_nes_menu || { fail "a second click on NES opened no menu"; return 1; }
    xdotool key p
    xvfb_wait_for 5 title_is "$running" ||
        fail "Pause again left the title at '$(xdotool getwindowname "$window")'"
    xvfb_wait_for 5 menu_closed || fail "the menu stayed open after the second Pause"
    xdotool key alt+h sleep 0.3 key h
    if xvfb_wait_for 5 help_open; then
        xdotool key Escape
        xvfb_wait_for 5 help_closed || fail "Escape did not close the Help Quickie"
    else
        fail "Alt+H, H opened no Help Quickie"
    fi
    kill -0 "$program" 2>/dev/null || { fail "the program ended with the dialog"; return 1; }
    shot resumed-1
    shoot_until resumed-2 field_moves resumed-1 resumed-2 ||
        fail "the picture stands still after the dialog closed"
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1
}

check_full_screen() {
    local framed
    framed=$(geometry)
    if switch_display "0 0 $screen_width $screen_height"; then
        shoot_until full-screen "$check" fit "$work/full-screen.xwd" "$work/reference-full.png" \
            "${title_area[@]}" ||
            fail "full screen does not show the mode's picture scaled with black borders"
    else
        fail "after Alt+Enter the window is at $(geometry), not over the whole screen"
    fi
    if switch_display "$framed"; then
        shoot_until back-in-window origin_is back-in-window "$ox" "$oy" ||
            fail "back in the window, the picture is not where it was"
    else
        fail "after the second Alt+Enter the window is at $(geometry), not at $framed"
    fi
}

step "window at scale factor 1"
if start_program 1; then
    if check_window 1 z reference-b "${b_button_area[@]}"; then
        step "a key released in another window" && check_focus_loss
        step "the menu bar by mouse, and a dialog from it" && check_menus
        step "full screen through Alt+Enter and back" && check_full_screen
    fi
    stop_program
fi

step "window at scale factor 2"
if start_program 2; then
    check_window 2 Return reference-start "${start_button_area[@]}"
    stop_program
fi

xvfb_session_stop
if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed; the screenshots are in $work" >&2
    exit 1
fi
echo "every check held; the screenshots are in $work"
