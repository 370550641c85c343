#!/usr/bin/env bash
# The program as a process, with standard output that cannot be written:
# the pictures are written all the same, byte for byte as in a run whose
# output is read, and the lost output is an error of its own (exit code 5,
# one line on standard error) rather than a silent success or a death by
# SIGPIPE.
#
#   output_streams.sh PREVIEW [RUNNER]      (RUNNER: wine, for the .exe)
set -euo pipefail
preview=$1 runner=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
run() { $runner "$preview" "$@"; }

run --out reference >reference.txt
status=0

# Expects exit code $1 (a "|"-separated set) and, for 5, the one-line error;
# and the pictures of folder $2 equal to the reference run's.
check() {
    local expected=$1 folder=$2 got=$3 what=$4
    if ! [[ "|$expected|" == *"|$got|"* ]]; then
        echo "FAIL: $what: exit code $got, expected $expected"
        status=1
    fi
    if [ "$got" = 5 ]; then
        if [ "$(wc -l <"$folder.err")" -ne 1 ] ||
            ! grep -q "standard output cannot be written" "$folder.err"; then
            echo "FAIL: $what: the error was:"
            cat "$folder.err"
            status=1
        fi
    fi
    if diff -r reference "$folder" >/dev/null; then
        echo "same: $what wrote every picture"
    else
        echo "FAIL: $what: the pictures differ from a run whose output is read"
        diff -r reference "$folder" | head -5 || true
        status=1
    fi
}

got=0
run --out full >/dev/full 2>full.err || got=$?
check 5 full "$got" "output to /dev/full"

# The reader is gone before the program starts: its first write fails.
{ sleep 1; got=0; run --out closed 2>closed.err || got=$?; echo "$got" >closed.status; } | true
check 5 closed "$(cat closed.status)" "output to a pipe closed before the run"

# head reads a line and leaves; whether the rest of the tables still fits
# into the pipe is a race, so either answer is right, but the pictures are.
{ got=0; run --out head 2>head.err || got=$?; echo "$got" >head.status; } | head -1 >/dev/null
check "0|5" head "$(cat head.status)" "output to head -1"
exit $status
