#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
build=build/bench
# The benchmarks use the test doubles and the fake service, and the idle measurement points the
# program at that fake: a measuring build, never shipped.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINKEL_TESTS=ON -DBRINKEL_TEST_HOOKS=ON -DBRINKEL_BENCH=ON
cmake --build "$build" --target brinkel_bench brinkel brinkel_services brinkel_gtk_shell fake_ado_server
"$build/bench/brinkel_bench" "$@"

# Idle CPU with 50 watched pipelines; its sign-in lives in a throwaway keyring.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/idle/idle_cpu.mjs

# The memory of the program with its windows, on a virtual display, signed in the same way.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/gtk_memory/gtk_memory.mjs

# A returning user's start with the GTK shell beside WebKitGTK's MiniBrowser on a static page
# (the same WebKit set-up), and the CPU of the settled window, on a virtual display.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/gtk_start/gtk_start.mjs

# The CPU of the settled window in each main view, with a build running, on a virtual display.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/gtk_views/gtk_views.mjs

# Resident memory after 20 refreshes of a 5,000 pull request list and after a minute idle, two
# runs interleaved; the sign-ins live in a throwaway keyring.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/memory/refresh_rss.mjs

# Opening a large diff in the browser, beside a bare page; it needs the front end's packages
# and those of the browser tests (the browser driver).
cmake -DWEB_DIR="$PWD/web" -P cmake/BrinkelWebDeps.cmake
cmake -DWEB_DIR="$PWD/tests/browser" -P cmake/BrinkelWebDeps.cmake
node bench/browser/run.mjs

# The pull request list of 10,000 in the browser over the loopback shell, against the fake service.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" FAKE_ADO_BIN="$PWD/$build/tests/fake_ado/fake_ado_server" \
  bash tests/tools/private_keyring.sh node bench/browser/pr_list.mjs

# The first page in the browser over the loopback shell, beside the bare app_info call.
BRINKEL_BIN="$PWD/$build/src/app/brinkel" bash tests/tools/private_keyring.sh node bench/browser/first_page.mjs
