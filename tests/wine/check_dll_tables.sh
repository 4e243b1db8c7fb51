#!/usr/bin/env bash
# Checks libVelquor.dll's tables: exactly the exports of velquor.def by name, imports
# from Windows system DLLs only (no MinGW runtime DLL), every expected
# platform call imported, and GetNativeSystemInfo and the calls of the
# libraries loaded on use (the "@" lines of the expected list) looked up at
# run time rather than imported: wlanapi.dll is missing on Windows Server
# without the Wireless LAN Service, and an import of it would keep the DLL
# from loading there; user32, ole32 and oleaut32 only the report needs, and
# a host that never asks for it should not pay for loading them.
set -euo pipefail
objdump=${1:?objdump} dll=${2:?dll} expected=${3:?expected imports} def=${4:?velquor.def}
dump=$("$objdump" -p "$dll")

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && /^[[:space:]]*\[/{print $NF; next} on{on=0}' <<<"$dump" | sort)
# The names below EXPORTS, one a line.
want=$(awk '/^EXPORTS/{on=1; next} on && NF{print $1}' "$def" | sort)
if [ "$exports" != "$want" ]; then
  echo "exports differ from $def:"; diff <(echo "$want") <(echo "$exports") || true; exit 1
fi

dlls=$(grep -E '^[[:space:]]*DLL Name:' <<<"$dump" | awk '{print tolower($3)}' | sort -u)
allowed='^(kernel32|advapi32|iphlpapi|msvcrt)\.dll$'
bad=$(grep -vE "$allowed" <<<"$dlls" || true)
if [ -n "$bad" ]; then
  echo "imports from DLLs that are not Windows system DLLs:"; echo "$bad"; exit 1
fi

imported=$(awk '/DLL Name:/{on=1; next} on && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+/{print $3}' <<<"$dump" | sort -u)
missing=0
# The texts the DLL holds, for the names it loads and looks up.
texts=$("${objdump%objdump}strings" -n 4 "$dll")
on_use=""
while read -r name calls; do
  [ -z "$name" ] || [[ "$name" == \#* ]] && continue
  if [[ "$name" == @* ]]; then
    library=${name#@}
    on_use+="$library "
    if grep -qix "$library" <<<"$dlls"; then echo "$library must be loaded on use, not imported"; missing=1; fi
    if ! grep -qx "$library" <<<"$texts"; then echo "$library is not named for loading"; missing=1; fi
    for call in $calls; do
      if grep -qx "$call" <<<"$imported"; then echo "$call ($library) must be looked up, not imported"; missing=1; fi
      if ! grep -qx "$call" <<<"$texts"; then echo "$call ($library) is not named for its look-up"; missing=1; fi
    done
    continue
  fi
  if ! grep -qx "$name" <<<"$imported"; then echo "not imported: $name"; missing=1; fi
done <"$expected"
if grep -qx GetNativeSystemInfo <<<"$imported"; then echo "GetNativeSystemInfo must be looked up at run time"; missing=1; fi
[ "$missing" -eq 0 ] || exit 1

echo "exports:"; echo "$exports" | sed 's/^/  /'
echo "imported DLLs:"; echo "$dlls" | sed 's/^/  /'
echo "loaded on use: $on_use"
echo "$(wc -l <<<"$imported") imported functions, all expected ones present"
