#!/usr/bin/env bash
# Configures and builds one configuration of the program.
#   build.sh native|tsan|asan|windows [ninja targets...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:-native}"
shift || true

case "$kind" in
  native)  dir=build;         args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_BUILD_BENCH=ON) ;;
  # The sanitizer and Windows builds are made whole for a test run and seldom
  # rebuilt a file at a time: compiling their sources in batches (one
  # translation unit per few files) parses the heavy headers far less often.
  tsan)    dir=build-tsan;    args=(-DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=thread -DVX_WITH_DESKTOP=OFF -DCMAKE_UNITY_BUILD=ON) ;;
  asan)    dir=build-asan;    args=(-DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=address -DVX_WITH_DESKTOP=OFF -DCMAKE_UNITY_BUILD=ON) ;;
  windows) dir=build-windows; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DVX_WITH_DESKTOP=ON -DCMAKE_UNITY_BUILD=ON) ;;
  *) echo "build.sh: unknown configuration $kind" >&2; exit 2 ;;
esac

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths under the checkout are hashed relative to it, so a second checkout in
# another folder hits the same cache entries.
export CCACHE_BASEDIR="$here"
# Lets the cache serve sources compiled with a precompiled header.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
cmake -S "$here" -B "$here/$dir" -G Ninja "${args[@]}" >/dev/null
ninja -C "$here/$dir" "$@"
