#!/usr/bin/env bash
# Reads the built plugin with the toolchain's own tools and checks that it
# exports exactly the allowed names, undecorated, and (for Windows) that it is
# a 32-bit PE DLL importing only DLLs that a stock Windows has.
#   check_library.sh linux|windows LIBRARY EXPORTS_LIST IMPORTS_LIST
set -euo pipefail
kind=$1 library=$2 exports=$3 imports=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = windows ]; then
    dump=$(i686-w64-mingw32-objdump -p "$library")
    grep -q 'file format pei-i386' <<<"$dump" || fail "$library is not a 32-bit PE file"
    grep -Eq 'Characteristics 0x[0-9a-f]*' <<<"$dump" || fail "no PE characteristics"
    grep -q 'DLL' <<<"$(grep -A12 '^Characteristics' <<<"$dump")" || fail "$library is not a DLL"
    # The export name table lists "[ordinal] name" lines after its header.
    actual=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
             sed -n 's/^\s*\[\s*[0-9]*\] \(.*\)$/\1/p' | sort)
    used=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$dump" | sort -u)
    [ -n "$used" ] || fail "no imports found"
    while read -r dll; do
        grep -qixF "$dll" "$imports" || fail "$library imports $dll, which is not allowed"
    done <<<"$used"
    echo "imports: $(tr '\n' ' ' <<<"$used")"
else
    actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
fi
expected=$(sort "$exports")
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "$library exports differ from $exports (< expected, > actual)"
fi
echo "exports: $(wc -l <<<"$actual") names, as listed"
echo "1 passed, 0 failed"
