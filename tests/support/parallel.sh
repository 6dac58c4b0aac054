# Sourced by the long-running scripts (the soak, the fuzz runs) that play many jobs side by side.
# run_parallel JOBS FUNCTION ARG...: calls FUNCTION ARG in the background once for each ARG, at
# most JOBS at a time, and returns when every call has ended. Each call keeps its own exit status
# (in a file of its own, say): the caller reads them afterwards.
run_parallel() {
  local jobs=$1 fn=$2 running=0 arg
  shift 2
  for arg in "$@"; do
    "$fn" "$arg" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
  wait
}
