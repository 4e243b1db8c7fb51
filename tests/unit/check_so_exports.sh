#!/usr/bin/env bash
# Checks that libVelquor.so exports exactly the functions of velquor.def,
# the one list of the library's exports.
set -euo pipefail
nm=${1:?nm} library=${2:?library} def=${3:?velquor.def}
exports=$("$nm" -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sed 's/@.*//' | sort)
want=$(awk '/^EXPORTS/{on=1; next} on && NF{print $1}' "$def" | sort)
if [ "$exports" != "$want" ]; then
  echo "libVelquor.so's exports differ from $def:"; diff <(echo "$want") <(echo "$exports") || true; exit 1
fi
echo "$(wc -l <<<"$exports") exports, those of $def"
