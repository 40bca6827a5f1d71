#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINKEL_TESTS=OFF -DBRINKEL_BENCH=ON
cmake --build "$build" --target brinkel_bench
"$build/bench/brinkel_bench" "$@"
