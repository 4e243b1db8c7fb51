#!/usr/bin/env bash
# Installs the Debian packages that building and testing libVelquor needs,
# when any is missing. Usage: install-deps.sh [windows|all]
#   windows  what the Windows DLL, its Wine tests and the release archive's
#            checks need (MinGW-w64, Wine, CMake, Python, and LLVM's clang-cl
#            and lld-link for a consumer built as with MSVC)
#   all      that and everything the native build and its tests need (the C#
#            example is compiled with Mono's mcs and run with Mono)
set -euo pipefail
want=${1:-all}

windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine googletest python3 clang llvm lld)
native_packages=(g++ libclang-rt-dev libgtest-dev libbenchmark-dev nlohmann-json3-dev libssl-dev
                 zip unzip pkg-config mono-mcs iproute2 linux-libc-dev)

packages=("${windows_packages[@]}")
[ "$want" = all ] && packages+=("${native_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
