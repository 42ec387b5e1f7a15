#!/usr/bin/env bash
# Signs a release's packages with minisign and writes the update feed that
# offers them: each package gets its .minisig beside it, and the feed names
# each by URL_BASE + its file name, with the whole text of its signature.
#   release_feed.sh SECRET_KEY URL_BASE VERSION FEED_FILE LINUX_PACKAGE WINDOWS_INSTALLER [NOTES]
# minisign asks for the key's password, if it has one.
set -euo pipefail
if [ $# -lt 6 ]; then
  echo "usage: release_feed.sh SECRET_KEY URL_BASE VERSION FEED_FILE LINUX_PACKAGE WINDOWS_INSTALLER [NOTES]" >&2
  exit 2
fi
key="$1" url_base="$2" version="$3" feed="$4" linux="$5" windows="$6" notes="${7:-}"

fail() { echo "release_feed: $*" >&2; exit 1; }
[[ "$url_base" == https://* ]] || fail "the packages' address must be https: $url_base"
[[ "$url_base" == */ ]] || url_base="$url_base/"
[[ "$version" =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)(-[0-9A-Za-z.-]+)?(\+[0-9A-Za-z.-]+)?$ ]] ||
  fail "not a semantic version: $version"
for file in "$key" "$linux" "$windows"; do
  [ -f "$file" ] || fail "no such file: $file"
done

for file in "$linux" "$windows"; do
  rm -f "$file.minisig"
  minisign -S -s "$key" -m "$file" -x "$file.minisig" -t "vornelix $version" >/dev/null ||
    fail "minisign could not sign $file"
done

entry() {
  jq -n --arg url "$url_base$(basename "$1")" --rawfile signature "$1.minisig" '{url: $url, signature: $signature}'
}
jq -n --arg version "$version" --arg notes "$notes" --arg date "$(date -u +%Y-%m-%dT%H:%M:%SZ)" \
  --argjson linux "$(entry "$linux")" --argjson windows "$(entry "$windows")" \
  '{version: $version} + (if $notes == "" then {} else {notes: $notes} end)
   + {pub_date: $date, platforms: {"linux-x86_64": $linux, "windows-x86_64": $windows}}' > "$feed.tmp"
mv "$feed.tmp" "$feed"
echo "$feed"
