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
retried=()

# run_suite NAME DIR [CTEST ARGUMENT...] -- BUILD ARGUMENT...
run_suite() {
  local name="$1" dir="$2"
  shift 2
  local ctest_args=()
  while [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  shift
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
  (cd "$here/$dir" && ctest --output-on-failure --timeout 600 -j "$jobs" "${ctest_args[@]}") 2>&1 |
    tee "$logs/$name-ctest.log" | tail -n 40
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
  local again
  again="$(grep -E 'Test +#[0-9]+: .*\*\*\*(Failed|Exception|Timeout)' "$logs/$name-ctest.log" | sed -E 's/.*Test +#[0-9]+: ([^ ]+) .*/\1/' | sort -u)"
  if [ "$bad" -eq 0 ] && [ -n "$again" ]; then
    retried+=("$name: passed when run again: $(echo $again)")
    echo "${retried[-1]}"
  fi
}

run_suite native build -- native
run_suite tsan build-tsan -- tsan
run_suite asan build-asan -- asan
# Wine now and then fails to start a process on a loaded machine (a test
# program that ends before its first line, a CreateProcess that fails): a
# failed Windows test runs once more, and the summary names it.
run_suite windows build-windows --repeat until-pass:2 -- windows

echo "== times"
printf '%s\n' "${times[@]}"
total=$SECONDS
printf '%-16s %3dm %02ds\n' total $((total / 60)) $((total % 60))
[ ${#retried[@]} -eq 0 ] || printf '%s\n' "${retried[@]}"
echo "$passed passed, $failed failed"
exit $status
