#!/usr/bin/env bash
# Writes the game maker's guide, README.txt, from its template: the version,
# the script header the plugin registers (made from the plugin's table of
# script functions, as the plugin makes it), the example room script, and
# the bad-input table of README.md turned into plain text. Plain text for
# people on any system: LF line ends, no markdown, at most 80 columns
# outside the script header and the example script.
#   make-readme.sh TEMPLATE VERSION SCRIPT_FUNCTIONS_H EXAMPLE_SCRIPT README_MD OUTPUT
set -euo pipefail
template=$1 version=$2 functions_table=$3 example=$4 readme_md=$5 output=$6
fail() { echo "make-readme.sh: $*" >&2; exit 1; }

# The declarations, one row of the table a line,
#   FUNCTION(result, name, (parameters)) \
# each written "import result name(parameters);" with the blanks between
# words kept as one, as the compiler's stringizing keeps them.
header=$(sed -n 's/^ *FUNCTION(\([a-z]*\), \([A-Za-z]*\), \(([^)]*)\)) *\\\{0,1\}$/import \1 \2\3;/p' \
             "$functions_table" | tr -s ' ' | sed 's/^/    /')
[ "$(wc -l <<<"$header")" -eq 7 ] || fail "expected seven script functions in $functions_table"

# The table rows between "## Bad input" and the next section, less the
# heading row and the rule under it; each row becomes an item: the input on
# its own lines, what the plugin does indented under it.
rows=$(sed -n '/^## Bad input$/,/^## /p' "$readme_md" | grep '^| ' | tail -n +2)
[ -n "$rows" ] || fail "no bad-input table in $readme_md"
bad_input=$(
    while IFS= read -r row; do
        row=${row//\`/}
        row=${row#| }
        row=${row% |}
        input=${row%% | *}
        answer=${row#* | }
        [ "$input" != "$row" ] || fail "a row of two cells expected: $row"
        fold -s -w 76 <<<"$input" | sed 's/ *$//; 1s/^/  * /; 1!s/^/    /'
        fold -s -w 72 <<<"$answer" | sed 's/ *$//; s/^/      /'
        echo
    done <<<"$rows"
)

out=$(mktemp "$output.XXXXXX")
trap 'rm -f "$out"' EXIT
while IFS= read -r line; do
    case "$line" in
        @SCRIPT_HEADER@) printf '%s\n' "$header" ;;
        @EXAMPLE_SCRIPT@) sed 's/^/    /; s/^ *$//' "$example" ;;
        @BAD_INPUT@) printf '%s\n' "${bad_input%$'\n'}" ;;
        *) printf '%s\n' "${line//@VERSION@/$version}" ;;
    esac
done <"$template" >"$out"
chmod 644 "$out"
mv "$out" "$output"
trap - EXIT
