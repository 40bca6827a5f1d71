#!/usr/bin/env bash
# Installs what is missing, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test, then compiles everything once more optimised
# (not run) so that a warning only -O2 gives fails too.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The release-update test builds a release with the optimised build's flags at its depth; the
# compiler cache hands those objects to the optimised build below instead of compiling twice.
export CCACHE_BASEDIR="$PWD"
export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}"
export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER:-ccache}"

build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DBRINKEL_SANITIZE=ON \
  -DBRINKEL_TEST_HOOKS=ON \
  -DBRINKEL_BENCH=ON
cmake --build "$build"

# The front end's lint and unit tests; the build above has installed its packages.
cmake -DWEB_DIR="$PWD/web" -P cmake/BrinkelWebDeps.cmake
(cd web && npm run --silent lint && npx --no-install vitest run)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# Last, so that a failing test is reported without waiting for it; without debug
# information, which the warnings do not need.
opt=build/opt
cmake -S . -B "$opt" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g0 -DNDEBUG" \
  -DBRINKEL_TEST_HOOKS=ON \
  -DBRINKEL_BENCH=ON
cmake --build "$opt"
