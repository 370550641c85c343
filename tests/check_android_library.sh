#!/usr/bin/env bash
# Reads an Android build of the plugin with LLVM's llvm-readelf and checks
# what Android's loader needs of it, and that it needs nothing else:
# - libagsvarnathe.so, a shared object of the ABI's class and machine
#   (armeabi-v7a: ARM EABI version 5 with soft-float calls, as Android's);
# - a dynamic section with no NEEDED entry (no library at all, not even a C
#   library), no RPATH or RUNPATH, no text relocations (no TEXTREL entry or
#   flag), a DT_HASH or DT_GNU_HASH table, and the SONAME libagsvarnathe.so;
# - no undefined dynamic symbol, and exactly the names of EXPORTS_LIST
#   defined;
# - every loadable segment aligned to 16 KiB (Android's 16 KiB pages) and
#   none both writable and executable.
# With LAYOUT_PROGRAM it then runs that layout test (the matching Linux
# build's, under EMULATOR where one is given) against a copy of the library
# in a fresh folder: the same bytes, loaded by glibc's dlopen, not by
# Android's loader.
#   check_android_library.sh ABI LIBRARY EXPORTS_LIST [LAYOUT_PROGRAM [EMULATOR...]]
set -euo pipefail
abi=$1 library=$2 exports=$3 layout=${4:-}
shift 3
[ $# -eq 0 ] || shift
emulator=("$@")
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(basename "$library")" = libagsvarnathe.so ] || fail "$library is not named libagsvarnathe.so"

case $abi in
    arm64-v8a) class=ELF64 machine=AArch64 ;;
    armeabi-v7a) class=ELF32 machine=ARM ;;
    x86) class=ELF32 machine='Intel 80386' ;;
    x86_64) class=ELF64 machine='Advanced Micro Devices X86-64' ;;
    *) fail "unknown Android ABI $abi" ;;
esac
header=$(llvm-readelf -h "$library")
field() { sed -n "s/^ *$1: *//p" <<<"$header"; }
[ "$(field Class)" = "$class" ] || fail "$library is $(field Class), not $class"
[ "$(field Machine)" = "$machine" ] || fail "$library is for $(field Machine), not $machine"
[[ $(field Type) == DYN* ]] || fail "$library is not a shared object: $(field Type)"
# ARM's e_flags: the EABI version in the top byte, 0x200 for soft-float
# calls, 0x400 for hard-float ones.
arm=""
if [ "$abi" = armeabi-v7a ]; then
    flags=$(field Flags | awk '{ print $1 }')
    (( (flags >> 24) == 5 && (flags & 0x200) != 0 && (flags & 0x400) == 0 )) ||
        fail "$library is not EABI version 5 with soft-float calls: flags $flags"
    arm=", EABI version 5, soft-float calls"
fi
echo "file: $class, $machine, shared object$arm"

dynamic=$(llvm-readelf -d "$library")
tag() { grep -E "\\($1\\)" <<<"$dynamic" || true; }
[ -z "$(tag NEEDED)" ] || fail "$library needs a library: $(tag NEEDED)"
[ -z "$(tag 'RPATH|RUNPATH')" ] || fail "$library has a search path: $(tag 'RPATH|RUNPATH')"
[ -z "$(tag TEXTREL)" ] || fail "$library has text relocations"
if grep -E '\((FLAGS)\)' <<<"$dynamic" | grep -q TEXTREL; then
    fail "$library is flagged for text relocations"
fi
hashes=$(tag 'HASH|GNU_HASH' | sed 's/.*(\(.*\)).*/\1/' | tr '\n' ' ')
[ -n "$hashes" ] || fail "$library has no symbol hash table"
soname=$(tag SONAME)
[[ $soname == *"[libagsvarnathe.so]"* ]] || fail "$library's SONAME is not libagsvarnathe.so: $soname"
echo "dynamic: no NEEDED, no search path, no text relocations; hash tables: $hashes; SONAME libagsvarnathe.so"

# Dynamic symbols as "section-index name", the empty entry 0 left out.
symbols=$(llvm-readelf -W --dyn-syms "$library" | awk '$1 ~ /^[0-9]+:$/ && $8 != "" { print $7, $8 }')
undefined=$(awk '$1 == "UND" { print $2 }' <<<"$symbols")
[ -z "$undefined" ] || fail "$library leaves symbols undefined: $(tr '\n' ' ' <<<"$undefined")"
defined=$(awk '$1 != "UND" { print $2 }' <<<"$symbols" | sed 's/@.*//' | LC_ALL=C sort)
expected=$(LC_ALL=C sort "$exports")
if [ "$defined" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$defined") >&2 || true
    fail "$library defines other names than $exports (< expected, > actual)"
fi
echo "symbols: nothing undefined; $(wc -l <<<"$defined") defined, the exports as listed"

# Program headers: "LOAD offset vaddr paddr filesz memsz flags... align".
loads=$(llvm-readelf -W -l "$library" | awk '$1 == "LOAD"')
[ -n "$loads" ] || fail "$library has no loadable segment"
while read -r line; do
    align=$(awk '{ print $NF }' <<<"$line")
    (( align >= 16384 )) || fail "a segment is aligned to $align, not 16 KiB: $line"
    # The flags are the words between the sizes and the alignment.
    flags=$(awk '{ for (i = 7; i < NF; ++i) printf "%s", $i }' <<<"$line")
    if [[ $flags == *W*E* ]]; then
        fail "a segment is writable and executable: $line"
    fi
done <<<"$loads"
echo "segments: $(wc -l <<<"$loads") loadable, each aligned to 16 KiB, none writable and executable"

if [ -n "$layout" ]; then
    [ -x "$layout" ] || fail "no layout test at $layout: build its preset first"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$library" "$work/"
    VARNATHE_PLUGIN=$work/libagsvarnathe.so "${emulator[@]}" "$layout" --gtest_brief=1 \
        >"$work/layout.log" 2>&1 || { cat "$work/layout.log" >&2; fail "the layout test fails"; }
    echo "layout test: $(grep -E '^\[  PASSED  \]' "$work/layout.log" || tail -1 "$work/layout.log")" \
        "(${emulator[*]:-natively} $(basename "$(dirname "$(dirname "$layout")")"))"
fi
echo "1 passed, 0 failed"
