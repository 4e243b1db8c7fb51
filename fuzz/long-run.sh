#!/usr/bin/env bash
# Long fuzzing without anyone watching: runs every fuzz target for
# SECONDS_EACH, CORES targets at a time, each from its seed corpus in
# fuzz/corpus/<name>/ and with its dictionary fuzz/<name>.dict if there is
# one; checks the grown corpus for leaks; merges it back into the seed
# corpus, minimised (libFuzzer's -merge=1 over the seeds and what the run
# found: the smallest set of inputs that keeps every feature, the named
# seeds kept as they are); and appends one line per target to the ledger
# in docs/robustness.md (executions, coverage, corpus, crashes, leaks),
# then sums the ledger's executions and findings again.
#
# A crash, leak or timeout leaves its input in build/fuzz/long/<name>/
# artifacts/ and is counted in the ledger; the run goes on with the next
# target and the script fails at the end.
#
# Usage: fuzz/long-run.sh SECONDS_EACH CORES [BIN_DIR]
#   after: cmake --preset fuzz && cmake --build --preset fuzz
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { echo "usage: fuzz/long-run.sh SECONDS_EACH CORES [BIN_DIR]" >&2; exit 2; }
seconds=$1
cores=$2
bin=${3:-build/fuzz/bin}
work=build/fuzz/long
ledger=docs/robustness.md
rm -rf "$work"
mkdir -p "$work"
# The targets keep no allocation stacks while they fuzz
# (fuzz/sanitizer_defaults.cpp); the leak check keeps them.

. fuzz/fuzz_targets.sh
fuzz_targets "$bin" long-run

run_one() {
  local target=$1 name=${1#fuzz_}
  local dir="$work/$name" seeds="fuzz/corpus/$name"
  mkdir -p "$dir/found" "$dir/merged" "$dir/artifacts" "$seeds"
  local dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  "$bin/$target" -max_total_time="$seconds" -timeout=10 -detect_leaks=0 -print_final_stats=1 "${dict[@]}" \
    -artifact_prefix="$dir/artifacts/" "$dir/found" "$seeds" >"$dir/run.log" 2>&1
  local leaks=0
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}malloc_context_size=30" \
    "$bin/$target" -runs=0 -detect_leaks=1 -artifact_prefix="$dir/artifacts/" "$dir/found" "$seeds" \
    >"$dir/leaks.log" 2>&1 || leaks=1
  # Minimise: the seeds and the run's finds, merged into an empty folder.
  "$bin/$target" -merge=1 -timeout=10 -detect_leaks=0 "$dir/merged" "$seeds" "$dir/found" >"$dir/merge.log" 2>&1
  if [ "$(ls -A "$dir/merged")" ]; then
    # Named seeds stay; the numbered ones are replaced by the merged set.
    find "$seeds" -maxdepth 1 -type f -regextype posix-extended -regex '.*/[0-9a-f]{40}' -delete
    local named
    named=$(find "$seeds" -maxdepth 1 -type f -exec sha1sum {} + | cut -d' ' -f1)
    for f in "$dir/merged"/*; do
      grep -qx "$(basename "$f")" <<<"$named" || cp "$f" "$seeds/"
    done
  fi
  local execs cov crashes files
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/run.log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/run.log" | tail -1 | cut -d' ' -f2)
  crashes=$(find "$dir/artifacts" -type f -name 'crash-*' -o -type f -name 'timeout-*' -o -type f -name 'oom-*' | wc -l)
  files=$(find "$seeds" -maxdepth 1 -type f | wc -l)
  printf '| %s | %s | `%s` | %s | %s | %s | %s | %s | %s | %s |\n' "$(date -u +%F)" "$commit" "$name" "$seconds" "${execs:-0}" \
    "$(( ${execs:-0} / (seconds > 0 ? seconds : 1) ))" "${cov:-?}" "$files" "$crashes" "$leaks" >"$dir/ledger-line"
  echo "$name: ${execs:-0} executions in $seconds s, coverage ${cov:-?}, corpus $files, crashes $crashes, leaks $leaks"
  [ "$crashes" -eq 0 ] && [ "$leaks" -eq 0 ]
}
export -f run_one
# The code the targets were built from, for the ledger.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo "?")
export seconds bin work commit

status=0
printf '%s\n' "${targets[@]}" | xargs -P "$cores" -I{} bash -c 'run_one {}' || status=1

# The ledger: a table whose rows this script appends, under its heading,
# and a sum over all its rows below it.
if ! grep -q '^## Fuzzing ledger' "$ledger"; then
  cat >>"$ledger" <<'LEDGER'

## Fuzzing ledger

One row per target and run of `fuzz/long-run.sh SECONDS_EACH CORES` (each
target alone on one core for that time, then the leak check over the
corpus it grew, then the merge into its seed corpus). Coverage is
libFuzzer's count of edges at the end of the run (the edges the fuzz
build instruments; compare it between rows of one build). Commit is the
code the targets were built from.

| Date | Commit | Target | Seconds | Executions | Per second | Coverage | Seed corpus | Crashes | Leaks |
|---|---|---|---|---|---|---|---|---|---|
LEDGER
fi
rows=$(for t in "${targets[@]}"; do cat "$work/${t#fuzz_}/ledger-line" 2>/dev/null; done)
python3 - "$ledger" "$rows" <<'PY'
import re, sys
path, rows = sys.argv[1], sys.argv[2]
text = open(path).read()
head = text.index("## Fuzzing ledger")
before, ledger = text[:head], text[head:]
nxt = re.search(r"\n## ", ledger[3:])
rest = ledger[3 + nxt.start():] if nxt else ""
ledger = ledger[: 3 + nxt.start()] if nxt else ledger
lines = [l for l in ledger.rstrip("\n").split("\n") if not l.startswith("Summed over")]
while lines and lines[-1] == "":  # the new rows go on the table, not after the line that summed it
    lines.pop()
lines += [r for r in rows.split("\n") if r]
table = [l for l in lines if l.startswith("| 2")]
execs = sum(int(l.split("|")[5]) for l in table)
crashes = sum(int(l.split("|")[9]) for l in table)
leaks = sum(int(l.split("|")[10]) for l in table)
while lines and lines[-1] == "":
    lines.pop()
lines += ["", f"Summed over the {len(table)} rows: {execs:,} executions, {crashes} crashes, {leaks} leaks."]
open(path, "w").write(before + "\n".join(lines) + "\n" + rest)
PY
exit $status
