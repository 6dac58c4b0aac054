#!/usr/bin/env bash
# Fuzzes every target for SECONDS, JOBS targets at a time, each from its seeds and the corpus
# that earlier runs grew, and prints the executions of each. A crashing input is kept under
# BUILD/crashes/TARGET/ and its log under BUILD/fuzz-logs/. Exit 1 when any target found one.
#   run_all.sh BUILD SECONDS JOBS TARGET...
set -uo pipefail
. "$(dirname "$0")/../tests/support/parallel.sh"
build=$1 seconds=$2 jobs=$3
shift 3
out="$build/fuzz"
mkdir -p "$build/crashes" "$build/fuzz-logs"

fuzz_one() {
  local t=$1
  mkdir -p "$out/corpus/$t" "$build/crashes/$t"
  "$out/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -dict="$out/dicts/$t.dict" -artifact_prefix="$build/crashes/$t/" \
    "$out/corpus/$t" "$out/seeds/$t" >"$build/fuzz-logs/$t.log" 2>&1
  echo $? >"$build/fuzz-logs/$t.rc"
}

echo "Fuzzing ${#@} targets for $seconds s each, $jobs at a time; crashes go to $build/crashes/"
run_parallel "$jobs" fuzz_one "$@"

status=0
printf '%-14s %12s %10s %8s  %s\n' target executions exec/s rss_mb result
for t in "$@"; do
  log="$build/fuzz-logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rc=$(cat "$build/fuzz-logs/$t.rc" 2>/dev/null || echo 1)
  result=ok
  if [ "$rc" != 0 ]; then
    status=1
    unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -1)
    result="FAILED (exit $rc) ${unit:-see $log}"
  fi
  printf '%-14s %12s %10s %8s  %s\n' "$t" "${runs:-?}" "${rate:-?}" "${rss:-?}" "$result"
done
exit $status
