#!/bin/sh
# A program whose GTK shell module is missing says so and exits with the fatal status; it never
# looks for the module anywhere but beside itself.
set -u
brinkel=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/bin" "$home/run"
chmod 700 "$home/run"
cp "$brinkel" "$home/bin/brinkel"

# A module on the library path must not be picked up either.
LD_LIBRARY_PATH="$(dirname "$brinkel")" BRINKEL_SHELL=gtk HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    "$home/bin/brinkel" >"$home/out.log" 2>"$home/err.log"
status=$?
[ "$status" -eq 101 ] || { echo "exited with $status"; cat "$home/err.log"; exit 1; }
grep -q "the GTK shell module could not be loaded: .*brinkel_gtk_shell.so" "$home/err.log" \
    || { echo "no load failure reported:"; cat "$home/err.log"; exit 1; }
echo "missing module reported"
