#!/usr/bin/env bash
# Reads a built Linux library with binutils' readelf and checks what the
# Linux engine needs to load it by name, with nothing beside it but the C
# library:
# - the file is libagsvarnathe.so, the name the engine derives from the
#   stored agsvarnathe.dll;
# - it is a shared object of the machine the build is for: x86-64 (ELF64,
#   AMD x86-64) or i386 (ELF32, Intel 80386), or for the builds tested
#   under emulation AArch64 (ELF64) or ARM (ELF32);
# - it has no RPATH or RUNPATH, so nothing is found through a folder of the
#   build machine;
# - MessageBoxA is a weak undefined symbol, so a process without one loads
#   it all the same;
# - shipped builds: libc.so.6 is its only NEEDED entry, and every other
#   undefined symbol is versioned by the C library or is one of the optional
#   hooks of the start-up files (weak, left null where nothing defines them);
# - sanitized builds, whose sanitizer run time comes from the loading program:
#   no NEEDED entry names the stand-in libuser32.so.
#   check_linux_library.sh shipped|sanitized x86-64|i386|AArch64|ARM LIBRARY
set -euo pipefail
kind=$1 machine=$2 library=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$(basename "$library")" = libagsvarnathe.so ] || fail "$library is not named libagsvarnathe.so"

case $machine in
    x86-64) class=ELF64 machine_name='Advanced Micro Devices X86-64' ;;
    i386) class=ELF32 machine_name='Intel 80386' ;;
    AArch64) class=ELF64 machine_name=AArch64 ;;
    ARM) class=ELF32 machine_name=ARM ;;
    *) fail "unknown machine $machine" ;;
esac
header=$(readelf -h "$library")
field() { sed -n "s/^ *$1: *//p" <<<"$header"; }
[ "$(field Class)" = "$class" ] || fail "$library is $(field Class), not $class"
[ "$(field Machine)" = "$machine_name" ] || fail "$library is for $(field Machine), not $machine_name"
[[ $(field Type) == DYN* ]] || fail "$library is not a shared object: $(field Type)"
echo "file: $class, $machine_name, shared object"

dynamic=$(readelf -d "$library")
paths=$(grep -E '\((RPATH|RUNPATH)\)' <<<"$dynamic" || true)
[ -z "$paths" ] || fail "$library has a search path: $paths"
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic")
echo "needed: $(tr '\n' ' ' <<<"$needed")"
if grep -qx 'libuser32.so' <<<"$needed"; then
    fail "$library needs the stand-in libuser32.so"
fi

# Undefined dynamic symbols as "binding name[@version]", the empty entry 0
# left out.
undefined=$(readelf -W --dyn-syms "$library" | awk '$7 == "UND" && $8 != "" { print $5, $8 }')
message_box=$(awk '$2 == "MessageBoxA" { print $1 }' <<<"$undefined")
[ "$message_box" = WEAK ] || fail "MessageBoxA is not a weak undefined symbol (binding: ${message_box:-none})"

if [ "$kind" = shipped ]; then
    [ "$needed" = libc.so.6 ] || fail "$library needs more than the C library: $(tr '\n' ' ' <<<"$needed")"
    startup_hooks='^(__gmon_start__|_ITM_registerTMCloneTable|_ITM_deregisterTMCloneTable)$'
    while read -r binding name; do
        case $name in
            *@GLIBC_*) ;;
            MessageBoxA) ;;
            *)
                if [ "$binding" != WEAK ] || ! grep -Eq "$startup_hooks" <<<"$name"; then
                    fail "$library refers to $name ($binding), which the C library does not provide"
                fi
                ;;
        esac
    done <<<"$undefined"
    echo "undefined: $(wc -l <<<"$undefined") symbols, all from the C library or weak"
fi
echo "1 passed, 0 failed"
