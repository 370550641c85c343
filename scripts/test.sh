#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests the
# plugin natively, under the address and undefined-behaviour sanitizers (64-
# and 32-bit), as the 32-bit Linux library, as 32-bit Windows programs
# under wine, and for 64- and 32-bit ARM Linux under qemu-user; then the
# four Android libraries, each read with llvm-readelf and run through the
# layout test of the matching build above (under qemu-user for ARM); then
# builds the shipped libraries twice from two copies of the tree and
# compares them byte for byte; then makes the release archive twice, from
# the builds and from fresh build folders, compares the two byte for byte
# and checks the archive as a game maker unpacks it; then fuzzes each
# script function for a minute and runs clang-tidy and cppcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/wine-env.sh

for preset in native sanitize sanitize32 linux32 windows aarch64-linux-gnu arm-linux-gnueabi \
    android-arm64-v8a android-armeabi-v7a android-x86 android-x86_64; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done

echo "== reproducible builds"
scripts/check-reproducible.sh
echo "== release archive"
scripts/package.sh
again=build/package-again
rm -rf "$again"
archive=dist/varnathe-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/native/CMakeCache.txt).zip
cp "$archive" build/first-archive.zip
scripts/package.sh "$again" >/dev/null
if cmp build/first-archive.zip "$archive"; then
    echo "$archive: the same bytes from fresh build folders"
else
    echo "FAIL: $archive differs when made from fresh build folders" >&2
    exit 1
fi
tests/check_package.sh "$archive" build

echo "== fuzz"
scripts/fuzz.sh 60
echo "== static analysis"
scripts/static-analysis.sh
