#!/usr/bin/env bash
# run-browser-test.sh SOURCE_DIR WORK_DIR DEFLECT: builds the browser build into
# WORK_DIR and plays its site, served by web/serve.sh, in Chromium
# (browser-test.mjs), comparing the page's bot run with a headless run of the
# desktop program DEFLECT, and the course of the day that the page proves with
# the one DEFLECT proves for the same seed. Exits 77 (CTest's skip) with the reason when this
# machine lacks emscripten, nginx, chromium or the test's npm package, which
# ./run setup installs.
set -euo pipefail
src=$1 work=$2 deflect=$3
skip() { echo "SKIPPED: the browser test needs $1 (./run setup installs it)"; exit 77; }
command -v em++ >/dev/null || skip "emscripten (Debian package emscripten)"
[ -f /usr/share/nodejs/acorn/package.json ] || skip "node-acorn, which emscripten's tools run on"
command -v node >/dev/null || skip "node"
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || skip "nginx (Debian package nginx-light), which serves the page"
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || [ -n "${CHROMIUM:-}" ] || skip "chromium"
[ -d "$src/web/test/node_modules/playwright-core" ] || skip "playwright-core in web/test/node_modules (npm ci there)"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
# The course the page proves, made and proven by the desktop program meanwhile: the page must
# reach the same verdicts and offer the same file. Its first candidate is rejected, so the page
# must also move on as the desktop does.
course_seed=20250121
"$deflect" --course $course_seed --out "$data/course.json" --assets "$src/assets" > /dev/null 2> "$data/course.log" &
course_pid=$!
JOBS=${JOBS:-3} "$src/web/build.sh" "$work"
wait $course_pid || { cat "$data/course.log" >&2; echo "the desktop program did not prove course $course_seed" >&2; exit 1; }
# The same level played headless at the page's size and seed: the page must end it the same way.
echo '{"Scene": 1, "Level": 1, "Points": 0}' > "$data/prefs.json"
"$deflect" --autoplay --headless --seed 1 --size 206x458 --data-dir "$data" --assets "$src/assets" > "$data/expect.line" 2>/dev/null
mkdir -p "$work/shots"
cd "$src/web/test"
exec node browser-test.mjs "$work/site" "$src/assets" --shots "$work/shots" --expect "$data/expect.line" \
  --course $course_seed --expect-course "$data/course.json" --expect-course-log "$data/course.log"
