#!/usr/bin/env bash
# Formats the tree's C++ sources with the layout in .clang-format; with
# --check it changes nothing and fails, naming each file, when one differs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
clang_format="${CLANG_FORMAT:-clang-format-19}"
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run -Werror)
cd "$here"
# Fixtures are read as data by the tests that own them; they keep their bytes.
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' ':!tests/layers/*' \
  | xargs -0 "$clang_format" "${mode[@]}"
