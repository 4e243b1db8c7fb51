#!/usr/bin/env bash
# Checks that velquor.exe takes the library only from libVelquor.dll: it
# imports every export of velquor.def from that DLL, and carries none of
# the library's own code (the disk chain's debugger lines are the library's
# texts, so a static copy of it would bring them along).
set -euo pipefail
objdump=${1:?objdump} exe=${2:?exe} def=${3:?velquor.def}
dump=$("$objdump" -p "$exe")

from_dll=$(awk '/DLL Name:/{on = tolower($3) == "libvelquor.dll"; next}
  on && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+/{print $3}' <<<"$dump" | sort -u)
want=$(awk '/^EXPORTS/{on=1; next} on && NF{print $1}' "$def" | sort)
if [ "$from_dll" != "$want" ]; then
  echo "velquor.exe's imports from libVelquor.dll differ from $def:"; diff <(echo "$want") <(echo "$from_dll") || true
  exit 1
fi
if grep -qa 'ReadPhysicalDriveInNTWithZeroRights ret:%d' "$exe"; then
  echo "velquor.exe carries a copy of the library's code"; exit 1
fi
echo "velquor.exe imports from libVelquor.dll:"; echo "$from_dll" | sed 's/^/  /'
