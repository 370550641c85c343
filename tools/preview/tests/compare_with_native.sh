#!/usr/bin/env bash
# Plays the demo room and a scene file with the Linux preview (and
# libagsvarnathe.so) and with the Windows preview under wine (and
# VARNATHE.dll), and fails unless both write the same files, byte for byte,
# and print the same draw-order tables.
#
#   compare_with_native.sh NATIVE_PREVIEW WINDOWS_PREVIEW.exe SCENE.json
#
# Fails when there is no native preview to compare with: scripts/test.sh
# builds the native preset before the Windows one.
set -euo pipefail
native=$1 windows=$2 scene=$3
if [ ! -x "$native" ]; then
    echo "FAIL: no native preview at $native (build the native preset first)" >&2
    exit 1
fi
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native" "$work/windows"

# Both write into folders of the same relative name, so that the lists of
# files written read the same; the scene line names the scene's path, which
# differs between the two and is left out.
play() {
    local side=$1 name=$2
    shift 2
    (cd "$work/$side" && "$@" --out "$name" >"$name.txt")
    tr -d '\r' <"$work/$side/$name.txt" | grep -v '^scene: ' >"$work/$side/$name.table"
}
play native demo "$native"
play native scene "$native" "$scene"
play windows demo wine "$windows"
play windows scene wine "$windows" "Z:$scene"

status=0
for name in demo scene; do
    if ! diff -u "$work/native/$name.table" "$work/windows/$name.table"; then
        echo "the $name tables differ"
        status=1
    fi
    native_files=$(cd "$work/native/$name" && ls)
    windows_files=$(cd "$work/windows/$name" && ls)
    if [ "$native_files" != "$windows_files" ]; then
        echo "the $name runs wrote different files:"
        echo "native: $native_files"
        echo "windows: $windows_files"
        status=1
    fi
    for file in $native_files; do
        if cmp "$work/native/$name/$file" "$work/windows/$name/$file"; then
            echo "same: $name/$file"
        else
            status=1
        fi
    done
done
exit $status
