#!/usr/bin/env bash
# Builds libVelquor.dll and velquor.exe for 64-bit Windows and runs
# "velquor.exe all" under Wine: the library on a real Win32 implementation.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows

cmake --preset windows >/dev/null
cmake --build --preset windows --target velquor velquor_tool

prefix=$PWD/build/windows/wineprefix
# The Wine server of this prefix (and Wine's service processes with it)
# ends with this script, however it ends.
trap 'WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true' EXIT
scripts/wine-prefix.sh "$prefix" >/dev/null
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
root=$PWD
cd build/windows/bin
"$root/scripts/wine-run.sh" velquor.exe "${@:-all}"
