#!/usr/bin/env bash
# The guide for the web, docs/guide.md, must be what the build writes from
# the guide's template (packaging/guide.md.in), the example script and the
# script header: the shipped README.txt comes from the same template, so a
# docs/guide.md left behind would tell web readers something the release
# does not. Fails with a diff and the command that brings it up to date.
#   check_web_guide.sh DOCS_GUIDE_MD BUILT_GUIDE_MD
set -euo pipefail
committed=$1 built=$2
if ! cmp -s "$committed" "$built"; then
    echo "FAIL: $committed is not the guide the build writes:" >&2
    diff -u --label "$committed" --label "$built" "$committed" "$built" >&2 || true
    echo "bring it up to date with: cp '$built' '$committed'" >&2
    exit 1
fi
echo "same: $committed and $built"
