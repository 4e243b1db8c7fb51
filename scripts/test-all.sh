#!/usr/bin/env bash
# Builds everything and runs every test: the native build over the machine
# stand-in, then the Windows DLL with its Wine tests, the native suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency
# test under ThreadSanitizer, and each fuzzer for a short bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh all
jobs=$(nproc)

echo "== native build (Linux, machine stand-in)"
cmake --preset linux >/dev/null
cmake --build --preset linux -j "$jobs"

echo "== Windows build (MinGW-w64)"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"

echo "== native build under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset linux-asan >/dev/null
cmake --build --preset linux-asan -j "$jobs"

echo "== native build under ThreadSanitizer"
cmake --preset linux-tsan >/dev/null
cmake --build --preset linux-tsan -j "$jobs"

echo "== fuzzers (clang, libFuzzer)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

# Wine's first start is slow; it happens here, outside any test's time.
# The prefix's Wine server and its service processes end with this script.
prefix=$PWD/build/windows/wineprefix
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true' EXIT
scripts/wine-prefix.sh "$prefix"

status=0
echo "== native tests"
ctest --preset linux -j "$jobs" || status=1
echo "== Wine tests"
ctest --preset windows || status=1
echo "== native tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --preset linux-asan -j "$jobs" || status=1
echo "== concurrent calls under ThreadSanitizer"
ctest --preset linux-tsan || status=1
echo "== fuzzers, ${VELQUOR_FUZZ_SECONDS:-25} s each"
fuzz/run-fuzzers.sh "${VELQUOR_FUZZ_SECONDS:-25}" || status=1
exit $status
