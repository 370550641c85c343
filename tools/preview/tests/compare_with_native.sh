#!/usr/bin/env bash
# Plays the demo room and a scene file with the Linux preview (and
# libagsvarnathe.so) and with the Windows preview under wine (and
# VARNATHE.dll), and fails unless both write the same files, byte for byte,
# and print the same draw-order tables. Hidden files count too: the list of
# what the run wrote must match, and no staged part may be left behind. The scene is played a second time
# from a folder, with a picture and into an output folder whose names hold
# accented, Polish and CJK letters, and the Windows preview loads the DLL
# under such a name for --header.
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
# Wine hands the program the command line decoded in this locale.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/native" "$work/windows"

# The scene copied into a folder of a non-ASCII name, one of its pictures
# renamed, for both sides.
scene_folder="Zoë Łódź 東京"
for side in native windows; do
    mkdir "$work/$side/$scene_folder"
    cp "$(dirname "$scene")"/*.png "$work/$side/$scene_folder/"
    mv "$work/$side/$scene_folder/hero.png" "$work/$side/$scene_folder/bohater-ś 主人公.png"
    sed 's/"hero\.png"/"bohater-ś 主人公.png"/' "$scene" >"$work/$side/$scene_folder/scene.json"
done

# Both write into folders of the same relative name, so that the lists of
# files written read the same once each system's separator is read as one
# (the Windows program joins a folder typed without one and a file name
# with a backslash). The scene line of the example scene names its absolute
# path, which differs between the two and is left out; the copied scene is
# named by the same relative path on both sides and is kept. The plugin's
# path and the output folder's full path differ too and are left out.
play() {
    local side=$1 name=$2
    shift 2
    (cd "$work/$side" && "$@" --out "$name" >"$name.txt")
    tr -d '\r' <"$work/$side/$name.txt" |
        sed -e '/^plugin: /d' -e 's/^\(.* pictures written to .*\) (.*)$/\1/' -e 's|\\|/|g' |
        if [ "$name" = scene ]; then grep -v '^scene: '; else cat; fi >"$work/$side/$name.table"
}
play native demo "$native"
play native scene "$native" "$scene"
play native "wyjście 出力" "$native" "$scene_folder/scene.json"
play windows demo wine "$windows"
play windows scene wine "$windows" "Z:$scene"
play windows "wyjście 出力" wine "$windows" "$scene_folder/scene.json"

status=0
for name in demo scene "wyjście 出力"; do
    if ! diff -u "$work/native/$name.table" "$work/windows/$name.table"; then
        echo "the $name tables differ"
        status=1
    fi
    native_files=$(cd "$work/native/$name" && ls -A)
    windows_files=$(cd "$work/windows/$name" && ls -A)
    if [ -z "$native_files" ]; then
        echo "the $name run wrote no files"
        status=1
    fi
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

# The DLL under a non-ASCII name gives the same header as under its own.
cp "$(dirname "$windows")/VARNATHE.dll" "$work/windows/$scene_folder/wtyczka-ł 插件.dll"
expected_header=$(cd "$work/windows" && wine "$windows" --header)
renamed_header=$(cd "$work/windows" && wine "$windows" --plugin "$scene_folder/wtyczka-ł 插件.dll" --header)
if [ -z "$expected_header" ] || [ "$expected_header" != "$renamed_header" ]; then
    echo "--header with the DLL under a non-ASCII name gave:"
    echo "$renamed_header"
    status=1
else
    echo "same: --header with the DLL as $scene_folder/wtyczka-ł 插件.dll"
fi
exit $status
