#!/usr/bin/env bash
# Runs the browser tests: installs their npm packages when needed, then node's test runner,
# inside a private session bus with a throwaway keyring (the program keeps sign-ins there).
# ctest sets BRINKEL_BIN and FAKE_ADO_BIN. With no test files named, runs them all.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmake -DWEB_DIR="$here" -P "$here/../../cmake/BrinkelWebDeps.cmake" >/dev/null
cd "$here"
(($# > 0)) || set -- ./*.test.mjs
exec bash "$here/../tools/private_keyring.sh" node --test --test-concurrency=1 "$@"
