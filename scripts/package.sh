#!/usr/bin/env bash
# Builds the program and its Debian package, and checks the package with
# lintian: build/vornelix_<version>_amd64.deb
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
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
