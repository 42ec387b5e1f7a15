#!/usr/bin/env bash
# The real program under a virtual display, with temporary HOME and XDG
# folders: it starts, the page loads from the embedded table in the real
# web view and its get_state is answered; a second start hands over and
# exits 0. Keeps a screenshot in the build folder.
#   smoke_test.sh PROGRAM BUILD_DIR
set -euo pipefail
program="$1"
build_dir="$2"

if [ -z "${VX_SMOKE_INNER:-}" ]; then
  export VX_SMOKE_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work"/{home,data,config,cache,state,runtime}
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
export VORNELIX_TEST_MARKER="$work/marker"

fail() {
  echo "smoke: $*" >&2
  echo "--- program output" >&2
  cat "$work/out.log" >&2 || true
  exit 1
}

"$program" >"$work/out.log" 2>&1 &
pid=$!

for _ in $(seq 1 300); do
  grep -q '^get_state main$' "$work/marker" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended early"
  sleep 0.1
done
grep -q '^get_state main$' "$work/marker" 2>/dev/null || fail "the page's get_state was not answered within 30 s"

# Let the page draw its answer, then keep what the screen shows.
sleep 1
mkdir -p "$build_dir/screenshots"
import -window root "$build_dir/screenshots/main-window.png" || fail "no screenshot"

# A second start hands over to the running one and ends with code 0.
second=0
timeout 20 "$program" >"$work/second.log" 2>&1 || second=$?
[ "$second" -eq 0 ] || fail "the second start ended with $second"
kill -0 "$pid" 2>/dev/null || fail "the first instance ended after the second start"
[ "$(grep -c '^get_state main$' "$work/marker")" -ge 1 ] || fail "marker lost"

echo "smoke: page loaded, get_state answered, second start handed over"
