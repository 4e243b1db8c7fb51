#!/usr/bin/env bash
# Checks libVelquor.dll's tables: exactly the exports of velquor.def by name, imports
# from Windows system DLLs only (no MinGW runtime DLL), every expected
# platform call imported, and GetNativeSystemInfo and the WLAN client
# library's calls looked up at run time rather than imported: wlanapi.dll is
# missing on Windows Server without the Wireless LAN Service, and an import
# of it would keep the DLL from loading there.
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
allowed='^(kernel32|user32|advapi32|iphlpapi|ole32|oleaut32|msvcrt)\.dll$'
bad=$(grep -vE "$allowed" <<<"$dlls" || true)
if [ -n "$bad" ]; then
  echo "imports from DLLs that are not Windows system DLLs:"; echo "$bad"; exit 1
fi

imported=$(awk '/DLL Name:/{on=1; next} on && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+/{print $3}' <<<"$dump" | sort -u)
missing=0
while read -r name; do
  [ -z "$name" ] || [[ "$name" == \#* ]] && continue
  if ! grep -qx "$name" <<<"$imported"; then echo "not imported: $name"; missing=1; fi
done <"$expected"
if grep -qx GetNativeSystemInfo <<<"$imported"; then echo "GetNativeSystemInfo must be looked up at run time"; missing=1; fi
if grep -qx wlanapi.dll <<<"$dlls" || grep -q '^Wlan' <<<"$imported"; then
  echo "the WLAN client library must be loaded at run time, not imported"; missing=1
fi
[ "$missing" -eq 0 ] || exit 1

echo "exports:"; echo "$exports" | sed 's/^/  /'
echo "imported DLLs:"; echo "$dlls" | sed 's/^/  /'
echo "$(wc -l <<<"$imported") imported functions, all expected ones present"
