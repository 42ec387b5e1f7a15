#!/bin/sh
# Runs the Secret Service tests of the account layer against a private
# session bus with gnome-keyring unlocked, its keyring files in a temporary
# home. Exits 77 (skipped) when the daemon cannot be started here.
test_program="$1"
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77
home="$(mktemp -d)" || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
dbus-run-session -- sh -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 77
  VX_SECRET_SERVICE_TEST=1 "$0" --gtest_filter="SecretService*"
' "$test_program"
