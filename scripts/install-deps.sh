#!/usr/bin/env bash
# Installs, through apt-get, whatever the build and the tests need that this
# Debian machine lacks, and the packages named as arguments (a script's own
# tools). Does nothing when everything is there.
#   scripts/install-deps.sh [PACKAGE...]
#
# The ARM builds are made by clang with Debian's cross C and C++ libraries,
# not by Debian's cross g++: gcc-multilib, which the 32-bit x86 builds need,
# conflicts with every cross gcc package, and installing one would remove it.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang binutils git
    googletest libgtest-dev libbenchmark-dev
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686
    wine wine32:i386
    libstb-dev nlohmann-json3-dev
    g++-multilib libclang-rt-14-dev clang-tidy clang-format cppcheck
    zip unzip
    lld llvm qemu-user
    libstdc++-12-dev-arm64-cross libstdc++-12-dev-armel-cross
    binutils-aarch64-linux-gnu binutils-arm-linux-gnueabi
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
