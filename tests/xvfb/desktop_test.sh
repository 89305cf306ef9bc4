#!/usr/bin/env bash
# The desktop program with the demo on a real X server: the picture in the
# window, a button lit by a real key press, a scale factor of 2, and full
# screen through Alt+Enter and back. Screenshots come from the X server (xwd)
# and are compared with the headless runner's pictures of the same areas.
#
#   desktop_test.sh TARNWICK TARNWICK_RUN PICTURE_CHECK DEMO_ROM WORKDIR
#
# Exit status 0 when every check holds, 77 when no X server can be started,
# 1 otherwise. The screenshots stay in WORKDIR as PNG files.
set -uo pipefail

tarnwick=$1 runner=$2 check=$3 rom=$4 work=$5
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
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -n 1)
    if [ -z "$window" ]; then
        fail "no window of the program appeared at scale $scale"
        cat "$work/tarnwick-scale-$scale.log" >&2
        return 1
    fi
    timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
        fail "the window could not be activated"
    # A few frames for the picture to settle.
    sleep 1.5
}

# Esc quits, as the frame-end poll reads it.
stop_program() {
    [ -n "$program" ] || return 0
    # Held past a frame end: the keys are read once a frame, not queued.
    xdotool keydown Escape sleep 0.2 keyup Escape
    local deadline=$((SECONDS + 10))
    while kill -0 "$program" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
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
    "$check" find "$work/$1.xwd" "$work/reference.png" "$2" "${title_area[@]}"
}

# Alt+Enter held as a person holds it, over several frames: it switches once.
switch_display() {
    xdotool keydown alt keydown Return sleep 0.15 keyup Return keyup alt
    wait_for_geometry "$1"
}

press_and_shoot() {
    local key=$1 name=$2
    xdotool keydown "$key"
    sleep 0.5
    shot "$name"
    xdotool keyup "$key"
    sleep 0.5
}

step "window at scale factor 1"
if start_program 1; then
    shot window
    read -r x y width height <<<"$(geometry)"
    if origin=$(picture_origin window 1); then
        read -r ox oy <<<"$origin"
        echo "picture at ($ox, $oy), window $width x $height at ($x, $y)"
        [ "$width" -eq 320 ] || fail "the window is $width pixels wide, not 320"
        [ "$ox" -eq "$x" ] && [ $((oy + 240)) -eq $((y + height)) ] ||
            fail "the picture does not fill the bottom 320 x 240 of the window"
        "$check" same "$work/window.xwd" "$work/reference.png" 1 "$ox" "$oy" "${b_button_area[@]}" ||
            fail "B's picture is not unlit before the key press"

        press_and_shoot z window-b
        "$check" same "$work/window-b.xwd" "$work/reference-b.png" 1 "$ox" "$oy" "${b_button_area[@]}" ||
            fail "Z did not light B's picture"
        "$check" differ "$work/window.xwd" "$work/window-b.xwd" \
            $((ox + b_button_area[0])) $((oy + b_button_area[1])) "${b_button_area[@]:2}" ||
            fail "B's picture looks the same pressed and released"
        shot window-released
        "$check" same "$work/window-released.xwd" "$work/reference.png" 1 "$ox" "$oy" "${b_button_area[@]}" ||
            fail "B's picture stayed lit after the key was released"
        if fps=$("$check" fps "$work/window-released.xwd" "$ox" "$oy"); then
            echo "the counter shows $fps frames per second"
        else
            fail "the counter shows no figure"
        fi

        step "full screen through Alt+Enter and back"
        framed="$x $y $width $height"
        if switch_display "0 0 $screen_width $screen_height"; then
            sleep 1
            shot full-screen
            "$check" fit "$work/full-screen.xwd" "$work/reference-full.png" "${title_area[@]}" ||
                fail "full screen does not show the mode's picture scaled with black borders"
        else
            fail "after Alt+Enter the window is at $(geometry), not over the whole screen"
        fi
        if switch_display "$framed"; then
            sleep 1
            shot back-in-window
            [ "$(picture_origin back-in-window 1)" = "$ox $oy" ] ||
                fail "back in the window, the picture is not where it was"
        else
            fail "after the second Alt+Enter the window is at $(geometry), not at $framed"
        fi
    else
        fail "the demo's title is not in the window"
    fi
    stop_program
fi

step "window at scale factor 2"
if start_program 2; then
    shot scaled
    read -r x y width height <<<"$(geometry)"
    if origin=$(picture_origin scaled 2); then
        read -r ox oy <<<"$origin"
        echo "picture at ($ox, $oy), window $width x $height at ($x, $y)"
        [ "$width" -eq 640 ] || fail "the window is $width pixels wide, not 640"
        [ "$ox" -eq "$x" ] && [ $((oy + 480)) -eq $((y + height)) ] ||
            fail "the picture does not fill the bottom 640 x 480 of the window"
        "$check" blocks "$work/scaled.xwd" "$ox" "$oy" 640 480 ||
            fail "the picture is not made of sharp 2 x 2 blocks"
        press_and_shoot Return scaled-start
        "$check" same "$work/scaled-start.xwd" "$work/reference-start.png" 2 "$ox" "$oy" \
            "${start_button_area[@]}" || fail "Enter did not light Start's picture"
        "$check" same "$work/scaled.xwd" "$work/reference.png" 2 "$ox" "$oy" \
            "${start_button_area[@]}" || fail "Start's picture was lit before the key press"
    else
        fail "the demo's title, each pixel a 2 x 2 block, is not in the window"
    fi
    stop_program
fi

xvfb_session_stop
if [ "$failures" -ne 0 ]; then
    echo "$failures checks failed; the screenshots are in $work" >&2
    exit 1
fi
echo "every check held; the screenshots are in $work"
