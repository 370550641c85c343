#!/usr/bin/env bash
# Draws the guide's pictures of the blur through the built plugin:
# docs/blur-point.png (a white point before and after DrawBoxBlur at radius
# 2) and docs/blur-frame.png (frame 0 of the example scene, as the preview
# plays it, before and after DrawBoxBlur at radius 4). Run it when the blur
# or the example scene changes, and commit the pictures.
#   scripts/guide-pictures.sh        (builds build/native first)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native --target varnathe varnathe-preview guide_pictures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/native/tools/preview/varnathe-preview --quiet --out "$work/garden" \
    examples/garden/scene.json >/dev/null
build/native/tools/guide_pictures/guide_pictures build/native/libagsvarnathe.so \
    "$work/garden/frame-000.png" docs
echo "wrote docs/blur-point.png and docs/blur-frame.png"
