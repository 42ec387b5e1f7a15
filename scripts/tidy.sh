#!/usr/bin/env bash
# Runs clang-tidy's checks from .clang-tidy (the tree's naming) over the
# native and the Windows sources; extra arguments go to run-clang-tidy
# (for example -fix). It uses build folders of its own without precompiled
# headers, which clang cannot read from GCC.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if ! command -v clang-tidy-19 >/dev/null || ! command -v clang-apply-replacements-19 >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq clang-tidy-19 clang-tools-19 >/dev/null
fi
jobs="$(nproc)"
status=0
configure() {
  cmake -S "$here" -B "$1" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON "${@:2}" >/dev/null
}
configure "$here/build-tidy" -DCMAKE_BUILD_TYPE=Debug -DVX_BUILD_BENCH=ON
configure "$here/build-tidy-windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DVX_WITH_DESKTOP=ON
# The Windows build makes its libsodium, whose headers the updater includes.
ninja -C "$here/build-tidy-windows" libsodium_mingw-install >/dev/null
run() {
  run-clang-tidy-19 -clang-tidy-binary clang-tidy-19 \
    -clang-apply-replacements-binary clang-apply-replacements-19 -p "$here/$1" -j "$jobs" -quiet "${@:2}" \
    "^$here/(src|tests|bench)/.*\.cpp$" || status=1
}
run build-tidy "$@"
# Clang takes the newest MinGW GCC's library headers, the win32 thread model
# without std::mutex; the build uses the posix one.
cxx="$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix | sort -V | tail -n 1)/include/c++"
run build-tidy-windows -extra-arg=-nostdinc++ -extra-arg=-isystem"$cxx" \
  -extra-arg=-isystem"$cxx/x86_64-w64-mingw32" -extra-arg=-isystem"$cxx/backward" "$@"
exit $status
