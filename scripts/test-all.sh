#!/usr/bin/env bash
# Builds everything and runs every test: the native build over the machine
# stand-in, then the Windows DLL with its Wine tests.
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

# Wine's first start is slow; it happens here, outside any test's time.
scripts/wine-prefix.sh "$PWD/build/windows/wineprefix"

status=0
echo "== native tests"
ctest --preset linux -j "$jobs" || status=1
echo "== Wine tests"
ctest --preset windows || status=1
exit $status
