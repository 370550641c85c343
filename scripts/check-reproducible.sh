#!/usr/bin/env bash
# Checks that the shipped binaries are reproducible: two clean builds of the
# same sources, from two folders with different names (and so different
# source and build paths), must give VARNATHE.dll and varnathe-preview.exe
# (windows) and libagsvarnathe.so (native, linux32, and the four Android
# ABIs) byte for byte the same.
#
#   scripts/check-reproducible.sh [PRESET...]     (default: windows native linux32
#                                                 and the four android-* presets)
#
# The sources are the working tree as it stands: every tracked file with its
# uncommitted changes, and untracked files that git does not ignore. Each
# copy builds only what ships (the plugin, and the preview for windows), its
# presets side by side; the second
# copy is built after the first, so that anything taken from the clock
# differs between the two. The copies are removed when every library
# matches and kept for inspection otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] ||
    presets=(windows native linux32 android-arm64-v8a android-armeabi-v7a android-x86 android-x86_64)

# The shipped binaries of a preset, and the build options and targets that
# make them.
shipped_of() {
    case $1 in
    windows) echo VARNATHE.dll varnathe-preview.exe ;;
    *) echo libagsvarnathe.so ;;
    esac
}
build_options_of() {
    case $1 in
    windows) echo -DVARNATHE_TOOLS=ON --target varnathe varnathe-preview ;;
    *) echo -DVARNATHE_TOOLS=OFF --target varnathe ;;
    esac
}

git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "FAIL: $(pwd) is not a git working tree; its files cannot be listed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/varnathe-reproducible.XXXXXX")
copies=("$work/first-x" "$work/second-longer-name-y")
keep=1
trap '[ $keep -eq 1 ] || rm -rf "$work"' EXIT

# Tracked files deleted from the working tree are listed by git but are not
# there to copy.
for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            if [ -e "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
        done |
        tar --null -T - -c | tar -x -C "$copy"
done

# Configures and builds what ships of one preset in one copy; the
# log goes beside the build.
build_plugin() {
    local copy=$1 preset=$2 options tools targets
    read -r -a options <<<"$(build_options_of "$preset")"
    tools=${options[0]}
    targets=("${options[@]:1}")
    {
        cmake --preset "$preset" -S "$copy" -B "$copy/build/$preset" -DVARNATHE_TESTS=OFF \
            "$tools" -DVARNATHE_BENCHMARKS=OFF &&
            cmake --build "$copy/build/$preset" "${targets[@]}"
    } >"$copy/build-$preset.log" 2>&1
}

status=0
for copy in "${copies[@]}"; do
    echo "== building ${presets[*]} in $copy"
    pids=()
    for preset in "${presets[@]}"; do
        build_plugin "$copy" "$preset" &
        pids+=($!)
    done
    for index in "${!presets[@]}"; do
        if ! wait "${pids[$index]}"; then
            echo "FAIL: the ${presets[$index]} build in $copy failed; its log:" >&2
            tail -n 30 "$copy/build-${presets[$index]}.log" >&2
            status=1
        fi
    done
    [ $status -eq 0 ] || { echo "copies kept in $work" >&2; exit 1; }
    # Time stamps are taken in whole seconds.
    sleep 1
done

passed=0 failed=0
for preset in "${presets[@]}"; do
    for name in $(shipped_of "$preset"); do
        first=${copies[0]}/build/$preset/$name
        second=${copies[1]}/build/$preset/$name
        if cmp -s "$first" "$second"; then
            echo "ok: $preset $name is byte for byte the same in both builds" \
                "($(wc -c <"$first") bytes)"
            passed=$((passed + 1))
            continue
        fi
        failed=$((failed + 1))
        echo "FAIL: $preset $name differs between the two builds"
        echo "  first bytes that differ (offset, octal values):"
        cmp -l "$first" "$second" | head -n 8 | sed 's/^/    /' || true
        echo "  $(cmp -l "$first" "$second" | wc -l) bytes differ in all"
        if [ "$preset" = windows ]; then
            echo "  PE time stamps (objdump -p):"
            for file in "$first" "$second"; do
                i686-w64-mingw32-objdump -p "$file" | grep -i 'time/date' | sed 's/^/    /'
            done
        fi
        # Folder names that made it into either file.
        for copy in "${copies[@]}"; do
            base=$(basename "$copy")
            for file in "$first" "$second"; do
                if strings -a "$file" | grep -q "$base"; then
                    echo "  $file holds the folder name $base:"
                    strings -a "$file" | grep "$base" | head -n 3 | sed 's/^/    /'
                fi
            done
        done
    done
done

echo "$passed passed, $failed failed"
if [ $failed -ne 0 ]; then
    echo "copies kept in $work" >&2
    exit 1
fi
keep=0
