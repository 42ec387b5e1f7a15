#!/usr/bin/env bash
# Renders the extension's icons from art/icon.svg; the PNGs are committed.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
for size in 16 32 48 128; do
  rsvg-convert -w "$size" -h "$size" "$here/art/icon.svg" -o "$here/shared/icons/icon$size.png"
done
