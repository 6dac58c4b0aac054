#!/usr/bin/env bash
# build.sh DIR: builds the game for the browser into DIR (Bullet's source in
# DIR/bullet3, emscripten's build in DIR/out); the folder to serve is then
# DIR/site (web/site.sh: the page, its worker, manifest and icons, and the
# game's files under hashed names, each also compressed).
# Needs Debian's emscripten and node-acorn (./run setup installs them), and
# for a small page fonttools and brotli.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
for tool in emcmake em++ node; do
  command -v "$tool" >/dev/null || { echo "web build: $tool is not installed (./run setup installs emscripten)" >&2; exit 1; }
done
# Debian's emscripten runs its JS tools on the system's node with Debian's own modules
# (acorn among them), so it builds offline.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# One build at a time in a folder: the browser tests of two build folders share it.
mkdir -p "$dir"
exec 9>"$dir/.lock"
flock 9
"$root/web/fetch-bullet.sh" "$dir"
bullet=$(cd "$dir/bullet3" && pwd)
emcmake cmake -S "$root" -B "$dir/out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDEFLECT_BULLET_DIR="$bullet" >/dev/null
cmake --build "$dir/out" -j"$jobs"
"$root/web/site.sh" "$dir/out/web" "$dir/site"
