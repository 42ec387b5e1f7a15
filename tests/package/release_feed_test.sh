#!/usr/bin/env bash
# The release feed: both packages signed by minisign with the release key,
# the feed naming each with its signature's whole text, and the refusals
# that leave no feed behind.
#   release_feed_test.sh SOURCE_DIR
set -euo pipefail
script="$1/scripts/release_feed.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "release feed test: $*" >&2; exit 1; }

cd "$work"
minisign -G -W -p key.pub -s key.sec >/dev/null </dev/null
printf 'deb bytes' > vornelix_0.4.0_amd64.deb
printf 'exe bytes' > Vornelix_0.4.0_x64-setup.exe

bash "$script" key.sec https://example.com/releases 0.4.0 latest.json \
  vornelix_0.4.0_amd64.deb Vornelix_0.4.0_x64-setup.exe "Faster blocking" >/dev/null

[ "$(jq -r .version latest.json)" = 0.4.0 ] || fail "version"
[ "$(jq -r .notes latest.json)" = "Faster blocking" ] || fail "notes"
jq -e '.pub_date | test("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}Z$")' latest.json >/dev/null || fail "pub_date"
for entry in "linux-x86_64 vornelix_0.4.0_amd64.deb" "windows-x86_64 Vornelix_0.4.0_x64-setup.exe"; do
  set -- $entry
  [ "$(jq -r --arg p "$1" '.platforms[$p].url' latest.json)" = "https://example.com/releases/$2" ] || fail "$1 url"
  jq -j --arg p "$1" '.platforms[$p].signature' latest.json > "$1.minisig"
  cmp -s "$1.minisig" "$2.minisig" || fail "$1 signature is not the signature file's text"
  minisign -V -p key.pub -m "$2" -x "$1.minisig" -q || fail "$1 signature does not verify"
  grep -qx 'trusted comment: vornelix 0.4.0' "$1.minisig" || fail "$1 trusted comment"
done

# Each refusal: a non-zero exit and no feed.
refuse() {
  rm -f refused.json
  if bash "$script" "$@" >/dev/null 2>&1; then fail "accepted: $*"; fi
  [ ! -e refused.json ] || fail "a feed was written for: $*"
}
refuse key.sec http://example.com/ 0.4.0 refused.json vornelix_0.4.0_amd64.deb Vornelix_0.4.0_x64-setup.exe
refuse key.sec https://example.com/ v0.4 refused.json vornelix_0.4.0_amd64.deb Vornelix_0.4.0_x64-setup.exe
refuse key.sec https://example.com/ 0.4.0 refused.json vornelix_0.4.0_amd64.deb missing.exe
refuse key.pub https://example.com/ 0.4.0 refused.json vornelix_0.4.0_amd64.deb Vornelix_0.4.0_x64-setup.exe
echo "release feed: ok"
