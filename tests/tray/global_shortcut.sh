#!/bin/sh
# Ctrl+Shift+V, pressed on the virtual display, hides the focused main window and brings the
# hidden one forward. Runs inside run_under_xvfb.sh; the keys go through XTest (xdotool).
set -u
brinkel=$1
export BRINKEL_SHELL=gtk
log="$XDG_RUNTIME_DIR/brinkel.log"

"$brinkel" >"$log" 2>&1 &
program=$!
fail() {
    echo "$1"
    kill -TERM "$program" 2>/dev/null
    echo "--- program:"
    cat "$log"
    exit 1
}

visible_windows() { xdotool search --onlyvisible --name '^Brinkel$' 2>/dev/null | wc -l; }
wait_for() {
    tries=0
    until [ "$(visible_windows)" -eq "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || return 1
        kill -0 "$program" 2>/dev/null || fail "the program ended"
        sleep 0.1
    done
}

wait_for 1 || fail "the main window never showed"
window=$(xdotool search --onlyvisible --name '^Brinkel$' | head -n 1)
xdotool windowfocus --sync "$window" || fail "the main window took no focus"

xdotool key --clearmodifiers ctrl+shift+v
wait_for 0 || fail "the shortcut left the focused main window shown"

xdotool key --clearmodifiers ctrl+shift+v
wait_for 1 || fail "the shortcut did not bring the hidden main window back"

kill -TERM "$program"
wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status after SIGTERM"
echo "the shortcut toggles the main window"
