#!/usr/bin/env bash
# The soak: the autoplay bot plays every level in one run, PASSES times with seeds 1..PASSES,
# under a sanitizer build of the program. It fails on any sanitizer report, on a run that
# crashes, and when the peak memory of the last pass exceeds the first's by more than the margin
# (a leak that grows with play shows across passes even when each pass ends tidily).
#   tests/soak.sh PROGRAM PASSES [JOBS]     (SOAK_LEVELS, default 1-8; SOAK_MARGIN_PERCENT, default 10)
set -uo pipefail
. "$(dirname "$0")/support/parallel.sh"
program=$1 passes=$2 jobs=${3:-2}
levels=${SOAK_LEVELS:-1-8}
margin=${SOAK_MARGIN_PERCENT:-10}
[ -x "$program" ] || { echo "soak: $program is not a built program" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "soak: /usr/bin/time is missing (Debian package 'time'; ./run setup installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen

one_pass() {
  local seed=$1 dir="$work/pass$1"
  mkdir -p "$dir/data"
  /usr/bin/time -f 'maxrss_kb %M' -o "$dir/time" \
    "$program" --autoplay --headless --levels "$levels" --seed "$seed" --data-dir "$dir/data" >"$dir/out" 2>"$dir/err"
  echo $? >"$dir/rc"
}

echo "Soak: levels $levels, $passes passes, $jobs at a time, under $program"
start=$SECONDS
run_parallel "$jobs" one_pass $(seq 1 "$passes")

status=0 failed=0
first_kb= last_kb=
printf '%-5s %-5s %7s %6s %10s  %s\n' pass exit levels won maxrss_mb result
for seed in $(seq 1 "$passes"); do
  dir="$work/pass$seed"
  rc=$(cat "$dir/rc")
  kb=$(sed -n 's/^maxrss_kb //p' "$dir/time")
  played=$(grep -c '"frames"' "$dir/out")
  won=$(grep -c '"state": *"won"' "$dir/out")
  result=ok
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: ' "$dir/err"; then
    result="SANITIZER REPORT"
    status=1
  elif [ "$rc" -gt 1 ]; then
    # 1 is a level the bot lost (the summary line says which); anything else is a fault.
    result="FAILED"
    status=1
  elif [ "$rc" -eq 1 ]; then
    result="a level was lost"
  fi
  if [ "$result" != ok ] && [ "$result" != "a level was lost" ]; then
    failed=$((failed + 1))
    echo "== pass $seed, stderr:"
    grep -E -A12 'ERROR|runtime error|deflect:' "$dir/err" | head -30
  fi
  [ "$seed" = 1 ] && first_kb=$kb
  last_kb=$kb
  printf '%-5s %-5s %7s %6s %10s  %s\n' "$seed" "$rc" "$played" "$won" "$((kb / 1024))" "$result"
done
limit_kb=$((first_kb + first_kb * margin / 100))
echo "peak memory: first pass $((first_kb / 1024)) MB, last pass $((last_kb / 1024)) MB (limit $((limit_kb / 1024)) MB); $((SECONDS - start)) s"
if [ "$last_kb" -gt "$limit_kb" ]; then
  echo "soak: memory grew by more than $margin% from the first pass to the last"
  status=1
fi
echo "soak: $((passes - failed)) passed, $failed failed"
exit $status
