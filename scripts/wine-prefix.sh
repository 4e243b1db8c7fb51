#!/usr/bin/env bash
# Makes the Wine prefix of the tests once (wineboot takes a while) and
# keeps a Wine server alive for the short runs that follow.
set -euo pipefail
prefix=${1:?usage: wine-prefix.sh PREFIX}
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
[ -f "$prefix/system.reg" ] || { echo "wine-prefix: wineboot did not make $prefix" >&2; exit 1; }
# A persistent server saves Wine's start-up on every later run.
wineserver -p 120 >/dev/null 2>&1 || true
echo "wine prefix ready: $prefix"
