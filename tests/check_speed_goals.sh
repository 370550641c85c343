#!/usr/bin/env bash
# The goals of the benchmark are bench/goals.txt alone; docs/speed.md says
# what bounds each, in a "### " section named by the goal's measure. Fails
# where a goal has no section, a section names no goal, or a line of the
# goals is not its three tab-separated fields with a numeric bound.
#   check_speed_goals.sh GOALS_TXT SPEED_MD
set -euo pipefail
goals=$1 speed=$2
failed=0
measures=$(mktemp)
sections=$(mktemp)
trap 'rm -f "$measures" "$sections"' EXIT
while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    IFS=$'\t' read -r measure bound how extra <<<"$line"
    if [ -z "$how" ] || [ -n "${extra:-}" ] || ! [[ $bound =~ ^[0-9]+(\.[0-9]+)?$ ]]; then
        echo "FAIL: $goals: not \"measure<TAB>bound<TAB>how\": $line" >&2
        failed=1
    fi
    printf '%s\n' "$measure" >>"$measures"
done <"$goals"
sed -n 's/^### //p' "$speed" >"$sections"
while IFS= read -r measure; do
    grep -qxF -- "$measure" "$sections" ||
        { echo "FAIL: $speed has no section \"### $measure\"" >&2; failed=1; }
done <"$measures"
while IFS= read -r section; do
    grep -qxF -- "$section" "$measures" ||
        { echo "FAIL: $speed: section \"### $section\" names no goal of $goals" >&2; failed=1; }
done <"$sections"
[ -s "$measures" ] || { echo "FAIL: $goals holds no goal" >&2; failed=1; }
[ "$failed" -eq 0 ] && echo "each of the $(wc -l <"$measures") goals of $goals has its section in $speed"
exit "$failed"
