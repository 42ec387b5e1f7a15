#!/bin/sh
# Fetches Debian's libsodium source package, with Debian's patches applied,
# into a new folder and makes its build system. The source lists are made
# from the Debian archives the machine's apt already uses, written as
# deb-src entries into a private apt configuration under the work folder, so
# the machine's own apt configuration and lists are left as they are. apt
# checks every file against the archive's signed Release file. The security
# archive is left out: it holds a fixed package's changes but not the
# release's source it builds on, and its fixes reach the point releases.
#   libsodium_source.sh <work folder> <source folder>
set -eu
work="$1"
source_dir="$2"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

rm -rf "$work" "$source_dir"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/get"
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Identifier: Packages' 'Origin: Debian' |
  sort -u | grep -v -- '-security ' | while read -r uri release component; do
    echo "deb-src [signed-by=$keyring] $uri $release $component"
  done > "$work/sources.list"
if [ ! -s "$work/sources.list" ]; then
  echo "libsodium_source: apt knows no Debian archive on this machine (run apt-get update)" >&2
  exit 1
fi

set -- -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent \
  -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache" -qq
# As root, apt would hand the downloads to its own user, who can't enter
# the build folder.
[ "$(id -u)" -ne 0 ] || set -- "$@" -o APT::Sandbox::User=root
apt-get "$@" update
(cd "$work/get" && apt-get "$@" source libsodium >/dev/null)
unpacked="$(find "$work/get" -mindepth 1 -maxdepth 1 -type d -name 'libsodium-*')"
echo "libsodium_source: $(basename "$work"/get/*.dsc .dsc)"
# Debian's source is the release's git tree: its build system is made here.
(cd "$unpacked" && autoreconf -fi > "$work/autoreconf.log" 2>&1) || { cat "$work/autoreconf.log" >&2; exit 1; }
mv "$unpacked" "$source_dir"
