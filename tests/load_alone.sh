#!/usr/bin/env bash
# Copies the built library alone into a fresh, empty folder and has
# load_alone open it there, from another working folder, with no
# LD_LIBRARY_PATH or LD_PRELOAD: nothing beside the library, in the working
# folder or on a search path set for the build can serve its references.
# load_alone itself must have no search path and must not bring the tests'
# stand-in libuser32.so.
# A cross build names the emulator that runs the program (qemu-user).
#   load_alone.sh LOAD_ALONE_PROGRAM LIBRARY [EMULATOR...]
set -euo pipefail
program=$(realpath "$1") library=$(realpath "$2")
shift 2
emulator=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }

program_dynamic=$(readelf -d "$program")
if grep -q 'libuser32' <<<"$program_dynamic"; then
    fail "$program links the stand-in libuser32.so"
fi
if grep -Eq '\((RPATH|RUNPATH)\)' <<<"$program_dynamic"; then
    fail "$program has a search path"
fi

folder=$(mktemp -d)
work=$(mktemp -d)
trap 'rm -rf "$folder" "$work"' EXIT
cp "$library" "$folder/"
copy=$folder/$(basename "$library")
cd "$work"
env -u LD_LIBRARY_PATH -u LD_PRELOAD "${emulator[@]}" "$program" "$copy"
echo "1 passed, 0 failed"
