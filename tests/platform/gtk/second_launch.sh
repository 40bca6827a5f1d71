#!/bin/sh
# A second launch hands over to the running instance and exits 0; the first keeps running.
# Runs inside run_under_xvfb.sh, which gives it a private XDG_RUNTIME_DIR and home.
set -u
brinkel=$1
export BRINKEL_SHELL=gtk
log="$XDG_RUNTIME_DIR/first.log"
socket="$XDG_RUNTIME_DIR/com.talmerc.brinkel/com.talmerc.brinkel-sic.sock"

"$brinkel" >"$log" 2>&1 &
first=$!
fail() {
    echo "$1"
    kill -TERM "$first" 2>/dev/null
    echo "--- first instance:"
    cat "$log"
    exit 1
}

# The socket exists once the first instance holds the lock; a hand-over sent before it listens
# waits in the socket's queue.
while [ ! -S "$socket" ]; do
    kill -0 "$first" 2>/dev/null || fail "the first instance ended before taking the lock"
    sleep 0.1
done

"$brinkel" --second "with arguments"
status=$?
[ "$status" -eq 0 ] || fail "the second launch exited with $status"
kill -0 "$first" 2>/dev/null || fail "the first instance ended with the second launch"

kill -TERM "$first"
wait "$first"
status=$?
[ "$status" -eq 0 ] || fail "the first instance exited with $status after SIGTERM"
echo "second launch handed over"
