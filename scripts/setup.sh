#!/usr/bin/env bash
# Installs every Debian and npm package that building, running and testing
# the program needs. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  nlohmann-json3-dev libboost-dev libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libcurl4-openssl-dev libsecret-1-dev libnotify-dev
  libglib2.0-dev libglib2.0-bin libgtk-3-dev libwebkit2gtk-4.1-dev
  libgdk-pixbuf-2.0-dev libbrotli-dev libpng-dev libpugixml-dev libsodium-dev minisign
  mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev zlib1g-dev wine wine64
  libx11-dev libxdamage-dev libxfixes-dev xvfb xauth dbus dbus-x11 gnome-keyring libsecret-tools imagemagick xdotool xclip
  librsvg2-bin webp clang libclang-rt-14-dev clang-format-19
  chromium chromium-driver webkit2gtk-driver openssl libssl-dev
  dpkg-dev fakeroot lintian desktop-file-utils autoconf automake libtool nsis jq locales
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

here="$(cd "$(dirname "$0")/.." && pwd)"
for dir in ui extension tests/e2e; do
  if [ -f "$here/$dir/package.json" ]; then
    stamp="$here/$dir/node_modules/.installed"
    if [ ! -f "$stamp" ] || [ "$here/$dir/package-lock.json" -nt "$stamp" ]; then
      (cd "$here/$dir" && npm ci --no-audit --no-fund --loglevel=error) && mkdir -p "$here/$dir/node_modules" && touch "$stamp"
    fi
  fi
done
