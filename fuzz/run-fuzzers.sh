#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, all at once (as many at a time
# as there are cores), each from its seed corpus in fuzz/corpus/<name>/.
# What a run finds new goes to a scratch corpus, not into the repository;
# a crash leaves its input in build/fuzz/artifacts/<name>/ and fails the run.
# The platform resources an input leaves held are checked by the stand-in's
# counters after every input. The memory leak checker goes over the whole
# corpus (the seeds and what this run added) once at the end, in one replay
# whose leak check runs when the process exits: an input's leak is still
# unreachable then. Checking after every input (-detect_leaks=1) tells which
# input leaked, but costs three times the replay; run the target that way
# over the corpus to find the input once a leak is reported. The targets
# keep no allocation stacks while they fuzz (fuzz/sanitizer_defaults.cpp);
# the leak check keeps them, so that a leak report says where.
# Usage: fuzz/run-fuzzers.sh [SECONDS_EACH] [BIN_DIR]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
bin=${2:-build/fuzz/bin}
work=build/fuzz/runs
rm -rf "$work"
mkdir -p "$work"

. fuzz/fuzz_targets.sh
fuzz_targets "$bin" run-fuzzers

run_one() {
  local target=$1 name=${1#fuzz_}
  mkdir -p "$work/$name/corpus" "build/fuzz/artifacts/$name"
  local dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -detect_leaks=0 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="build/fuzz/artifacts/$name/" "$work/$name/corpus" "fuzz/corpus/$name" \
    >"$work/$name.log" 2>&1
  local rc=$?
  if [ $rc -eq 0 ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1:malloc_context_size=30" \
      "$bin/$target" -runs=0 -detect_leaks=0 -artifact_prefix="build/fuzz/artifacts/$name/" \
      "$work/$name/corpus" "fuzz/corpus/$name" >"$work/$name.leaks.log" 2>&1 || rc=$?
  fi
  local execs cov
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$name.log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/$name.log" | tail -1)
  if [ $rc -eq 0 ]; then
    echo "$name: ${execs:-?} executions in $seconds s, ${cov:-cov: ?}, no crash, no leak"
  else
    echo "$name: FAILED (exit $rc) after ${execs:-?} executions; see $work/$name.log and $work/$name.leaks.log"
    grep -h -m 5 -E 'ERROR|broken promise|runtime error' "$work/$name.log" "$work/$name.leaks.log" 2>/dev/null
  fi
  return $rc
}
export -f run_one
export seconds bin work

printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'
