#!/usr/bin/env bash
# Reads the built plugin with the toolchain's own tools and checks that it
# exports exactly the allowed names, undecorated, that it imports no heap
# allocation function, and (for Windows) that it is the 32-bit PE DLL
# VARNATHE.dll importing only the functions of IMPORTS_LIST, one
# "DLL function" pair a line (the DLL's name in any case, as Windows
# compares it). The Linux library's loading facts are checked by
# check_linux_library.sh.
#   check_library.sh linux|linux-sanitized|windows LIBRARY EXPORTS_LIST IMPORTS_LIST
# linux-sanitized: a library built with ASan and UBSan also exports the type
# information of the function types it calls through pointers (_ZTIF...,
# _ZTSF..., for UBSan's function check) and any sanitizer or coverage
# symbols (__asan..., __ubsan..., __sancov..., __sanitizer...); exactly
# those are set aside before the exports are compared.
set -euo pipefail
kind=$1 library=$2 exports=$3 imports=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$kind" = windows ]; then
    dump=$(i686-w64-mingw32-objdump -p "$library")
    grep -q 'file format pei-i386' <<<"$dump" || fail "$library is not a 32-bit PE file"
    grep -Eq 'Characteristics 0x[0-9a-f]*' <<<"$dump" || fail "no PE characteristics"
    grep -q 'DLL' <<<"$(grep -A12 '^Characteristics' <<<"$dump")" || fail "$library is not a DLL"
    [ "$(basename "$library")" = VARNATHE.dll ] || fail "$library is not named VARNATHE.dll"
    # The export name table lists "[ordinal] name" lines after its header.
    actual=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" |
             sed -n 's/^\s*\[\s*[0-9]*\] \(.*\)$/\1/p' | sort)
    # Each import table: a "DLL Name:" line, then "address hint name" lines
    # up to a blank line. One "dll function" line per imported function.
    imported=$(awk '/^[ \t]*DLL Name:/ { dll = tolower($3); next }
                    /^[ \t]*$/ { dll = ""; next }
                    dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll, $3 }' \
               <<<"$dump" | sort -u)
    [ -n "$imported" ] || fail "no imports found"
    allowed=$(awk 'NF { print tolower($1), $2 }' "$imports")
    while read -r pair; do
        grep -qxF "$pair" <<<"$allowed" || fail "$library imports $pair, which is not allowed"
    done <<<"$imported"
    echo "imports: $(tr '\n' ' ' <<<"$imported")"
    functions=$(awk '{ print $2 }' <<<"$imported")
else
    actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
    if [ "$kind" = linux-sanitized ]; then
        actual=$(grep -Ev '^(_ZT[IS]F|__(asan|ubsan|sancov|sanitizer))' <<<"$actual" || true)
    fi
    functions=$(nm -D --undefined-only "$library" | awk '{print $NF}' | sed 's/@.*//')
fi
# Heap allocation, whether from the C library, the C++ library (operator new
# and delete in their Itanium and 32-bit mangled forms) or Windows itself.
allocation='^_*(malloc|calloc|realloc|free|aligned_alloc|posix_memalign|memalign|valloc|pvalloc|strdup|strndup|_aligned_malloc|_Zn[wa][jmy].*|_Zd[la]Pv.*|HeapAlloc|HeapReAlloc|LocalAlloc|GlobalAlloc|VirtualAlloc|CoTaskMemAlloc)$'
allocating=$(grep -E "$allocation" <<<"$functions" || true)
[ -z "$allocating" ] || fail "$library imports heap allocation: $(tr '\n' ' ' <<<"$allocating")"
echo "imported functions: $(wc -w <<<"$functions") checked, none allocates"
expected=$(sort "$exports")
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "$library exports differ from $exports (< expected, > actual)"
fi
echo "exports: $(wc -l <<<"$actual") names, as listed"
echo "1 passed, 0 failed"
