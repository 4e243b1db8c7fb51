#!/usr/bin/env bash
# Builds and runs every benchmark and writes their tables: the native ones
# over the machine stand-in (what each export costs and how many platform
# calls it makes beside its floor, the fewest calls that give the same
# answers; how the signature's cost grows with adapters and class subkeys;
# MD5 against OpenSSL), then the Windows benchmark host under Wine (each
# export beside the platform calls a host would make instead, in one
# process). A build of an earlier commit (VELQUOR_BASELINE, 037f73d by
# default: the library before it loaded user32, ole32 and oleaut32 on use
# and stopped asking the disks and the registry twice) runs
# beside this one: natively its benchmarks in the same run, under Wine its
# DLL in the same process, on a machine of 8 adapters (a network namespace
# of its own with 8 bridge interfaces, when user namespaces are allowed).
#
#   scripts/benchmarks.sh [ROUNDS]     ROUNDS: Wine rounds, 51 by default
#
# The tables go to build/benchmarks/tables.md (the figures of
# docs/performance.md), the full outputs beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-51}
jobs=$(nproc)
out=build/benchmarks
mkdir -p "$out"
# Other work on the machine shows in the absolute times; the ratios of one
# run hold better.
load_at_start=$(cut -d' ' -f1-3 /proc/loadavg)

echo "== building (linux and windows presets)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs" --target velquor_export_bench velquor_growth_bench velquor_md5_bench \
  velquor_wmi_section_bench >/dev/null
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs" --target velquor velquor_wine_bench velquor_load_probe >/dev/null

baseline=${VELQUOR_BASELINE:-037f73d}
baseline_commit=$(git rev-parse --short "$baseline")
base=build/baseline/src
echo "== building the baseline $baseline_commit (in $base)"
if [ "$(cat build/baseline/commit 2>/dev/null)" != "$baseline_commit" ]; then
  rm -rf build/baseline
  mkdir -p "$base"
  git archive "$baseline_commit" | tar -x -C "$base"
  echo "$baseline_commit" >build/baseline/commit
fi
(
  cd "$base"
  cmake --preset linux >/dev/null
  cmake --build --preset linux -j "$jobs" --target velquor_export_bench velquor_growth_bench >/dev/null
  cmake --preset windows >/dev/null
  cmake --build --preset windows -j "$jobs" --target velquor >/dev/null
)
# Under another name, so that both load into one process.
cp "$base/build/windows/bin/libVelquor.dll" build/windows/bin/libVelquor-baseline.dll

# The Markdown part of a benchmark's output: from its first heading on.
tables() { sed -n '/^### /,$p' "$1"; }

echo "== native: exports over the stand-in"
build/linux/bin/velquor_export_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  >"$out/native-exports.txt"
echo "== native: growth of HD_Velquor's calls"
build/linux/bin/velquor_growth_bench --benchmark_min_time=0.1 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$out/native-growth.txt"
echo "== native: the WMI lock"
build/linux/bin/velquor_wmi_section_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  >"$out/native-wmi-lock.txt"
echo "== native, the baseline $baseline_commit: exports and growth"
"$base/build/linux/bin/velquor_export_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  >"$out/native-exports-baseline.txt"
"$base/build/linux/bin/velquor_growth_bench" --benchmark_min_time=0.1 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$out/native-growth-baseline.txt"
echo "== native: MD5"
build/linux/bin/velquor_md5_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  >"$out/native-md5.txt"

echo "== Wine: the DLL beside the host's own calls ($rounds rounds)"
# A prefix of the benchmarks' own: the growth run writes its registry, and
# the Wine tests' prefix must stay as they expect it.
prefix=$PWD/build/windows/wineprefix-bench
scripts/wine-prefix.sh "$prefix" >/dev/null
root=$PWD
(
  export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  cd build/windows/bin
  # --network-keys: the connection keys Windows has and Wine lacks, so that
  # the MAC selection walks the path it walks on Windows.
  "$root/scripts/wine-run.sh" velquor_wine_bench.exe --rounds "$rounds" --network-keys >"$root/$out/wine-library-first.md"
  # A fresh process in which the host sets the COM security before the
  # library's first call.
  "$root/scripts/wine-run.sh" velquor_wine_bench.exe --rounds 11 --host-security-first --network-keys \
    >"$root/$out/wine-host-security-first.md"
  "$root/scripts/wine-run.sh" velquor_wine_bench.exe --rounds 11 --class-key-growth 10,30,100,300,1000 \
    >"$root/$out/wine-class-key-growth.md"
)

echo "== Wine: this build beside the baseline $baseline_commit, 8 adapters ($rounds rounds)"
# Wine lists one adapter per Linux interface. A network namespace of the
# run's own, with 8 bridge interfaces, gives it 8 adapters; its Wine prefix
# and server live only in there.
side_prefix=$PWD/build/windows/wineprefix-bench-8nics
# Pinned to two cores, so that both builds meet the same scheduler; the
# DLL's load is timed in fresh processes, the exports in one.
pin="taskset -c 0,1"
command -v taskset >/dev/null || pin=""
side_run() {
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  scripts/wine-prefix.sh "$WINEPREFIX" >/dev/null
  (cd build/windows/bin &&
    $4 "$2/scripts/wine-run.sh" velquor_wine_bench.exe --rounds "$3" \
      --fresh-load libVelquor-baseline.dll libVelquor.dll --first-call HD_GetMACAddr &&
    $4 "$2/scripts/wine-run.sh" velquor_wine_bench.exe --rounds "$3" \
      --side-by-side libVelquor-baseline.dll --class-subkeys 50)
  wineserver -k >/dev/null 2>&1 || true
}
if command -v ip >/dev/null && unshare -rn ip link add vqtest type bridge 2>/dev/null; then
  export -f side_run
  unshare -rn bash -c 'set -e
    for i in 0 1 2 3 4 5 6 7; do
      ip link add "vq$i" type bridge && ip link set "vq$i" address "02:15:5d:00:00:1$i"
    done
    side_run "$@"' side "$side_prefix" "$root" "$rounds" "$pin" >"$out/wine-side-by-side.md"
else
  echo "(no network namespace with bridge interfaces here: the run gets the machine's own adapters)" \
    >"$out/wine-side-by-side.md"
  side_run "$PWD/build/windows/wineprefix-bench" "$root" "$rounds" "$pin" >>"$out/wine-side-by-side.md"
fi

{
  echo "## Machine"
  echo
  echo "- CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(nproc) cores online"
  echo "- Kernel: $(uname -sr); load average at the start: $load_at_start"
  echo "- Wine: $(wine --version 2>/dev/null | head -n1)"
  echo "- Compilers: $(g++ --version | head -n1); $(x86_64-w64-mingw32-g++-posix --version | head -n1)"
  echo "- Commit: $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- || echo ' (with local changes)')"
  echo "- Date: $(date -u +%Y-%m-%dT%H:%MZ)"
  echo
  echo "## Native, over the machine stand-in"
  echo
  tables "$out/native-exports.txt"
  echo
  tables "$out/native-growth.txt"
  echo
  tables "$out/native-wmi-lock.txt"
  echo "## Native, the baseline $baseline_commit in the same run"
  echo
  tables "$out/native-exports-baseline.txt"
  echo
  tables "$out/native-growth-baseline.txt"
  echo
  echo "### MD5 against OpenSSL"
  echo
  echo '```'
  sed -n '/^Throughput ratio/,$p' "$out/native-md5.txt"
  echo '```'
  echo
  echo "## Under Wine: the library first in the process"
  cat "$out/wine-library-first.md"
  echo
  echo "## Under Wine: the host sets the COM security first"
  cat "$out/wine-host-security-first.md"
  echo
  echo "## Under Wine: HD_Velquor as the network class key grows"
  cat "$out/wine-class-key-growth.md"
  echo
  echo "## Under Wine: this build beside the baseline $baseline_commit, and each export's floor"
  cat "$out/wine-side-by-side.md"
} >"$out/tables.md"

cat "$out/tables.md"
echo
echo "tables written to $out/tables.md"
