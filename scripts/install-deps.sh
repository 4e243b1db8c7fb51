#!/usr/bin/env bash
# Installs the Debian packages that building and testing libVelquor needs,
# when any is missing. Usage: install-deps.sh [windows|all]
#   windows  what the Windows DLL, its Wine tests and the release archive's
#            checks need (MinGW-w64 with its binutils, Wine, CMake, Ninja,
#            Python with jsonschema for the tool's schema check, nlohmann-json's
#            and CLI11's headers for the tool, and LLVM's clang-cl, lld-link, llvm-mt and
#            llvm-rc for a consumer built as with MSVC: clang-cl comes with
#            clang-tools-14); the whole release's reproducibility check builds
#            the Linux libraries and every package too (g++, hatchling and
#            build, node and npm, Mono's mcs and nuget)
#   all      that and everything the native build, its tests and the fuzzers
#            need (clang's sanitizer and libFuzzer run-times; the C# example
#            is compiled with Mono's mcs and run with Mono; the Python wheel is
#            tested in a venv of Debian's Python, with its pytest; the npm
#            package is tested with node and npm), and iproute2, with which
#            scripts/benchmarks.sh gives Wine 8 adapters
# The lists are complete for a minimal Debian bookworm (debootstrap
# --variant=minbase): scripts/check-fresh-machine.sh proves it.
set -euo pipefail
want=${1:-all}

windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine
                  googletest python3 python3-jsonschema python3-hatchling python3-build nlohmann-json3-dev
                  libcli11-dev clang clang-tools-14 llvm lld g++ binutils mono-mcs mono-runtime nuget)
native_packages=(libclang-rt-dev libgtest-dev libbenchmark-dev libssl-dev
                 zip unzip pkg-config python3-venv python3-pytest iproute2
                 linux-libc-dev twine)

packages=("${windows_packages[@]}")
[ "$want" = all ] && packages+=("${native_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node and npm are asked for as commands, not as packages: a node of another
# origin serves as well, and one packaged with its own npm conflicts with
# Debian's npm package. Debian's nodejs and npm only when either is missing.
if ! { command -v node && command -v npm; } >/dev/null; then
  missing+=(nodejs npm)
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# sudo does not pass the environment on: the front end goes on its command line.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
