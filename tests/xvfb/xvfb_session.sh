# An X session of our own for tests and benchmarks: Xvfb on a free display
# with its own authority file, and openbox as the window manager. Source it,
# then call xvfb_session_start WORKDIR WIDTHxHEIGHT; xvfb_session_stop (or
# the EXIT trap it installs) ends every process it started.

xvfb_session_pids=()
xvfb_session_dir=

# Ends the processes this session started, newest first, each by its id.
xvfb_session_stop() {
    local index pid
    for ((index = ${#xvfb_session_pids[@]} - 1; index >= 0; index--)); do
        pid=${xvfb_session_pids[index]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    xvfb_session_pids=()
}

# Remembers a process to end with the session.
xvfb_session_track() { xvfb_session_pids+=("$1"); }

# Waits up to SECONDS for COMMAND to succeed.
xvfb_wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# A window manager announces itself with a check window on the root.
xvfb_window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts Xvfb and openbox; status 77 when no X server can be started at all.
xvfb_session_start() {
    xvfb_session_dir=$1
    local size=$2
    trap xvfb_session_stop EXIT
    # A signal ends the script through its EXIT trap too.
    trap 'exit 130' INT TERM HUP
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; return 77; }
    for tool in xauth mcookie openbox xdotool xprop xwd; do
        command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; return 1; }
    done
    mkdir -p "$xvfb_session_dir"
    export XAUTHORITY=$xvfb_session_dir/xauthority
    unset DISPLAY
    local display
    for display in $(seq $((100 + $$ % 300)) $((130 + $$ % 300))); do
        [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ] && continue
        rm -f "$XAUTHORITY"
        touch "$XAUTHORITY"
        xauth -q -f "$XAUTHORITY" add ":$display" . "$(mcookie)"
        Xvfb ":$display" -screen 0 "${size}x24" -auth "$XAUTHORITY" -nolisten tcp -noreset \
            >"$xvfb_session_dir/xvfb.log" 2>&1 &
        local server=$!
        if xvfb_wait_for 10 test -e "/tmp/.X11-unix/X$display" && kill -0 "$server" 2>/dev/null; then
            xvfb_session_track "$server"
            export DISPLAY=:$display
            break
        fi
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    done
    if [ -z "${DISPLAY:-}" ] || ! xvfb_wait_for 10 xdotool getmouselocation; then
        echo "Xvfb did not start:" >&2
        cat "$xvfb_session_dir/xvfb.log" >&2
        return 77
    fi
    # openbox keeps its state under HOME; give it ours.
    HOME=$xvfb_session_dir openbox --sm-disable >"$xvfb_session_dir/openbox.log" 2>&1 &
    xvfb_session_track $!
    if ! xvfb_wait_for 10 xvfb_window_manager_running; then
        echo "openbox did not start" >&2
        return 1
    fi
}
