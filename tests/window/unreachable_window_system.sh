#!/bin/sh
# skarna-viewer where a window system is named but cannot be reached: the
# toolkit's reason, the program's own line and exit status 1, never an abort.
#   unreachable_window_system.sh PATH/TO/skarna-viewer
viewer=$1
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0

# An X display with no server behind it: the first number without a socket.
n=90
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

check() {  # LABEL COMMAND...
    label=$1
    shift
    code=0
    "$@" >"$out" 2>&1 </dev/null || code=$?
    if [ "$code" -ne 1 ]; then
        echo "FAIL $label: exit status $code, wanted 1"
        cat "$out"
        status=1
    elif ! grep -q '^skarna-viewer: the window system could not be reached' "$out"; then
        echo "FAIL $label: no line of the program's"
        cat "$out"
        status=1
    else
        echo "ok   $label"
    fi
}

# Bounded: a window that did open after all would otherwise keep the test waiting.
check "DISPLAY=:$n without a server" timeout 30 env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb DISPLAY=":$n" "$viewer"
check "-platform that does not exist" timeout 30 env DISPLAY=":$n" "$viewer" -platform no-such-platform
exit $status
