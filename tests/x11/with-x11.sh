#!/usr/bin/env bash
# Runs a command on a real X server of its own (Xvfb), with the openbox window manager when
# the first argument is --wm, and Qt's xcb platform. The server and the manager end with it.
#   with-x11.sh [--wm] command [arguments...]
set -uo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then wm=1; shift; fi

home="$(mktemp -d)"
cleanup() {
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${x_pid:-}" ] && kill "$x_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

# The server picks a free display and writes its number to the pipe once it is ready.
exec {fd}<> <(:)
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$home/xvfb.log" 2>&1 &
x_pid=$!
read -r -t 30 -u "$fd" display || { echo "Xvfb did not start" >&2; cat "$home/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

if [ "$wm" = 1 ]; then
    # openbox keeps its state under the home it is given, never the user's own.
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
        openbox --sm-disable >"$home/openbox.log" 2>&1 &
    wm_pid=$!
    # The manager is running once it owns the screen's selection. On a loaded machine that may
    # take a while; a test run without it would only wait in vain for frames.
    managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    for _ in $(seq 600); do
        managing && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! managing; then
        echo "openbox did not take the screen" >&2
        cat "$home/openbox.log" >&2
        exit 1
    fi
fi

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
