#!/usr/bin/env bash
# The real program under a virtual display, with temporary HOME and XDG
# folders, as a user meets it:
#  - it starts, the page loads from the embedded table in the real web view
#    and its get_state is answered;
#  - with a tray host on the desktop, closing the main window hides it and
#    the program keeps running; with none, closing quits as the tray's quit
#    does (exit 0, clean-exit marker), unless a session runs, and a host
#    that appears later makes closing hide again;
#  - a second start hands over, exits 0 and brings the first window forward;
#    one with more arguments than the first takes ends with the reason, and
#    the first goes on with its socket;
#  - with --minimized the main window stays hidden, and the companion window
#    appears when the settings ask for it;
#  - the tray's quit item ends the program with code 0 and a clean-exit
#    marker.
# Keeps screenshots in BUILD_DIR/screenshots.
#   program_test.sh PROGRAM X11_WINDOWS BUILD_DIR TRAY_HOST
set -euo pipefail
program="$1"
windows="$2"
build_dir="$3"
tray_host="$4"

if [ -z "${VX_PROGRAM_TEST_INNER:-}" ]; then
  export VX_PROGRAM_TEST_INNER=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi

main_title="Vornelix"
companion_title="Vornelix Dino"
identifier="com.sarn.quintarello"
work="$(mktemp -d)"
pid=""

stop_program() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
}
bus_pid=""
stop_bus() {
  if [ -n "$bus_pid" ]; then
    kill "$bus_pid" 2>/dev/null || true
  fi
  bus_pid=""
}
host_pid=""
stop_host() {
  if [ -n "$host_pid" ]; then
    kill "$host_pid" 2>/dev/null || true
    wait "$host_pid" 2>/dev/null || true
  fi
  host_pid=""
}
trap 'stop_program; stop_host; stop_bus; rm -rf "$work"' EXIT

fail() {
  echo "program test: $*" >&2
  for log in "$work"/*/out.log "$work"/*/second.log "$work"/*/host.log; do
    [ -f "$log" ] || continue
    echo "--- $log" >&2
    cat "$log" >&2
  done
  exit 1
}

# A fresh HOME and XDG folders for one run.
use_home() {
  local home="$work/$1"
  mkdir -p "$home"/{home,data,config,cache,state,runtime}
  chmod 700 "$home/runtime"
  export HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config"
  export XDG_CACHE_HOME="$home/cache" XDG_STATE_HOME="$home/state" XDG_RUNTIME_DIR="$home/runtime"
  export VORNELIX_TEST_MARKER="$home/marker"
  run_dir="$home"
}

start_program() {
  "$program" "$@" >"$run_dir/out.log" 2>&1 &
  pid=$!
}

# wait_for SECONDS WHAT COMMAND...: polls until COMMAND succeeds.
wait_for() {
  local seconds="$1" what="$2"
  shift 2
  for _ in $(seq 1 $((seconds * 10))); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the program ended early (waiting for: $what)"
    sleep 0.1
  done
  fail "not within $seconds s: $what"
}

visible() { "$windows" visible "$1"; }
hidden() { ! "$windows" visible "$1"; }
answered() { grep -q "^get_state $1\$" "$VORNELIX_TEST_MARKER" 2>/dev/null; }

screenshot() {
  mkdir -p "$build_dir/screenshots"
  import -window root "$build_dir/screenshots/$1.png" || fail "no screenshot"
}

second_start() {
  local code=0
  timeout 20 "$program" >"$run_dir/second.log" 2>&1 || code=$?
  [ "$code" -eq 0 ] || fail "the second start ended with $code"
  kill -0 "$pid" 2>/dev/null || fail "the first instance ended after the second start"
}

# Every start below is on a session bus of the test's own, so that whether
# a tray host is there is the test's choice.
bus_info="$(dbus-daemon --session --fork --print-address=1 --print-pid=1)" || fail "no session bus"
bus_pid="$(sed -n 2p <<<"$bus_info")"
export DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus_info")"
export NO_AT_BRIDGE=1

# The tray host double; its log names every item that registers.
start_host() {
  "$tray_host" >"$run_dir/host.log" 2>&1 &
  host_pid=$!
  for _ in $(seq 1 50); do
    grep -qx ready "$run_dir/host.log" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "the tray host double did not start"
}
icon_taken() { grep -q "^registered org.kde.StatusNotifierItem-$pid-" "$run_dir/host.log" 2>/dev/null; }

# wait_exit WHAT: the program must end with code 0 within 10 s.
wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after $1"
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "$1 ended the program with $code"
  grep -q '"cleanExit":true' "$XDG_DATA_HOME/$identifier/session.json" ||
    fail "the session marker does not say the exit after $1 was clean"
}

# A plain start on a desktop with a tray host.
use_home plain
start_host
start_program
wait_for 30 "the page's get_state answered" answered main
wait_for 10 "the main window on screen" visible "$main_title"
wait_for 10 "the tray host taking the icon" icon_taken
sleep 1 # let the page draw its answer
screenshot main-window

"$windows" close "$main_title" || fail "no main window to close"
wait_for 10 "the closed main window hidden" hidden "$main_title"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "closing the main window ended the program"
hidden "$main_title" || fail "the main window came back by itself"

second_start
wait_for 10 "the second start bringing the main window forward" visible "$main_title"
# A start with more arguments than the running program takes (1 MiB) ends
# with the reason, and the running one keeps its socket: a later start
# still hands over.
long_args=()
for _ in $(seq 9); do long_args+=("$(head -c 131000 /dev/zero | tr '\0' x)"); done
code=0
timeout 20 "$program" "${long_args[@]}" >"$run_dir/long.log" 2>&1 || code=$?
[ "$code" -eq 1 ] || fail "the start with long arguments ended with $code"
grep -q "^Vornelix is already running and did not take this start's arguments" "$run_dir/long.log" \
  || fail "the start with long arguments said: $(cut -c1-300 "$run_dir/long.log")"
[ -S "$XDG_RUNTIME_DIR/$identifier.sock" ] || fail "the running program's socket is gone"
second_start
stop_program
stop_host

# No tray host (stock GNOME): closing the window is the way out, through
# the tray's quit.
use_home no-tray
start_program
wait_for 30 "the page's get_state answered" answered main
wait_for 10 "the main window on screen" visible "$main_title"
"$windows" close "$main_title" || fail "no main window to close"
wait_exit "closing the main window without a tray host"

# No tray host, but a session runs (resumed from the marker): it must go on,
# so closing hides, as with a tray.
use_home no-tray-session
mkdir -p "$XDG_DATA_HOME/$identifier"
now_ms=$(($(date +%s) * 1000))
printf '{"session":{"running":true,"kind":"quick","phase":"focus","startedAtMs":%s,"phaseStartedMs":%s,"endsAtMs":%s,"focusMin":25},"strict":false,"pid":0,"exe":"","cleanExit":false}' \
  "$now_ms" "$now_ms" "$((now_ms + 600000))" >"$XDG_DATA_HOME/$identifier/session.json"
start_program
wait_for 30 "the page's get_state answered" answered main
wait_for 10 "the main window on screen" visible "$main_title"
grep -q '"running":true' "$XDG_DATA_HOME/$identifier/session.json" || fail "the session was not resumed"
"$windows" close "$main_title" || fail "no main window to close"
wait_for 10 "the closed main window hidden during a session" hidden "$main_title"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "closing the main window during a session ended the program"
stop_program

# A tray host that starts after the program: closing hides again.
use_home late-tray
start_program
wait_for 30 "the page's get_state answered" answered main
wait_for 10 "the main window on screen" visible "$main_title"
start_host
wait_for 10 "the late tray host taking the icon" icon_taken
"$windows" close "$main_title" || fail "no main window to close"
wait_for 10 "the closed main window hidden" hidden "$main_title"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "closing the main window with a late tray host ended the program"
stop_program
stop_host

# Started minimized, with the companion wanted.
use_home minimized
mkdir -p "$XDG_DATA_HOME/$identifier"
printf '{"onboarded":true,"companionEnabled":true,"companionWhen":"always"}\n' \
  >"$XDG_DATA_HOME/$identifier/settings.json"
start_program --minimized
wait_for 30 "the companion window on screen" visible "$companion_title"
sleep 1
hidden "$main_title" || fail "--minimized showed the main window"
screenshot companion-window

second_start
wait_for 10 "the second start showing the minimized main window" visible "$main_title"
visible "$companion_title" || fail "the companion window went away"
stop_program

# Quit from the tray menu (no tray host is needed to reach the menu).
# Several times: a teardown that races the background threads fails only
# now and then.
tray_menu() { # UTF-8 output whatever the caller's locale, for the labels
  LC_ALL=C.UTF-8 gdbus call --session --dest "org.kde.StatusNotifierItem-$pid-1" --object-path /MenuBar \
    --method "com.canonical.dbusmenu.$1" "${@:2}"
}
quit_menu_ready() { tray_menu GetLayout 0 1 '[]' 2>/dev/null | grep -q "(2, {'label': <'Çık'>"; }
for round in 1 2 3; do
  use_home "quit$round"
  start_program
  wait_for 30 "the page's get_state answered" answered main
  wait_for 10 "the tray menu with its quit item" quit_menu_ready
  sleep 1 # the engine and the watcher at work when the quit comes
  if [ "$round" -eq 3 ]; then
    # Clicks can arrive while the quit is at work (hosts batch them, or queue
    # them behind an elevation prompt): the first one quits, the rest don't.
    tray_menu EventGroup '[(2, "clicked", <0>, uint32 0), (2, "clicked", <0>, uint32 0)]' >/dev/null ||
      fail "the quit item did not take the clicks"
  else
    tray_menu Event 2 clicked '<0>' 0 >/dev/null || fail "the quit item did not take the click"
  fi
  wait_exit "the tray's quit (round $round)"
done
stop_bus

echo "program test: page loaded and answered, close hides with a tray host and quits without one (not during a session), second start brings forward, --minimized stays hidden, companion shown, tray quit exits 0"
