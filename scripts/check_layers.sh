#!/usr/bin/env bash
# Includes point only down the layers: util, then platform, then core, then
# enforce, account, pickers and webview (which know nothing of each other),
# then shell, which assembles them. A file may include its own layer and any
# layer below it; anything else is printed and fails the check.
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"

rank() {
  case "$1" in
    util) echo 0 ;;
    platform) echo 1 ;;
    core) echo 2 ;;
    enforce | account | pickers | webview) echo 3 ;;
    shell) echo 4 ;;
    *) echo 5 ;; # the program's entry at the top of src/
  esac
}

bad=0
while IFS= read -r -d '' file; do
  relative="${file#"$src"/}"
  layer="${relative%%/*}"
  [ "$layer" = "$relative" ] && layer=entry
  own="$(rank "$layer")"
  while IFS= read -r included; do
    target="${included%%/*}"
    [ "$target" = "$layer" ] && continue
    if [ "$(rank "$target")" -ge "$own" ]; then
      echo "$relative includes \"$included\": $layer may not depend on $target"
      bad=1
    fi
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+\/[^"]+)".*/\1/p' "$file")
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.in' \) -print0)
exit "$bad"
