#!/usr/bin/env bash
# Builds and runs every benchmark and writes their tables: the native ones
# over the machine stand-in (what each export costs and how many platform
# calls it makes beside the number it needs; how the signature's cost grows
# with adapters and class subkeys; MD5 against OpenSSL), then the Windows
# benchmark host under Wine (each export beside the platform calls a host
# would make instead, in one process).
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
cmake --build --preset windows -j "$jobs" --target velquor velquor_wine_bench >/dev/null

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
} >"$out/tables.md"

cat "$out/tables.md"
echo
echo "tables written to $out/tables.md"
