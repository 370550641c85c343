#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests the
# plugin natively, under the address and undefined-behaviour sanitizers (64-
# and 32-bit), as the 32-bit Linux library, and as 32-bit Windows programs
# under wine; then builds the shipped libraries twice from two copies of the
# tree and compares them byte for byte, fuzzes each script function for a
# minute and runs clang-tidy and cppcheck.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/wine-env.sh

for preset in native sanitize sanitize32 linux32 windows; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done

echo "== reproducible builds"
scripts/check-reproducible.sh
echo "== fuzz"
scripts/fuzz.sh 60
echo "== static analysis"
scripts/static-analysis.sh
