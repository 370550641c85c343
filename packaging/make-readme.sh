#!/usr/bin/env bash
# Writes the game maker's guide from its one template, guide.md.in, either
# as Markdown for the web (docs/guide.md) or as the plain text that ships
# as Varnathe/README.txt. Both get the version, the script header the
# plugin registers (made from the plugin's table of script functions, as
# the plugin makes it) and the example room script (taken from its file),
# each where the template names it on a line of its own: @SCRIPT_HEADER@,
# @EXAMPLE_SCRIPT@, and @VERSION@ anywhere.
#
# The template is Markdown of a few kinds of lines, so that the plain text
# reads as well as the web page: headings (#, ##, ###), paragraphs, lists,
# fenced code blocks and picture lines (![what](file.png)), and inline code
# (`...`), bold (**...**) and links ([text](address)) within a line. The
# plain text has LF line ends and no Markdown: headings underlined, code
# indented by four, pictures left out (the text around them says what they
# show), backticks, bold marks and link addresses dropped. So that it fits
# in 80 columns, every template line is at most 80 columns and every line
# of a code block at most 76; the script header and the example script are
# shown as they are.
#   make-readme.sh TEMPLATE VERSION SCRIPT_FUNCTIONS_H EXAMPLE_SCRIPT text|markdown OUTPUT
set -euo pipefail
template=$1 version=$2 functions_table=$3 example=$4 format=$5 output=$6
fail() { echo "make-readme.sh: $*" >&2; exit 1; }
case $format in text | markdown) ;; *) fail "no such format: $format" ;; esac

# The declarations, one row of the table a line,
#   FUNCTION(result, name, (parameters)) \
# each written "import result name(parameters);" with the blanks between
# words kept as one, as the compiler's stringizing keeps them.
header=$(sed -n 's/^ *FUNCTION(\([a-z]*\), \([A-Za-z]*\), \(([^)]*)\)) *\\\{0,1\}$/import \1 \2\3;/p' \
             "$functions_table" | tr -s ' ')
[ "$(wc -l <<<"$header")" -eq 7 ] || fail "expected seven script functions in $functions_table"

# Widths, in a template of ASCII alone, so that bytes are columns. Picture
# lines are left out of the plain text.
if LC_ALL=C grep -n '[^ -~]' "$template" >&2; then
    fail "$template holds the characters above, not printable ASCII"
fi
long=$(awk '
    /^```/ { code = !code; next }
    /^@(SCRIPT_HEADER|EXAMPLE_SCRIPT)@$/ || /^!\[/ { next }
    { limit = code ? 76 : 80; if (length($0) > limit) printf "line %d: %d columns\n", NR, length($0) }
' "$template")
[ -z "$long" ] || fail "$template has lines too long for the plain text: $long"

# The template with the version, the header and the script filled in.
expanded() {
    local line
    while IFS= read -r line; do
        case "$line" in
            @SCRIPT_HEADER@) printf '%s\n' "$header" ;;
            @EXAMPLE_SCRIPT@) cat "$example" ;;
            *) printf '%s\n' "${line//@VERSION@/$version}" ;;
        esac
    done <"$template"
}

# Markdown to plain text, line by line; no blank line twice in a row.
plain_text() {
    awk '
        function blank() { if (!lastBlank) print ""; lastBlank = 1 }
        function put(text) { print text; lastBlank = (text == "") }
        function rule(text, mark) { gsub(/./, mark, text); return text }
        # Drops inline Markdown: `code` and **bold** keep their text, a link
        # [text](address) its text.
        function inline(text,   out) {
            out = ""
            while (match(text, /\[[^]]*\]\([^)]*\)/)) {
                link = substr(text, RSTART, RLENGTH)
                sub(/\]\(.*$/, "", link)
                out = out substr(text, 1, RSTART - 1) substr(link, 2)
                text = substr(text, RSTART + RLENGTH)
            }
            text = out text
            gsub(/`/, "", text)
            gsub(/\*\*/, "", text)
            return text
        }
        BEGIN { lastBlank = 1 }
        /^```/ { code = !code; next }
        code { put($0 == "" ? "" : "    " $0); next }
        /^!\[.*\]\(.*\)$/ { next }
        /^# / { put(inline(substr($0, 3))); put(rule(sprintf("%80s", ""), "=")); next }
        /^## / { blank(); put(""); title = inline(substr($0, 4)); put(title); put(rule(title, "-")); next }
        /^### / { blank(); title = inline(substr($0, 5)); put(title); put(rule(title, "~")); next }
        /^$/ { blank(); next }
        { put(inline($0)) }
    '
}

out=$(mktemp "$output.XXXXXX")
trap 'rm -f "$out"' EXIT
if [ "$format" = markdown ]; then
    expanded >"$out"
else
    expanded | plain_text >"$out"
fi
chmod 644 "$out"
mv "$out" "$output"
trap - EXIT
