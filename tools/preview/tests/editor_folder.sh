#!/usr/bin/env bash
# The program as the release lays it out: the preview in Varnathe/preview/
# inside an editor's folder and the plugin where the editor takes it
# (agsvarnathe.dll at the folder's root; for a Linux build, its Linux/lib64
# or Linux/lib32 library). Run from another working folder with no
# --plugin, it finds that library by its own place on disk and plays the
# example scene. The Windows program, with the library gone (and no
# VARNATHE.dll beside it), fails (exit code 3) with one line that names the
# file it looked for and --plugin, and never the build's own VARNATHE.dll;
# the Linux program then takes the library its build made, by its full
# path, and is not asked.
#
#   editor_folder.sh PREVIEW PLUGIN IN_EDITOR_FOLDER SCENE.json [RUNNER]
#     IN_EDITOR_FOLDER: where the plugin lies in the editor's folder
#     RUNNER: wine, for the .exe
set -euo pipefail
preview=$1 plugin=$2 in_editor=$3 scene=$4 runner=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
editor="$work/AGS 3.6"
mkdir -p "$editor/Varnathe/preview" "$work/elsewhere" "$(dirname "$editor/$in_editor")"
cp "$preview" "$editor/Varnathe/preview/"
cp "$plugin" "$editor/$in_editor"
cp -r "$(dirname "$scene")" "$work/elsewhere/garden"
program="$editor/Varnathe/preview/$(basename "$preview")"
status=0

cd "$work/elsewhere"
if ! $runner "$program" --out pictures garden/scene.json >run.txt 2>run.err; then
    echo "FAIL: the program in Varnathe/preview did not play with the editor's plugin:"
    cat run.err
    status=1
elif ! grep -q '^plugin: Varnathe' run.txt || [ ! -f pictures/frame-004.png ]; then
    echo "FAIL: the run printed no plugin line or wrote no frame:"
    cat run.txt
    status=1
else
    echo "played with $in_editor from the editor's folder"
fi

if [ "$runner" != wine ]; then
    exit $status
fi
rm "$editor/$in_editor"
set +e
$runner "$program" --out pictures-2 garden/scene.json >missing.txt 2>missing.err
code=$?
set -e
message=$(tr -d '\r' <missing.err)
if [ "$code" != 3 ] || [ "$(wc -l <missing.err)" != 1 ] ||
    [[ "$message" != *"cannot load the plugin "*"$(basename "$in_editor"): no such file"* ]] ||
    [[ "$message" != *"pass --plugin with the path of $(basename "$in_editor")"* ]] ||
    [[ "$message" == *VARNATHE.dll* ]] ||
    [ -e pictures-2 ] || [ -s missing.txt ]; then
    echo "FAIL: without the plugin the run gave exit code $code and:"
    cat missing.txt missing.err
    status=1
else
    echo "without the plugin: $message"
fi
exit $status
