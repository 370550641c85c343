#!/usr/bin/env bash
# Runs every Command Prompt line of the game maker's guide as a game maker
# types it, in cmd under wine, and checks that it did what the guide says.
#
# The lines are the guide's own: the code blocks fenced as ```cmd in its
# Markdown (docs/guide.md, the template with the version filled in), each
# of which must also stand, indented, in the shipped README.txt. The
# setting is a Windows of a user whose folder is C:\users\Jöhn Smith (a
# space and a letter outside ASCII), in a wine prefix of its own: the
# archive and its .sha256 in Downloads, unpacked there as Explorer's
# "Extract All" does (Downloads\varnathe-VERSION), and copied into an
# editor's folder under C:\Program Files (x86). A block that starts with a
# cd runs from the user's folder, as a Command Prompt opened from the Start
# menu does; any other from Varnathe\preview in the editor's folder, where
# the guide has the game maker open it. Each block's lines go into one
# batch file, in order, each followed by a test of its exit code; the
# lines hold no % but those of %VARIABLE%, which a batch file reads as the
# prompt does (wine's cmd reads one line alone from a pipe, so a batch
# file is the nearest to typing them). After each block the editor's
# folder must be unchanged: nothing is written under Program Files.
#
# PowerShell does not run under wine (its powershell.exe is a stub), so
# each ```powershell block that follows a ```cmd block is held against it
# line by line through one table of translations (cmd's %USERPROFILE% is
# $env:USERPROFILE, cd /d is cd, type is Get-Content, ...); a ```cmd block
# with none after it must be a line of both shells, one its translation
# leaves as it is. A PowerShell block with no cmd block before it is
# reported as read by hand only.
#
# Wine's certutil prints nothing for -hashfile: when it gives no checksum
# for a file whose checksum is known, its lines are run (they must succeed)
# but their output is reported as not checked, never as passed.
#
#   check_guide_commands.sh ARCHIVE GUIDE_MD
#     ARCHIVE: dist/varnathe-VERSION.zip, with its .sha256 beside it
#     GUIDE_MD: the guide in Markdown (docs/guide.md)
set -euo pipefail
archive=$(realpath "$1") guide=$(realpath "$2")
name=$(basename "$archive" .zip)
passed=0 failed=0 skipped=0
pass() { echo "ok: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*" >&2; failed=$((failed + 1)); }
skip() { echo "not checked: $*"; skipped=$((skipped + 1)); }

work=$(mktemp -d)
cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver --wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# ---- The guide's blocks ------------------------------------------------
# One line per code line: block number, kind (cmd, powershell or other),
# the line.
awk '
    /^```/ {
        if (!code) { code = 1; block++; kind = substr($0, 4); if (kind == "") kind = "other" }
        else code = 0
        next
    }
    code { printf "%d\t%s\t%s\n", block, kind, $0 }
' "$guide" >"$work/blocks.tsv"
block_kind() { awk -F'\t' -v b="$1" '$1 == b { print $2; exit }' "$work/blocks.tsv"; }
block_lines() { awk -F'\t' -v b="$1" '$1 == b { print $3 }' "$work/blocks.tsv"; }
block_first() { awk -F'\t' -v b="$1" '$1 == b { print $3; exit }' "$work/blocks.tsv"; }
cmd_blocks=$(awk -F'\t' '$2 == "cmd" { print $1 }' "$work/blocks.tsv" | uniq)
[ -n "$cmd_blocks" ] || { fail "$guide has no \`\`\`cmd block"; echo "0 passed, 1 failed"; exit 1; }

# cmd to PowerShell, line by line.
to_powershell() {
    sed -e 's/%USERPROFILE%/$env:USERPROFILE/g' \
        -e 's/^cd \/d /cd /' \
        -e 's/^type /Get-Content /' \
        -e 's/^certutil -hashfile \([^ ]*\) SHA256$/Get-FileHash \1/' \
        -e 's/^xcopy \(.*\) \/e \/i$/Copy-Item \1 -Recurse/'
}
for block in $(cut -f1 "$work/blocks.tsv" | uniq); do
    kind=$(block_kind "$block") previous=$(block_kind $((block - 1)))
    first=$(block_first "$block")
    case $kind in
    cmd)
        if [ "$(block_kind $((block + 1)))" != powershell ]; then
            if [ "$(block_lines "$block" | to_powershell)" = "$(block_lines "$block")" ]; then
                pass "'$first' is typed the same in PowerShell"
            else
                fail "'$first' has no PowerShell line after it, and PowerShell reads it otherwise"
            fi
        fi
        ;;
    powershell)
        if [ "$previous" = cmd ]; then
            if diff <(block_lines $((block - 1)) | to_powershell) <(block_lines "$block") >&2; then
                pass "PowerShell's '$first' says what the cmd lines before it say"
            else
                fail "PowerShell's '$first' differs from the cmd lines before it (above)"
            fi
        else
            skip "PowerShell's '$first' has no cmd line to hold it against; read by hand"
        fi
        ;;
    esac
done

# Every command as the shipped README.txt shows it: indented by four.
shipped_readme=$work/README.txt
unzip -p "$archive" Varnathe/README.txt | tr -d '\r' >"$shipped_readme"
missing=$(awk -F'\t' '$2 == "cmd" || $2 == "powershell" { print $3 }' "$work/blocks.tsv" |
          while IFS= read -r line; do
              grep -qxF "    $line" "$shipped_readme" || echo "$line"
          done)
if [ -z "$missing" ]; then
    pass "the shipped README.txt shows every command of $(basename "$guide")"
else
    fail "the shipped README.txt lacks: $missing"
fi

# ---- A Windows of one's own --------------------------------------------
export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=C.UTF-8 HOME=$work/home
export USER='Jöhn Smith'
mkdir -p "$HOME"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait 2>/dev/null || true
profile_win="C:\\users\\$USER"
profile=$WINEPREFIX/drive_c/users/$USER
[ -d "$profile" ] || { fail "wine made no user folder $profile_win"; echo "$passed passed, $failed failed"; exit 1; }
# wine links the user's folders to the Unix home; a Windows has folders.
for folder in Desktop Documents Downloads Music Pictures Videos; do
    rm -f "$profile/$folder"
    mkdir -p "$profile/$folder"
done
cp "$archive" "$archive.sha256" "$profile/Downloads/"
unpacked=$profile/Downloads/$name
mkdir "$unpacked"
(cd "$unpacked" && unzip -q "$archive")
editor_win='C:\Program Files (x86)\Adventure Game Studio 3.6.1'
editor=$WINEPREFIX/drive_c/Program\ Files\ \(x86\)/Adventure\ Game\ Studio\ 3.6.1
mkdir -p "$editor"
cp -r "$unpacked/." "$editor/"
editor_manifest() { (cd "$editor" && find . -printf '%p %s %T@\n' | LC_ALL=C sort); }
editor_manifest >"$work/editor.before"
mkdir -p "$WINEPREFIX/drive_c/guide-check"

# Whether this wine's certutil gives checksums at all.
certutil_works=no
if wine certutil -hashfile "$(winepath -w "$archive")" SHA256 2>/dev/null | tr -d ' \r' |
    grep -qix "$(sha256sum "$archive" | cut -c1-64)"; then
    certutil_works=yes
fi

# ---- What each command must have done ----------------------------------
# The checksum a line of output must show for FILE, found in FOLDER.
sum_of() { sha256sum "$1/$2" | cut -c1-64; }
unix_of() { winepath -u "${1//%USERPROFILE%/$profile_win}" 2>/dev/null; }
pictures_are() {
    local folder=$1 expected=$2 found
    found=$(cd "$folder" 2>/dev/null && find . -type f ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort)
    [ "$found" = "$expected" ] || { echo "in $folder: ${found:-nothing}" >&2; return 1; }
}
# Every file of FROM is in TO, the same bytes.
same_files() {
    local file
    for file in "$1"/*; do
        cmp "$file" "$2/$(basename "$file")" >&2 || return 1
    done
}
garden_pictures='areas.png
contact-sheet.png
frame-000.png
frame-001.png
frame-002.png
frame-003.png
frame-004-blurred.png
frame-004.png'
demo_pictures='areas.png
contact-sheet.png
frame-000-blurred.png
frame-000.png
frame-001.png
frame-002.png
frame-003.png
frame-004.png
frame-005.png
frame-006.png
frame-007.png'
# The guide's sample of the garden's frame 3, as the program prints it.
frame_3_sample=$(awk '/^```/ { code = !code; if (!code) taking = 0; next }
                      code && /^frame 3: / { taking = 1 } taking' "$guide")

# Checks LINE, run in the folder FOLDER, against the block's output OUT.
check_line() {
    local line=$1 folder=$2 out=$3 file sum last
    case $line in
    'cd /d "'*'"')
        ;;
    'type '*)
        file=$folder/$(tr '\\' / <<<"${line#type }")
        if [ -f "$file" ] && ! tr -d '\r' <"$file" | grep -vxFf "$out" >&2; then
            pass "'$line' prints every line of $(basename "$file")"
        else
            fail "'$line' did not print every line of $(basename "$file") (the lines above)"
        fi
        case $file in
        *.sha256) sum=$(sha256sum "$archive" | cut -c1-64) what="the archive's checksum" ;;
        */SHA256SUMS) sum=$(sum_of "$folder" agsvarnathe.dll) what="agsvarnathe.dll's checksum" ;;
        *) sum= ;;
        esac
        if [ -n "$sum" ]; then
            if grep -Eq "^$sum  ($name\.zip|agsvarnathe\.dll)\$" "$out"; then
                pass "'$line' shows $what"
            else
                fail "'$line' does not show $what, $sum"
            fi
        fi
        ;;
    'certutil -hashfile '*' SHA256')
        file=${line#certutil -hashfile }
        file=${file% SHA256}
        sum=$(sum_of "$folder" "$file")
        if tr -d ' ' <"$out" | grep -qix "$sum"; then
            pass "'$line' prints the checksum of $file"
        elif [ "$certutil_works" = no ]; then
            skip "'$line' ran, but wine's certutil prints no checksum"
        else
            fail "'$line' did not print $sum"
        fi
        ;;
    'xcopy garden "%USERPROFILE%\Documents\garden" /e /i')
        if same_files "$editor/Varnathe/preview/garden" "$profile/Documents/garden"; then
            pass "'$line' copies the example scene into $profile_win\\Documents\\garden"
        else
            fail "'$line' did not copy the example scene"
        fi
        ;;
    '.\varnathe-preview.exe "%USERPROFILE%\Documents\garden\scene.json"')
        last=$(grep -v '^$' "$out" | tail -1)
        if pictures_are "$profile/Documents/garden/scene-preview" "$garden_pictures" &&
            [ "$last" = "5 frames played, 8 pictures written to $profile_win\\Documents\\garden\\scene-preview" ] &&
            grep -qxF "plugin: Varnathe, from $editor_win\\agsvarnathe.dll" "$out" &&
            [ -n "$frame_3_sample" ] && grep -qF "$frame_3_sample" "$out"; then
            pass "'$line' plays the garden with the editor's DLL into Documents\\garden\\scene-preview, prints the guide's frame 3 and says where the pictures went"
        else
            fail "'$line' printed (last line: $last):"
            cat "$out" >&2
        fi
        ;;
    '.\varnathe-preview.exe --out "%USERPROFILE%\Documents\demo-preview"')
        last=$(grep -v '^$' "$out" | tail -1)
        if pictures_are "$profile/Documents/demo-preview" "$demo_pictures" &&
            [ "$last" = "8 frames played, 11 pictures written to $profile_win\\Documents\\demo-preview" ]; then
            pass "'$line' plays the demo room into Documents\\demo-preview and says so"
        else
            fail "'$line' printed (last line: $last):"
            cat "$out" >&2
        fi
        ;;
    '.\varnathe-preview.exe --help')
        if head -1 "$out" | grep -q '^usage: varnathe-preview '; then
            pass "'$line' lists the options"
        else
            fail "'$line' printed no usage"
        fi
        ;;
    *)
        fail "the guide has a command this check does not know: '$line'"
        ;;
    esac
}

# ---- Running the blocks ------------------------------------------------
for block in $cmd_blocks; do
    mapfile -t lines < <(block_lines "$block")
    case ${lines[0]} in
    'cd /d "'*'"') start=$profile ;;
    *) start=$editor/Varnathe/preview ;;
    esac
    batch=$WINEPREFIX/drive_c/guide-check/block-$block.cmd
    {
        printf '@echo off\r\n'
        for i in "${!lines[@]}"; do
            if [[ $(sed 's/%[A-Za-z_][A-Za-z0-9_]*%//g' <<<"${lines[$i]}") == *%* ]]; then
                fail "'${lines[$i]}' holds a % that a batch file reads otherwise than the prompt"
            fi
            printf '%s\r\n' "${lines[$i]}"
            printf 'if errorlevel 1 (echo guide-check: line %d failed with exit code %%errorlevel%% & exit /b %d)\r\n' \
                $((i + 1)) $((i + 1))
        done
    } >"$batch"
    out=$work/block-$block.out
    status=0
    (cd "$start" && wine cmd /c "C:\\guide-check\\block-$block.cmd") >"$out.raw" 2>"$out.err" || status=$?
    tr -d '\r' <"$out.raw" >"$out"
    if [ "$status" -ne 0 ]; then
        fail "'${lines[$((status - 1))]:-${lines[0]}}' failed (exit code $status):"
        cat "$out" "$out.err" >&2
        continue
    fi
    folder=$start
    for line in "${lines[@]}"; do
        case $line in
        'cd /d "'*'"')
            folder=$(unix_of "$(sed 's/^cd \/d "\(.*\)"$/\1/' <<<"$line")")
            ;;
        esac
        check_line "$line" "$folder" "$out"
    done
    if editor_manifest | cmp -s - "$work/editor.before"; then
        pass "block '${lines[0]}' wrote nothing into the editor's folder"
    else
        fail "block '${lines[0]}' changed the editor's folder:"
        editor_manifest | diff "$work/editor.before" - >&2 || true
    fi
done

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
