#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build a fixed number of times with a fixed seed, from the
# corpus in host/fuzz/corpus, and prints runs, runs per second and the outcome of each.
# Usage: scripts/fuzz-host.sh <fuzz build folder> <runs per target> [processes]
# With processes above 1, libFuzzer's fork mode spreads the runs (seeded from the one seed).
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
runs=$2
fork=${3:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

failed=0
printf '%-22s %10s %9s %12s  %s\n' target runs seconds runs/s outcome
for fuzzer in "$build"/fuzz/*_fuzz; do
  name=$(basename "$fuzzer" _fuzz)
  log="$work/$name.log"
  mkdir -p "$work/$name"
  # New inputs go to the scratch folder; the corpus in the repository stays as it is.
  start=$(date +%s.%N)
  parallel=()
  [ "$fork" -gt 1 ] && parallel=(-fork="$fork")
  "$fuzzer" "${parallel[@]}" -seed=1 -runs="$runs" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/fuzz/$name-" "$work/$name" "host/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  stop=$(date +%s.%N)
  done_runs=$(sed -n -e 's/^Done \([0-9]*\) runs.*/\1/p' -e 's/^INFO: fuzzed for \([0-9]*\) iterations.*/\1/p' "$log" | tail -1)
  seconds=$(awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.1f", b - a }')
  if [ "$status" -eq 0 ] && [ -n "$done_runs" ]; then
    outcome="ok: no crash, hang or sanitizer report; $(ls "$work/$name" | wc -l) inputs found"
    counts=$(grep -o 'oom/timeout/crash: [0-9/]*' "$log" | tail -1)
    [ -n "$counts" ] && outcome="$outcome; $counts"
  else
    outcome="FAILED (exit $status), see below"
    failed=1
  fi
  rate=$(awk -v n="${done_runs:-0}" -v s="$seconds" 'BEGIN { printf "%d", (s > 0 ? n / s : 0) }')
  printf '%-22s %10s %9s %12s  %s\n' "$name" "${done_runs:-?}" "$seconds" "$rate" "$outcome"
  if [ "$status" -ne 0 ]; then tail -40 "$log"; fi
done
exit $failed
