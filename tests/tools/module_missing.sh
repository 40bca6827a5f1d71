#!/bin/sh
# A program copied away from one of its modules says so and exits with the fatal status; it
# never looks for a module anywhere but beside itself, not even on the library path.
# Usage: module_missing.sh BRINKEL SHELL_KIND MODULE_FILE
set -u
brinkel=$1
shell_kind=$2
module=$3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/bin" "$home/run"
chmod 700 "$home/run"
cp "$brinkel" "$home/bin/brinkel"

LD_LIBRARY_PATH="$(dirname "$brinkel")" BRINKEL_SHELL="$shell_kind" HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    "$home/bin/brinkel" >"$home/out.log" 2>"$home/err.log"
status=$?
[ "$status" -eq 101 ] || { echo "exited with $status"; cat "$home/err.log"; exit 1; }
grep -q "module could not be loaded: .*$home/bin/$module" "$home/err.log" \
    || { echo "no load failure reported:"; cat "$home/err.log"; exit 1; }
echo "missing $module reported"
