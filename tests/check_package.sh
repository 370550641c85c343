#!/usr/bin/env bash
# Checks the release archive as a game maker gets it: unpacked into an
# empty folder, it must hold exactly the editor's folder layout (the DLL at
# the root under the name the editor offers, the Linux and Android libraries
# where the editor takes them for a Linux or an Android build, the
# documents in Varnathe/, its text files with CR LF line ends), every
# checksum of Varnathe/SHA256SUMS must hold for exactly the other files,
# each binary must be built for its machine (read with the toolchains' own
# tools), and the unpacked libraries themselves must pass the layout test
# (the Windows one under wine, the Android ARM ones under qemu-user through
# the ARM Linux builds' layout test, the Android x86 ones through the x86
# Linux builds'). The guide's script header must be the one
# the unpacked DLL registers with an editor. The archive's own checksum file
# beside it must hold. The shipped preview must need no DLL beside it but
# Windows' own, and, run under wine from Varnathe/preview/ on the shipped
# scene with the shipped DLL, must write the pictures that the native
# preview writes for the same scene. Every Command Prompt line of the guide
# must run as typed under wine, for a user whose folder's name has a space
# and a letter outside ASCII, and do what the guide says
# (check_guide_commands.sh).
#   check_package.sh ARCHIVE BUILD_ROOT   (BUILD_ROOT holds the windows,
#                                          native, linux32, aarch64-linux-gnu
#                                          and arm-linux-gnueabi builds)
set -euo pipefail
archive=$(realpath "$1") build_root=$(realpath "$2")
source_root=$(cd "$(dirname "$0")/.." && pwd)
passed=0 failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAIL: $what" >&2
        failed=$((failed + 1))
    fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
editor=$work/editor
mkdir "$editor"
(cd "$editor" && unzip -q "$archive")

expected_tree='Android/plugins/arm64-v8a/libagsvarnathe.so
Android/plugins/armeabi-v7a/libagsvarnathe.so
Android/plugins/x86/libagsvarnathe.so
Android/plugins/x86_64/libagsvarnathe.so
Linux/lib32/libagsvarnathe.so
Linux/lib64/libagsvarnathe.so
Varnathe/CHANGELOG.md
Varnathe/LICENSE
Varnathe/README.txt
Varnathe/SHA256SUMS
Varnathe/example-room.asc
Varnathe/preview/garden/background.png
Varnathe/preview/garden/bucket.png
Varnathe/preview/garden/cat.png
Varnathe/preview/garden/hero.png
Varnathe/preview/garden/lantern.png
Varnathe/preview/garden/scene.json
Varnathe/preview/garden/walkbehind-mask.png
Varnathe/preview/scene-format.txt
Varnathe/preview/varnathe-preview.exe
agsvarnathe.dll'
tree_is_expected() {
    local tree
    tree=$(cd "$editor" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    [ "$tree" = "$expected_tree" ] || { diff <(echo "$expected_tree") <(echo "$tree") >&2; return 1; }
}
check "the archive holds the editor's folder layout and nothing else" tree_is_expected

checksums_hold() {
    local listed others
    listed=$(tr -d '\r' <"$editor/Varnathe/SHA256SUMS" | awk '{print $2}' | LC_ALL=C sort)
    others=$(grep -vx 'Varnathe/SHA256SUMS' <<<"$expected_tree")
    [ "$listed" = "$others" ] || { echo "SHA256SUMS lists: $listed" >&2; return 1; }
    (cd "$editor" && sha256sum --quiet -c Varnathe/SHA256SUMS)
}
check "Varnathe/SHA256SUMS holds for every other file" checksums_hold

# dist/varnathe-VERSION.zip.sha256: one line, the archive's checksum and its
# name alone, checked where both lie, as a game maker checks the download.
archive_checksum_holds() {
    local sums=$archive.sha256 name
    name=$(basename "$archive")
    [ -f "$sums" ] || { echo "no $sums beside the archive" >&2; return 1; }
    [ "$(wc -l <"$sums")" -eq 1 ] && grep -Eq "^[0-9a-f]{64}  $name\$" "$sums" ||
        { echo "$sums is not one line of sha256sum for $name:" >&2; cat "$sums" >&2; return 1; }
    (cd "$(dirname "$archive")" && sha256sum --quiet -c "$name.sha256")
}
check "the archive's checksum file beside it holds" archive_checksum_holds

dll_is_i386() {
    i686-w64-mingw32-objdump -f "$editor/agsvarnathe.dll" | grep -q 'file format pei-i386'
}
elf_is() {
    local library=$1 class=$2 machine=$3 header
    header=$(readelf -h "$library")
    grep -q "Class: *$class\$" <<<"$header" && grep -q "Machine: *$machine\$" <<<"$header" &&
        grep -q "Type: *DYN" <<<"$header"
}
check "agsvarnathe.dll is a 32-bit x86 PE file" dll_is_i386
check "Linux/lib32 holds an i386 ELF library" \
    elf_is "$editor/Linux/lib32/libagsvarnathe.so" ELF32 "Intel 80386"
check "Linux/lib64 holds an x86-64 ELF library" \
    elf_is "$editor/Linux/lib64/libagsvarnathe.so" ELF64 "Advanced Micro Devices X86-64"

# The Android libraries by LLVM's readelf, which the toolchain that made them
# brings: class and machine, and for armeabi-v7a EABI version 5 with
# soft-float calls.
android_is() {
    local library=$1 class=$2 machine=$3 header flags
    header=$(llvm-readelf -h "$library")
    grep -q "Class: *$class\$" <<<"$header" && grep -q "Machine: *$machine\$" <<<"$header" &&
        grep -q "Type: *DYN" <<<"$header" || return 1
    if [ "$machine" = ARM ]; then
        flags=$(sed -n 's/^ *Flags: *\(0x[0-9a-f]*\).*/\1/p' <<<"$header")
        (( (flags >> 24) == 5 && (flags & 0x200) != 0 && (flags & 0x400) == 0 )) || return 1
    fi
}
check "Android/plugins/arm64-v8a holds an AArch64 ELF library" \
    android_is "$editor/Android/plugins/arm64-v8a/libagsvarnathe.so" ELF64 AArch64
check "Android/plugins/armeabi-v7a holds an ARM EABI 5 soft-float ELF library" \
    android_is "$editor/Android/plugins/armeabi-v7a/libagsvarnathe.so" ELF32 ARM
check "Android/plugins/x86 holds an i386 ELF library" \
    android_is "$editor/Android/plugins/x86/libagsvarnathe.so" ELF32 "Intel 80386"
check "Android/plugins/x86_64 holds an x86-64 ELF library" \
    android_is "$editor/Android/plugins/x86_64/libagsvarnathe.so" ELF64 \
    "Advanced Micro Devices X86-64"

# The text files in Varnathe/ (all but the pictures and the program) ship
# with CR LF line ends: every line, the last too, ends in CR LF, and none in
# LF alone.
text_files() {
    (cd "$editor" && find Varnathe -type f ! -name '*.png' ! -name '*.exe' | LC_ALL=C sort)
}
text_files_end_lines_with_cr_lf() {
    local file lines crlf
    [ -n "$(text_files)" ] || { echo "no text files found" >&2; return 1; }
    while IFS= read -r file; do
        lines=$(wc -l <"$editor/$file")
        crlf=$(grep -c $'\r$' "$editor/$file" || true)
        if [ "$lines" -eq 0 ] || [ "$crlf" -ne "$lines" ] ||
            [ "$(tail -c 2 "$editor/$file" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
            echo "$file: $crlf of $lines lines end in CR LF" >&2
            return 1
        fi
    done < <(text_files)
}
check "the text files in Varnathe/ have CR LF line ends" text_files_end_lines_with_cr_lf

# A shipped text file is its source with CR LF line ends.
same_as_source() {
    case $1 in
    *.png | *.exe) cmp "$editor/Varnathe/$1" "$source_root/$2" ;;
    *) cmp <(sed 's/\r$//' "$editor/Varnathe/$1") "$source_root/$2" ;;
    esac
}
check "Varnathe/LICENSE is the licence" same_as_source LICENSE LICENSE
check "Varnathe/example-room.asc is the example room script" \
    same_as_source example-room.asc examples/script/example-room.asc
check "Varnathe/CHANGELOG.md is the list of changes" same_as_source CHANGELOG.md CHANGELOG.md
check "Varnathe/preview/scene-format.txt is the scene format" \
    same_as_source preview/scene-format.txt docs/scene-format.txt
garden_is_the_example() {
    local file
    for file in "$source_root"/examples/garden/*; do
        same_as_source "preview/garden/$(basename "$file")" "examples/garden/$(basename "$file")" ||
            return 1
    done
}
check "Varnathe/preview/garden/ is the example scene" garden_is_the_example

# Windows' own DLLs, which every Windows has; anything else would have to
# ship beside the program.
preview_needs_only_system_dlls() {
    local imported
    imported=$(i686-w64-mingw32-objdump -p "$editor/Varnathe/preview/varnathe-preview.exe" |
               sed -n 's/^[[:space:]]*DLL Name: //p')
    [ -n "$imported" ] || { echo "no imports read" >&2; return 1; }
    if grep -Eivx 'kernel32\.dll|msvcrt\.dll|shell32\.dll|user32\.dll|advapi32\.dll' <<<"$imported" >&2
    then
        echo "varnathe-preview.exe needs the DLLs above, which Windows does not have" >&2
        return 1
    fi
}
check "Varnathe/preview/varnathe-preview.exe needs no DLL but Windows' own" \
    preview_needs_only_system_dlls

# The layout test runs against a copy of the tree, so that the copies it
# makes of a library beside it do not touch the unpacked folder.
run_layout() {
    local program=$1 library=$2
    shift 2
    VARNATHE_PLUGIN=$library "$@" "$program" --gtest_brief=1 >"$work/layout.log" 2>&1 ||
        { cat "$work/layout.log" >&2; return 1; }
}
cp -r "$editor" "$work/run"
source "$source_root/scripts/wine-env.sh"
check "the layout test passes against Linux/lib64/libagsvarnathe.so" \
    run_layout "$build_root/native/tests/layout_tests" "$work/run/Linux/lib64/libagsvarnathe.so"
check "the layout test passes against Linux/lib32/libagsvarnathe.so" \
    run_layout "$build_root/linux32/tests/layout_tests" "$work/run/Linux/lib32/libagsvarnathe.so"
check "the layout test passes against Android/plugins/arm64-v8a under qemu-aarch64" \
    run_layout "$build_root/aarch64-linux-gnu/tests/layout_tests" \
    "$work/run/Android/plugins/arm64-v8a/libagsvarnathe.so" qemu-aarch64 -L /usr/aarch64-linux-gnu
check "the layout test passes against Android/plugins/armeabi-v7a under qemu-arm" \
    run_layout "$build_root/arm-linux-gnueabi/tests/layout_tests" \
    "$work/run/Android/plugins/armeabi-v7a/libagsvarnathe.so" qemu-arm -L /usr/arm-linux-gnueabi
check "the layout test passes against Android/plugins/x86" \
    run_layout "$build_root/linux32/tests/layout_tests" \
    "$work/run/Android/plugins/x86/libagsvarnathe.so"
check "the layout test passes against Android/plugins/x86_64" \
    run_layout "$build_root/native/tests/layout_tests" \
    "$work/run/Android/plugins/x86_64/libagsvarnathe.so"
check "the layout test passes against agsvarnathe.dll under wine" \
    run_layout "$build_root/windows/tests/layout_tests.exe" \
    "$(winepath -w "$work/run/agsvarnathe.dll")" wine

# The seven declarations as the guide shows them (indented under its
# heading) against what the DLL registers with an editor.
guide_header_is_registered() {
    local shown registered
    shown=$(tr -d '\r' <"$editor/Varnathe/README.txt" |
            sed -n '/^The seven functions$/,/^How the list is ordered$/p' |
            sed -n 's/^    \(import .*\)$/\1/p')
    registered=$(cd "$build_root/windows" &&
                 wine varnathe-preview.exe --plugin "$(winepath -w "$work/run/agsvarnathe.dll")" \
                     --header | tr -d '\r')
    [ "$shown" = "$registered" ] || { diff <(echo "$shown") <(echo "$registered") >&2; return 1; }
}
check "the guide's script header is the one agsvarnathe.dll registers" guide_header_is_registered

# The shipped preview as the guide has a game maker run it: from
# Varnathe/preview/ in the editor's folder, on the shipped scene, with the
# DLL two folders up. Its pictures must be those of the native preview with
# the native library on the same scene in the source tree.
shipped_preview_plays_the_garden() {
    local preview=$work/run/Varnathe/preview native=$work/native-garden shipped
    (cd "$preview" &&
        wine varnathe-preview.exe --quiet --out pictures \
            'garden\scene.json') >"$work/preview.log" 2>&1 ||
        { cat "$work/preview.log" >&2; return 1; }
    "$build_root/native/tools/preview/varnathe-preview" --quiet --out "$native" \
        "$source_root/examples/garden/scene.json" >/dev/null
    shipped=$(cd "$preview/pictures" && ls)
    [ -n "$shipped" ] && [ "$shipped" = "$(cd "$native" && ls)" ] ||
        { echo "pictures: $shipped; native: $(cd "$native" && ls)" >&2; return 1; }
    grep -qx 'frame-000.png' <<<"$shipped" || { echo "no frame-000.png written" >&2; return 1; }
    diff -r "$preview/pictures" "$native" >&2
}
check "the shipped preview plays the shipped scene from Varnathe/preview/ as the native one does" \
    shipped_preview_plays_the_garden

check "every Command Prompt line of the guide runs as typed and does what the guide says" \
    "$source_root/tests/check_guide_commands.sh" "$archive" "$build_root/windows/packaging/guide.md"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
