#!/usr/bin/env bash
# How much of one processor core the desktop program takes while it plays the
# demo in its window: 10 seconds under Xvfb with openbox, CPU time read from
# /proc, and the frames-per-second figure read off the screen (the counter is
# on by default). A benchmark, not a test: it reports, it does not judge.
#
#   bench/desktop_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 10)
#
# QT_SCALE_FACTOR (a whole number) is passed on to the program.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seconds=${2:-10}
tarnwick=$build/tarnwick runner=$build/tarnwick-run check=$build/tests/xvfb/picture_check
rom=$build/roms/tarnwick-demo.nes
for file in "$tarnwick" "$runner" "$check" "$rom"; do
    [ -e "$file" ] || { echo "missing $file: build the default preset first" >&2; exit 2; }
done

# shellcheck source=../tests/xvfb/xvfb_session.sh
source "$root/tests/xvfb/xvfb_session.sh"
work=$(mktemp -d)
cleanup() {
    xvfb_session_stop
    rm -rf "$work"
}
xvfb_session_start "$work" 1280x800 || { status=$?; cleanup; exit "$status"; }
trap cleanup EXIT

# Processor time of a process so far, in clock ticks (user + system): the
# 14th and 15th fields, counted after the command name in parentheses.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

(cd "$work" && QT_QPA_PLATFORM=xcb exec "$tarnwick" "$rom") >"$work/tarnwick.log" 2>&1 &
program=$!
xvfb_session_track "$program"
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" 2>/dev/null | head -n 1)
[ -n "$window" ] || { echo "the program's window did not appear" >&2; exit 1; }
timeout 10 xdotool windowactivate --sync "$window" >/dev/null 2>&1
# The session started the X server first.
server=${xvfb_session_pids[0]}
sleep 2

ticks_per_second=$(getconf CLK_TCK)
start_program=$(cpu_ticks "$program")
start_server=${server:+$(cpu_ticks "$server")}
start_time=$(date +%s.%N)
sleep "$seconds"
end_program=$(cpu_ticks "$program")
end_server=${server:+$(cpu_ticks "$server")}
end_time=$(date +%s.%N)

xwd -root -silent -out "$work/shot.xwd"
"$runner" "$rom" --frames 120 --png "$work/reference.png" >/dev/null
figure="unreadable"
scale=${QT_SCALE_FACTOR:-1}
if origin=$("$check" find "$work/shot.xwd" "$work/reference.png" "$scale" 32 64 256 48); then
    # shellcheck disable=SC2086
    figure=$("$check" fps "$work/shot.xwd" $origin "$scale") || figure="unreadable"
fi
xdotool keydown Escape sleep 0.2 keyup Escape

awk -v ticks="$((end_program - start_program))" -v hz="$ticks_per_second" \
    -v from="$start_time" -v to="$end_time" -v fps="$figure" \
    -v server_ticks="${end_server:+$((end_server - start_server))}" '
    BEGIN {
        elapsed = to - from
        printf "desktop program: %.1f%% of one core over %.1f s; the counter shows %s fps\n",
               100 * ticks / hz / elapsed, elapsed, fps
        if (server_ticks != "")
            printf "X server (Xvfb): %.1f%% of one core\n", 100 * server_ticks / hz / elapsed
    }'
