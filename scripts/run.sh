#!/usr/bin/env bash
# Installs what is missing, builds Brinkel (Release, into build/release) and starts it. With a
# display it opens its window; without one it serves the loopback shell and prints the
# address to open in a browser (BRINKEL_LOOPBACK_URL=...). Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINKEL_TESTS=OFF
cmake --build "$build" --target brinkel
exec "$build/src/app/brinkel" "$@"
