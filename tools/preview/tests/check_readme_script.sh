#!/usr/bin/env bash
# The README shows the example room script in its section "The same in a
# game script": the first fenced code block of that section must be the
# script file, byte for byte. Fails with a diff when they differ.
#
#   check_readme_script.sh README.md SCRIPT.asc
set -euo pipefail
readme=$1 script=$2
section="## The same in a game script"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Inside the section (up to the next heading of its level), the lines
# between the first opening fence and the closing fence after it.
# Exit codes: 2 no such section, 3 no block in it, 4 a block left open.
status=0
awk -v section="$section" '
    BEGIN { state = "before" }
    state == "before" { if ($0 == section) state = "section"; next }
    state == "section" && /^## / { exit 3 }
    state == "section" && /^```/ { state = "block"; next }
    state == "block" && $0 == "```" { state = "done"; exit 0 }
    state == "block" { print; next }
    END {
        if (state == "before") exit 2
        if (state == "section") exit 3
        if (state == "block") exit 4
    }
' "$readme" >"$work/readme-block" || status=$?
case $status in
    0) ;;
    2) echo "FAIL: $readme has no section \"$section\"" >&2; exit 1 ;;
    3) echo "FAIL: the section \"$section\" of $readme has no code block" >&2; exit 1 ;;
    4) echo "FAIL: the code block of \"$section\" in $readme is never closed" >&2; exit 1 ;;
    *) echo "FAIL: awk failed on $readme ($status)" >&2; exit 1 ;;
esac

if ! cmp -s "$work/readme-block" "$script"; then
    echo "FAIL: the code block of \"$section\" in $readme differs from $script:" >&2
    diff -u --label "$script" --label "$readme (block)" "$script" "$work/readme-block" >&2 || true
    exit 1
fi
echo "same: $script and the block of \"$section\" in $readme"
