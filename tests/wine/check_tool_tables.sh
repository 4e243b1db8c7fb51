#!/usr/bin/env bash
# Checks that velquor.exe takes the library only from libVelquor.dll: it
# imports every export of velquor.def from that DLL, and carries none of
# the library's own code (the disk chain's debugger lines are the library's
# texts, so a static copy of it would bring them along).
set -euo pipefail
objdump=${1:?objdump} exe=${2:?exe} def=${3:?velquor.def}
dump=$("$objdump" -p "$exe")

# The names of libVelquor.dll's import table: the lines below its
# "vma: Hint/Ord Member-Name" head, up to the blank line that ends it.
from_dll=$(awk '/DLL Name:/{mine = tolower($3) == "libvelquor.dll"; on = 0; next}
  mine && /vma:/{on = 1; next}
  on && NF == 0{on = 0; mine = 0; next}
  on {print $3}' <<<"$dump" | sort -u)
want=$(awk '/^EXPORTS/{on=1; next} on && NF{print $1}' "$def" | sort)
if [ "$from_dll" != "$want" ]; then
  echo "velquor.exe's imports from libVelquor.dll differ from $def:"; diff <(echo "$want") <(echo "$from_dll") || true
  exit 1
fi
if grep -qa 'ReadPhysicalDriveInNTWithZeroRights ret:%d' "$exe"; then
  echo "velquor.exe carries a copy of the library's code"; exit 1
fi
echo "velquor.exe imports from libVelquor.dll:"; echo "$from_dll" | sed 's/^/  /'
