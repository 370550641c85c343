#!/usr/bin/env bash
# The main job: installs what is missing, builds the plugin for Linux and as
# the 32-bit VARNATHE.dll (with the room preview for both), shows what the
# DLL offers its hosts (its exports, and the script header it gives an
# editor), then plays the built-in demo room through the Linux
# build: the draw-order table of every frame, and the PNGs written.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
for preset in native windows; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
done
dll=build/windows/VARNATHE.dll
echo
echo "$dll exports:"
i686-w64-mingw32-objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[\s*[0-9]*\] /  /p'
echo
echo "Script header that $dll registers with an editor (read under wine):"
source scripts/wine-env.sh
(cd build/windows && wine varnathe-preview.exe --header) |
    tr -d '\r' | sed 's/^/  /'
echo
echo "The demo room, played through build/native/libagsvarnathe.so:"
build/native/tools/preview/varnathe-preview --out build/demo
