#!/usr/bin/env bash
# Runs a fuzz target once on every file of a folder (plain inputs: nothing is fuzzed) and names
# each input that crashes, hangs or trips a sanitizer. Exit 1 when any did.
#   run_inputs.sh TARGET FOLDER [libFuzzer flags...]
set -uo pipefail
target=$1 dir=$2
shift 2
[ -x "$target" ] || { echo "run_inputs: $target is not a built fuzz target" >&2; exit 2; }
mapfile -t inputs < <(find "$dir" -type f ! -name '*.md' 2>/dev/null | sort)
if [ ${#inputs[@]} -eq 0 ]; then
  echo "run_inputs: no inputs in $dir"
  exit 0
fi
failed=()
for f in "${inputs[@]}"; do
  if ! "$target" -timeout=20 -rss_limit_mb=2560 "$@" "$f" >"$f.log.$$" 2>&1; then
    failed+=("$f")
    echo "== FAILED: $f"
    grep -E 'ERROR|runtime error|fuzz:|timeout|deadly|out-of-memory|SUMMARY' "$f.log.$$" | head -8
  fi
  rm -f "$f.log.$$"
done
echo "$(basename "$target"): $(( ${#inputs[@]} - ${#failed[@]} )) of ${#inputs[@]} inputs of $dir ran clean"
[ ${#failed[@]} -eq 0 ]
