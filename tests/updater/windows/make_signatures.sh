#!/bin/sh
# Makes, with Debian's minisign, the key pairs and signatures the Windows
# build's updater tests read (minisign itself does not run under wine):
# key1 and key2, each with its public key and its signatures, in both
# forms, of the file "payload" and of each FILE given, with the trusted
# comment the tests expect. The signed files are kept in files/.
#   make_signatures.sh <folder> [FILE...]
set -eu
out="$1"
shift
comment="timestamp:1 file:update.deb"
rm -rf "$out"
mkdir -p "$out/files"
# The bytes minisign_test.cpp signs.
{ printf '!<arch>\ndebian-binary\n'; head -c 5000 /dev/zero | tr '\000' '\177'; printf 'end'; } > "$out/files/payload"
for file in "$@"; do
  cp "$file" "$out/files/"
done
for key in key1 key2; do
  mkdir "$out/$key"
  minisign -G -W -p "$out/$key/key.pub" -s "$out/$key/key.sec" >/dev/null </dev/null
  for file in "$out"/files/*; do
    name=$(basename "$file")
    minisign -S -s "$out/$key/key.sec" -m "$file" -x "$out/$key/$name.prehashed.minisig" -t "$comment" \
      >/dev/null </dev/null
    minisign -S -l -s "$out/$key/key.sec" -m "$file" -x "$out/$key/$name.legacy.minisig" -t "$comment" \
      >/dev/null </dev/null
  done
  rm "$out/$key/key.sec"
done
