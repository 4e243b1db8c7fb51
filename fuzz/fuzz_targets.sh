# Sourced by the fuzz scripts: fills `targets` with the fuzz targets built
# in BIN_DIR (each fuzz_<name>), or stops the calling script when there are
# none. Usage: fuzz_targets BIN_DIR SCRIPT_NAME
fuzz_targets() {
  targets=()
  local exe
  for exe in "$1"/fuzz_*; do
    [ -x "$exe" ] && targets+=("$(basename "$exe")")
  done
  [ ${#targets[@]} -gt 0 ] || { echo "$2: no fuzz targets in $1" >&2; exit 1; }
}
