#!/usr/bin/env bash
# Runs a command on a real X server of its own (Xvfb), with the openbox window manager when
# the first argument is --wm, and Qt's xcb platform. The server and the manager end with it.
#   with-x11.sh [--wm] command [arguments...]
set -uo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi

home="$(mktemp -d)"
stop_all() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
    wait 2>/dev/null
    wm_pid= x_pid=
}
cleanup() {
    stop_all
    rm -rf "$home"
}
trap cleanup EXIT

# The server picks a free display and writes its number to the pipe once it is ready. Servers
# of tests running side by side may race for a display, and a server's socket can go with
# another's exit: a server that no client can reach, or where openbox cannot start, is given up
# and another one started. Once the manager and the program are connected, they stay so.
start_server() {
    local fd
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
    x_pid=$!
    read -r -t 30 -u "$fd" display || return 1
    exec {fd}<&-
    export DISPLAY=":$display"
    xprop -root >/dev/null 2>&1
}

# The manager is running once it owns the screen's selection. On a loaded machine that may
# take a while; a test run without it would only wait in vain for frames.
managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_manager() {
    # openbox keeps its state under the home it is given, never the user's own.
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
        openbox --sm-disable >"$home/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 600); do
        managing && return 0
        kill -0 "$wm_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

for attempt in 1 2 3; do
    if ! start_server; then
        echo "Xvfb did not start or cannot be reached (attempt $attempt)" >&2
        cat "$home/xvfb.log" >&2
    elif [ "$wm" = 0 ] || start_manager; then
        break
    else
        echo "openbox did not take the screen (attempt $attempt)" >&2
        cat "$home/openbox.log" >&2
    fi
    stop_all
    [ "$attempt" = 3 ] && exit 1
done

QT_QPA_PLATFORM=xcb "$@"
status=$?
if [ "$status" != 0 ] && [ "$wm" = 1 ]; then
    kill -0 "$wm_pid" 2>/dev/null || echo "openbox ended during the test" >&2
    if [ -s "$home/openbox.log" ]; then
        echo "openbox's output:" >&2
        cat "$home/openbox.log" >&2
    fi
fi
exit "$status"
