#!/usr/bin/env bash
# Runs one Windows program under Wine and passes on its output and exit
# code. The output goes through a file: Wine's own service processes may
# inherit the program's standard handles and outlive it, and a pipe that
# they hold open would keep the caller (ctest) waiting for them.
#
# VELQUOR_WINE_MISSING_DLLS (a comma-separated list of DLL names, such as
# "wlanapi") makes those libraries unavailable to the program, as on a
# system that does not ship them; it adds to WINEDLLOVERRIDES, whose
# entries are separated by semicolons that a ctest environment list cannot
# carry.
set -uo pipefail
if [ -n "${VELQUOR_WINE_MISSING_DLLS:-}" ]; then
  export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}${VELQUOR_WINE_MISSING_DLLS}=d"
fi
log=$(mktemp "${TMPDIR:-/tmp}/velquor-wine.XXXXXX")
trap 'rm -f "$log"' EXIT
wine "$@" >"$log" 2>&1 </dev/null
rc=$?
# Console programs end lines with CR LF.
tr -d '\r' <"$log" | grep -a -v -e 'it looks like wine32 is missing' -e 'multiarch needs to be enabled' \
  -e 'dpkg --add-architecture i386' -e 'apt-get install wine32'
exit $rc
