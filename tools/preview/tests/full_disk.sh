#!/usr/bin/env bash
# The program as a process on a file system that fills up during the run:
# a size-limited tmpfs holding an earlier run's pictures. The run must fail
# with exit code 4 and one line naming the picture and the system's reason,
# and leave the folder exactly as it was. Mounting needs root (CI runs as
# root); where it is not permitted the test is skipped (exit code 77).
#
#   full_disk.sh PREVIEW [RUNNER]      (RUNNER: wine, for the .exe)
set -euo pipefail
preview=$1 runner=${2:-}
work=$(mktemp -d)
small=$work/small
mkdir "$small"
if ! mount -t tmpfs -o size=64k tmpfs "$small" 2>/dev/null; then
    rmdir "$small"
    rm -rf "$work"
    echo "SKIP: cannot mount a size-limited tmpfs here (needs root)"
    exit 77
fi
trap 'umount "$small"; rm -rf "$work"' EXIT

mkdir "$small/out"
printf 'an earlier run'"'"'s frame' >"$small/out/frame-000.png"
printf 'frame-000.png\nframe-009.png\n' >"$small/out/.varnathe-preview-files"
printf 'an earlier run'"'"'s tenth frame' >"$small/out/frame-009.png"
snapshot() { (cd "$small" && find . -type f -print0 | sort -z | xargs -0 sha256sum; find . | sort); }
snapshot >"$work/before"

status=0
got=0
(cd "$small" && $runner "$preview" --out out >/dev/null 2>"$work/err") || got=$?
if [ "$got" != 4 ]; then
    echo "FAIL: exit code $got, expected 4"
    status=1
fi
if [ "$(wc -l <"$work/err")" -ne 1 ] ||
    ! grep -q "cannot be written: No space left on device; nothing was written" "$work/err"; then
    echo "FAIL: the error was:"
    cat "$work/err"
    status=1
fi
snapshot >"$work/after"
if diff "$work/before" "$work/after"; then
    echo "same: the full file system holds what it held before the run"
else
    echo "FAIL: the folder changed"
    status=1
fi
exit $status
