#!/usr/bin/env bash
# Runs gtest tests against a throwaway keyring (tests/tools/private_keyring.sh). Fails when
# the filter selects no test or a keyring test skips itself.
#   keyring_session.sh <gtest binary> <gtest filter>
set -euo pipefail
(($# == 2)) || { echo "usage: $0 <gtest binary> <gtest filter>" >&2; exit 2; }
binary=$1 filter=$2
here="$(cd "$(dirname "$0")" && pwd)"

status=0
output=$(bash "$here/../../tools/private_keyring.sh" "$binary" --gtest_filter="$filter" 2>&1) || status=$?
printf '%s\n' "$output"

if ((status == 0)) && ! grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' <<<"$output"; then
  echo "FAIL: the filter $filter ran no test" >&2
  status=1
fi
if ((status == 0)) && grep -q '^\[  SKIPPED \]' <<<"$output"; then
  echo "FAIL: a keyring test skipped itself inside the keyring session" >&2
  status=1
fi
exit "$status"
