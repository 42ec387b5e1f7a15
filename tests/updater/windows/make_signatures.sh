#!/bin/sh
# Makes, with Debian's minisign, the key pairs and signatures the Windows
# build's signature tests read (minisign itself does not run under wine):
# key1 and key2, each with its public key and its signatures of the file
# "payload" in both forms, the trusted comment the tests expect.
#   make_signatures.sh <folder>
set -eu
out="$1"
comment="timestamp:1 file:update.deb"
rm -rf "$out"
mkdir -p "$out"
# The bytes minisign_test.cpp signs.
{ printf '!<arch>\ndebian-binary\n'; head -c 5000 /dev/zero | tr '\000' '\177'; printf 'end'; } > "$out/payload"
for key in key1 key2; do
  mkdir "$out/$key"
  minisign -G -W -p "$out/$key/key.pub" -s "$out/$key/key.sec" >/dev/null </dev/null
  minisign -S -s "$out/$key/key.sec" -m "$out/payload" -x "$out/$key/prehashed.minisig" -t "$comment" \
    >/dev/null </dev/null
  minisign -S -l -s "$out/$key/key.sec" -m "$out/payload" -x "$out/$key/legacy.minisig" -t "$comment" \
    >/dev/null </dev/null
  rm "$out/$key/key.sec"
done
