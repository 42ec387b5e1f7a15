#!/usr/bin/env bash
# Sets up a fresh machine, builds every configuration and runs all tests:
# the native build (unit, integration and end-to-end tests), the
# ThreadSanitizer and AddressSanitizer builds, and the Windows build under wine.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" || exit 1

jobs="$(nproc)"
export CTEST_PARALLEL_LEVEL="$jobs"
logs="$here/build/test-logs"
mkdir -p "$logs"
passed=0
failed=0
status=0

run_suite() {
  local name="$1" dir="$2"
  shift 2
  echo "== $name"
  if ! "$here/scripts/build.sh" "$@" > "$logs/$name-build.log" 2>&1; then
    tail -n 60 "$logs/$name-build.log"
    echo "$name: build failed"
    failed=$((failed + 1)); status=1
    return
  fi
  (cd "$here/$dir" && ctest --output-on-failure --timeout 600 -j "$jobs") 2>&1 | tee "$logs/$name-ctest.log" | tail -n 40
  local summary
  summary="$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/$name-ctest.log" | tail -n 1)"
  if [ -z "$summary" ]; then
    echo "$name: no test summary"
    failed=$((failed + 1)); status=1
    return
  fi
  local total bad
  total="$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")"
  bad="$(sed -E 's/.*tests passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")"
  passed=$((passed + total - bad)); failed=$((failed + bad))
  [ "$bad" -eq 0 ] || status=1
}

run_suite native build native
run_suite tsan build-tsan tsan
run_suite asan build-asan asan
run_suite windows build-windows windows

echo "$passed passed, $failed failed"
exit $status
