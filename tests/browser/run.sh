#!/usr/bin/env bash
# Runs the browser tests: installs their npm packages when needed, then node's test runner.
# ctest sets BRINKEL_BIN (and FAKE_ADO_BIN once that server exists).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmake -DWEB_DIR="$here" -P "$here/../../cmake/BrinkelWebDeps.cmake" >/dev/null
cd "$here"
exec node --test --test-concurrency=1 "$@" ./*.test.mjs
