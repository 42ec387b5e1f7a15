#!/usr/bin/env bash
# Builds the program's packages: the Debian package, checked with lintian
# (build/vornelix_<version>_amd64.deb), and the Windows installer
# (build/Vornelix_<version>_x64-setup.exe); prints their paths.
#   package.sh
# Given the release's secret key and the https folder the packages will be
# served from, it also signs both and writes the update feed for them,
# build/latest.json (see release_feed.sh):
#   package.sh --sign release.key --url https://.../ [--notes TEXT]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
key="" url="" notes=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sign) key="$2"; shift 2 ;;
    --url) url="$2"; shift 2 ;;
    --notes) notes="$2"; shift 2 ;;
    *) echo "package.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [ -n "$key" ] && [ -z "$url" ]; then
  echo "package.sh: --sign needs --url, the packages' https folder" >&2
  exit 2
fi

"$here/scripts/setup.sh"
"$here/scripts/build.sh" native vornelix package_icons package_changelog
out="$here/build/package/out"
rm -rf "$out"
(cd "$here/build" && cpack -G DEB -B "$out" >/dev/null)
deb="$(ls "$out"/vornelix_*_amd64.deb)"
cp "$deb" "$here/build/"
deb="$here/build/$(basename "$deb")"
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb"
fi
echo "$deb"

"$here/scripts/build.sh" windows installer
version="$(sed -E 's/^vornelix_(.*)_amd64\.deb$/\1/' <<<"$(basename "$deb")")"
exe="$here/build/Vornelix_${version}_x64-setup.exe"
cp "$here/build-windows/$(basename "$exe")" "$exe"
echo "$exe"

if [ -n "$key" ]; then
  "$here/scripts/release_feed.sh" "$key" "$url" "$version" "$here/build/latest.json" "$deb" "$exe" "$notes"
fi
