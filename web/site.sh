#!/usr/bin/env bash
# site.sh BUILD_DIR SITE_DIR: makes the folder to put on a web server from emscripten's output in
# BUILD_DIR (deflect.js, deflect.wasm, deflect.data), and nothing else: the page, its manifest,
# icons and service worker, and the game's files under names that carry a hash of their content
# (so that a server and browsers may keep them for good, and a new .wasm never meets an old .js).
# Every text and binary file also as .gz, and as .br where Debian's brotli is installed, for a
# server that sends precompressed files (web/serve.sh does).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 site=$2
for f in deflect.js deflect.wasm deflect.data; do
  [ -f "$build/$f" ] || { echo "site: $build/$f is missing (build the game for the browser first)" >&2; exit 1; }
done
# Made beside the old folder and swapped in whole, so that a server never sends half of each.
next="$site.next"
rm -rf "$next"
mkdir -p "$next"

declare -A name size
for kind in js wasm data; do
  hash=$(sha256sum "$build/deflect.$kind" | cut -c1-12)
  name[$kind]="deflect.$hash.$kind"
  size[$kind]=$(stat -c %s "$build/deflect.$kind")
  cp "$build/deflect.$kind" "$next/${name[$kind]}"
done
node "$root/web/make-icons.mjs" "$root/assets" "$next"
cp "$root/web/manifest.webmanifest" "$next/"
sed -e "s/@JS@/${name[js]}/; s/@WASM@/${name[wasm]}/; s/@DATA@/${name[data]}/" \
    -e "s/@JS_SIZE@/${size[js]}/; s/@WASM_SIZE@/${size[wasm]}/; s/@DATA_SIZE@/${size[data]}/" \
    "$root/web/index.html" > "$next/index.html"
# The worker's version is that of everything it caches, so any changed file makes a new worker.
files=(./ index.html manifest.webmanifest icon-192.png icon-512.png icon-maskable-512.png
       "${name[js]}" "${name[wasm]}" "${name[data]}")
version=$(cd "$next" && cat index.html manifest.webmanifest icon-*.png "${name[js]}" "${name[wasm]}" "${name[data]}" |
          sha256sum | cut -c1-12)
list=$(printf "'%s', " "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|${list%, }|" "$root/web/sw.js" > "$next/sw.js"

# PNG is compressed already; the rest shrinks to a third or less.
have_brotli=0
command -v brotli >/dev/null && have_brotli=1
for f in "$next"/*; do
  case "$f" in *.png) continue;; esac
  gzip -9 -n -k "$f"
  [ $have_brotli = 1 ] && brotli -q 11 -k "$f"
done
[ $have_brotli = 1 ] || echo "site: brotli is not installed; gzip only (./run setup installs it)" >&2
chmod 644 "$next"/*
rm -rf "$site"
mv "$next" "$site"
echo "site: $site holds the page ($version): ${name[wasm]} ${size[wasm]} bytes, ${name[data]} ${size[data]}, ${name[js]} ${size[js]}"
