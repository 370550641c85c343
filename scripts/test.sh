#!/usr/bin/env bash
# The whole test suite: installs what is missing, then builds and tests the
# plugin natively, under the address and undefined-behaviour sanitizers, and
# as 32-bit Windows programs under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/wine-env.sh

for preset in native sanitize windows; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
