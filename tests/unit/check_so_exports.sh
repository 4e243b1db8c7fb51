#!/usr/bin/env bash
# Checks that a Linux library exports exactly the functions of velquor.def,
# the one list of the library's exports, and the extra names given after it
# (the replay library's entries), no more and no fewer.
set -euo pipefail
nm=${1:?nm} library=${2:?library} def=${3:?velquor.def}
shift 3
exports=$("$nm" -D --defined-only "$library" | awk '$2 == "T" {print $3}' | sed 's/@.*//' | sort)
want=$( (awk '/^EXPORTS/{on=1; next} on && NF{print $1}' "$def"; printf '%s\n' "$@") | sed '/^$/d' | sort)
name=$(basename "$library")
if [ "$exports" != "$want" ]; then
  echo "$name's exports differ from $def${*:+ and $*}:"; diff <(echo "$want") <(echo "$exports") || true; exit 1
fi
echo "$(wc -l <<<"$exports") exports, those of $def${*:+ and $*}"
