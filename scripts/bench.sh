#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINKEL_TESTS=OFF -DBRINKEL_BENCH=ON
cmake --build "$build" --target brinkel_bench
"$build/bench/brinkel_bench" "$@"

# Opening a large diff in the browser, beside a bare page; it needs the front end's packages
# and those of the browser tests (the browser driver).
cmake -DWEB_DIR="$PWD/web" -P cmake/BrinkelWebDeps.cmake
cmake -DWEB_DIR="$PWD/tests/browser" -P cmake/BrinkelWebDeps.cmake
node bench/browser/run.mjs
