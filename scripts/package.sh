#!/usr/bin/env bash
# Builds the release archive, dist/varnathe-VERSION.zip, laid out as the
# AGS editor's folder expects it, so that a game maker unpacks it there:
#   agsvarnathe.dll                    (the windows build)
#   Linux/lib32/libagsvarnathe.so      (linux32)
#   Linux/lib64/libagsvarnathe.so      (native)
#   Android/plugins/ABI/libagsvarnathe.so  (android-ABI, for arm64-v8a,
#                                      armeabi-v7a, x86 and x86_64)
#   Varnathe/README.txt, CHANGELOG.md, LICENSE, example-room.asc
#   Varnathe/preview/varnathe-preview.exe, scene-format.txt, garden/*
#                                      (the room preview, from the windows
#                                      build, its scene format and the
#                                      example scene)
#   Varnathe/SHA256SUMS                every other file's checksum, by its
#                                      path in the archive
# The text files in Varnathe/ (all but the pictures and the program, and
# SHA256SUMS too) have CR LF line ends, as Windows' own editors expect.
# and beside the archive dist/varnathe-VERSION.zip.sha256, the archive's own
# checksum in the form `sha256sum -c` reads.
# The tree is what `cmake --install` of the seven builds puts into one
# folder. The archive is the same bytes from every build of one commit: the
# binaries are reproducible, and the entries go in in a fixed order, with
# fixed permissions and times (the commit's, or SOURCE_DATE_EPOCH) and no
# extra fields.
#   scripts/package.sh [BUILD_ROOT]    (default build; presets' folders under it)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_root=${1:-build}
scripts/install-deps.sh

presets=(windows native linux32 android-arm64-v8a android-armeabi-v7a android-x86 android-x86_64)
for preset in "${presets[@]}"; do
    targets=(varnathe game_maker_guide)
    [ "$preset" != windows ] || targets+=(varnathe-preview)
    cmake --preset "$preset" -B "$build_root/$preset" >/dev/null
    cmake --build "$build_root/$preset" --target "${targets[@]}"
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_root/native/CMakeCache.txt")
[ -n "$version" ] || { echo "package.sh: no project version in $build_root/native" >&2; exit 1; }

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
fi

mkdir -p dist
stage=$(mktemp -d "$root/dist/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT
for preset in "${presets[@]}"; do
    cmake --install "$build_root/$preset" --prefix "$stage" >/dev/null
done

# Paths as the archive lists them, in one order whatever the locale.
export LC_ALL=C
# The text files ship with Windows line ends (CR LF), which every Notepad
# shows as lines (before Windows 10 1809 it showed LF alone as one line):
# every file in Varnathe/ but the pictures and the program. A line that
# already ends in CR keeps one.
find "$stage/Varnathe" -type f ! -name '*.png' ! -name '*.exe' -print0 | sort -z |
    xargs -0 sed -i 's/\r*$/\r/'
sums=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort | xargs sha256sum)
printf '%s\n' "$sums" | sed 's/$/\r/' >"$stage/Varnathe/SHA256SUMS"
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

archive=dist/varnathe-$version.zip
rm -f "$archive"
# zip keeps times in local time: fix the zone too. -X leaves out the extra
# fields (owner, exact times), -D the folder entries.
(cd "$stage" && find . -type f | sed 's|^\./||' | sort |
    TZ=UTC zip -X -D -q -@ "$root/$archive")
(cd dist && sha256sum "${archive#dist/}" >"${archive#dist/}.sha256")
echo "wrote $archive:"
unzip -l "$archive" | sed 's/^/  /'
echo "and $archive.sha256:"
sed 's/^/  /' "$archive.sha256"
