#!/usr/bin/env bash
# Installs a build into a fresh folder, as a game maker installs the plugin
# into the editor's folder, and checks the result against the way the hosts
# find a plugin, not against the names our build uses:
# - the editor offers only the files of its folder named ags*.dll (any
#   case) and stores a game's plugin by that name in lower case; games know
#   this plugin as agsvarnathe.dll;
# - for a Linux build of a game the editor takes Linux/lib64/NAME (x86-64)
#   and Linux/lib32/NAME (i386) from its folder, NAME being what the Linux
#   engine loads for the stored name: ".dll" stripped, "lib" before the rest
#   and ".so" after it, the case kept;
# - for an Android build it takes Android/plugins/ABI/NAME, ABI being
#   arm64-v8a, armeabi-v7a, x86 or x86_64 by the library's machine.
# The plugin's part of the install (the guide and the other documents that
# every build installs into Varnathe/ are checked with the release archive)
# must then be that one file, byte for byte the library the build made, and
# nothing else.
#   check_install.sh CMAKE windows|linux|android BUILD_DIR BUILT_LIBRARY
set -euo pipefail
cmake=$1 kind=$2 build=$3 built=$4
fail() { echo "FAIL: $*" >&2; exit 1; }

stored_name=agsvarnathe.dll

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/editor
"$cmake" --install "$build" --prefix "$prefix" --component plugin >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install $build failed"; }

# Everything installed, relative to the prefix: files and folders apart.
files=$(cd "$prefix" && find . -mindepth 1 ! -type d | sed 's|^\./||' | sort)
folders=$(cd "$prefix" && find . -mindepth 1 -type d | sed 's|^\./||' | sort)
echo "installed: $(tr '\n' ' ' <<<"$files")"

if [ "$kind" = windows ]; then
    [ -n "$files" ] && [ "$(wc -l <<<"$files")" -eq 1 ] ||
        fail "the editor's folder should hold one plugin file, not: $(tr '\n' ' ' <<<"$files")"
    [ -z "$folders" ] || fail "folders installed beside the plugin: $(tr '\n' ' ' <<<"$folders")"
    name=$files
    lower=${name,,}
    [[ $lower == ags*.dll ]] || fail "$name is not offered by the editor, which lists only ags*.dll"
    [ "$name" = "$lower" ] || fail "$name is not in lower case, as the editor stores it"
    [ "$lower" = "$stored_name" ] || fail "games would store $lower, not $stored_name"
    installed=$prefix/$name
elif [ "$kind" = android ]; then
    header=$(llvm-readelf -h "$built")
    machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
    case $machine in
        AArch64) abi=arm64-v8a ;;
        ARM) abi=armeabi-v7a ;;
        "Intel 80386") abi=x86 ;;
        "Advanced Micro Devices X86-64") abi=x86_64 ;;
        *) fail "$built is for $machine, for which Android has no ABI folder" ;;
    esac
    rest=${stored_name%.dll}
    expected=Android/plugins/$abi/lib$rest.so
    [ "$files" = "$expected" ] ||
        fail "expected only $expected to be installed, not: $(tr '\n' ' ' <<<"$files")"
    [ "$folders" = "$(printf 'Android\nAndroid/plugins\nAndroid/plugins/%s' "$abi")" ] ||
        fail "folders other than Android/plugins/$abi installed: $(tr '\n' ' ' <<<"$folders")"
    installed=$prefix/$expected
else
    header=$(readelf -h "$built")
    class=$(sed -n 's/^ *Class: *//p' <<<"$header")
    machine=$(sed -n 's/^ *Machine: *//p' <<<"$header")
    case "$class/$machine" in
        "ELF64/Advanced Micro Devices X86-64") folder=Linux/lib64 ;;
        "ELF32/Intel 80386") folder=Linux/lib32 ;;
        *) fail "$built is for $class $machine, for which the editor has no folder" ;;
    esac
    rest=${stored_name%.dll}
    [ "$rest" != "$stored_name" ] || fail "$stored_name does not end in .dll"
    expected=$folder/lib$rest.so
    [ "$files" = "$expected" ] ||
        fail "expected only $expected to be installed, not: $(tr '\n' ' ' <<<"$files")"
    [ "$folders" = "$(printf 'Linux\n%s' "$folder")" ] ||
        fail "folders other than $folder installed: $(tr '\n' ' ' <<<"$folders")"
    installed=$prefix/$expected
fi
cmp -s "$installed" "$built" || fail "$installed differs from $built"
echo "$(basename "$installed") is $(basename "$built"), byte for byte"
echo "1 passed, 0 failed"
