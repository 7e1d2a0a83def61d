#!/usr/bin/env bash
# Runs a command on a virtual display of its own: the test suite, and each gui
# test inside it. Window tests give focus to their windows, send shortcuts and
# read the screen; on a display shared with the tests running beside them another
# test's window takes the focus or lies over what is read.
set -u

dir="$(mktemp -d "${TMPDIR:-/tmp}/kelvaroz-display.XXXXXX")"
# The server writes its display number to the descriptor once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/number" 2>"$dir/server.log" &
server=$!

stop_server() {
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap stop_server EXIT
trap 'exit 143' TERM INT

for _ in $(seq 1 600); do
    if [ "$(wc -l <"$dir/number")" -gt 0 ]; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "owndisplay: the virtual display did not start:" >&2
        cat "$dir/server.log" >&2
        exit 1
    fi
    sleep 0.05
done
number="$(head -n 1 "$dir/number")"
if [ -z "$number" ]; then
    echo "owndisplay: no display number after 30 s" >&2
    exit 1
fi

DISPLAY=":$number" "$@"
status=$?
exit "$status"
