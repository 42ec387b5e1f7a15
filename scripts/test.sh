#!/usr/bin/env bash
# Sets up a fresh machine, builds every configuration and runs all tests:
# the native build (unit, integration and end-to-end tests), the
# ThreadSanitizer and AddressSanitizer builds, and the Windows build under wine.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

# Every stage prints its time, so a slow one shows in every log; the list of
# them closes the run.
times=()
stage_start=0
begin_stage() { stage_start=$SECONDS; }
end_stage() {
  local took=$((SECONDS - stage_start))
  local line
  line="$(printf '%-16s %3dm %02ds' "$1" $((took / 60)) $((took % 60)))"
  echo "-- $line"
  times+=("$line")
}

begin_stage
"$here/scripts/setup.sh" || exit 1
end_stage setup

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
  begin_stage
  if ! "$here/scripts/build.sh" "$@" > "$logs/$name-build.log" 2>&1; then
    end_stage "$name build"
    tail -n 60 "$logs/$name-build.log"
    echo "$name: build failed"
    failed=$((failed + 1)); status=1
    return
  fi
  end_stage "$name build"
  begin_stage
  (cd "$here/$dir" && ctest --output-on-failure --timeout 600 -j "$jobs") 2>&1 | tee "$logs/$name-ctest.log" | tail -n 40
  end_stage "$name tests"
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

echo "== times"
printf '%s\n' "${times[@]}"
total=$SECONDS
printf '%-16s %3dm %02ds\n' total $((total / 60)) $((total % 60))
echo "$passed passed, $failed failed"
exit $status
