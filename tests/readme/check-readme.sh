#!/usr/bin/env bash
# The README kept true. Every example shown after "$ " runs as a user runs it, in one shell from
# the project's root, and must print what the README shows under it; every row of the table of
# what you write and what you get, and every example of an error code with its position, runs
# through tvregex and must give what the README says. A row whose claim this script cannot read
# fails, so that the table stays checkable.
#   check-readme.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
readme=$source_dir/README.md
tvregex=$build_dir/bin/tvregex
. "$source_dir/tests/tools/check.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"; rm -rf "$check_dir"' EXIT

# --- The "$ " examples ----------------------------------------------------------------------
# The project's root as the README sees it: the source tree, with this build as build/default
# (a sanitizer build's folder too). What the examples write lands here, not in the tree.
root=$work/root
mkdir -p "$root/build"
for entry in "$source_dir"/*; do
  [ "$(basename "$entry")" = build ] || ln -s "$entry" "$root/$(basename "$entry")"
done
ln -s "$build_dir" "$root/build/default"

# Each example: its command (a line ending in "|" or "\" goes on on the next) and the lines
# under it up to the next "$ " or the end of the block.
commands=() wants=()
in_block=0 pending=0
flush() {
  [ "$pending" = 1 ] && wants+=("$want")
  pending=0
}
while IFS= read -r line; do
  if [[ $line == '```'* ]]; then
    flush
    in_block=$((1 - in_block))
    continue
  fi
  [ "$in_block" = 1 ] || continue
  if [[ $line == '$ '* ]]; then
    flush
    command=${line#'$ '}
    while [[ $command == *'|' || $command == *'\' ]]; do
      IFS= read -r line
      command=${command%'\'}
      command+=" ${line#"${line%%[! ]*}"}"
    done
    commands+=("$command")
    want= pending=1
  elif [ "$pending" = 1 ]; then
    want+=${want:+$'\n'}$line
  fi
done <"$readme"
[ ${#commands[@]} -gt 0 ] || { echo "FAIL: no \$ examples in the README"; exit 1; }

# One shell runs them all, in order, standard error with standard output as a terminal shows
# them; each example's output is marked.
{
  for i in "${!commands[@]}"; do
    echo "echo '### $i'"
    echo "${commands[$i]}"
  done
  echo "echo '### end'"
} >"$work/examples.sh"
(cd "$root" && bash "$work/examples.sh" >"$work/examples.out" 2>&1)
for i in "${!commands[@]}"; do
  got=$(awk -v from="### $i" -v to="### $((i + 1))" '$0 == from { on = 1; next }
    on && ($0 == to || $0 == "### end") { exit } on' "$work/examples.out")
  if [ "$got" != "${wants[$i]}" ]; then
    echo "FAIL: the README's \$ ${commands[$i]}"
    echo "  shows:"
    printf '%s\n' "${wants[$i]}" | sed 's/^/    | /'
    echo "  but printed:"
    printf '%s\n' "$got" | sed 's/^/    | /'
    failures=$((failures + 1))
  fi
done
echo "checked ${#commands[@]} \$ examples"

# --- The table of what you write and what you get ---------------------------------------------
# match_on SUBJECT PATTERN: tvregex match on SUBJECT (the bytes as printf %b makes them).
match_on() { printf '%b' "$1" | "$tvregex" match -- "$2"; }
# check_on STATUS OUT ERR SUBJECT PATTERN
check_on() { check "$1" "$2" "$3" match_on "$4" "$5"; }

# The backticked spans of TEXT, one per line.
spans() { grep -o '`[^`]*`' <<<"$1" | sed 's/^`//; s/`$//'; }
# The double-quoted strings of TEXT, one per line.
quoted() { grep -o '"[^"]*"' <<<"$1" | sed 's/^"//; s/"$//'; }

rows=0
while IFS= read -r row; do
  rows=$((rows + 1))
  # A "\|" in a cell is a "|" of its text, not the edge of the cell.
  row=${row//\\|/$'\x01'}
  IFS='|' read -r _ write get _ <<<"$row"
  write=${write//$'\x01'/|} get=${get//$'\x01'/|}
  mapfile -t patterns < <(spans "$write")
  claims=0
  if [[ $get =~ ^\ *\`(error [^\`]*)\` ]]; then
    for p in "${patterns[@]}"; do check_on 2 "" "${BASH_REMATCH[1]}" "" "$p"; done
    claims=$((claims + 1))
  fi
  if [[ $get =~ the\ text\ (\"[^\"]*\"(,\ \"[^\"]*\")*) ]]; then
    mapfile -t texts < <(quoted "${BASH_REMATCH[1]}")
    if [ ${#texts[@]} != ${#patterns[@]} ]; then
      echo "FAIL: ${#patterns[@]} patterns, ${#texts[@]} texts in the row: $write"
      failures=$((failures + 1))
    fi
    for i in "${!texts[@]}"; do
      check_on 0 "match 1 ${#texts[$i]}" "" "${texts[$i]}" "${patterns[$i]}"
    done
    claims=$((claims + 1))
  fi
  if [[ $get =~ it\ matches\ \"([^\"]*)\" ]]; then
    for p in "${patterns[@]}"; do
      check_on 0 "match 1 ${#BASH_REMATCH[1]}" "" "${BASH_REMATCH[1]}" "$p"
    done
    claims=$((claims + 1))
  fi
  if [[ $get == *"matches empty text"* ]]; then
    for p in "${patterns[@]}"; do check_on 0 "match 1 0" "" "" "$p"; done
    claims=$((claims + 1))
  fi
  if [[ $get == *"matches nothing"* ]]; then
    for p in "${patterns[@]}"; do check_on 1 "no match" "" 'a\0b' "$p"; done
    claims=$((claims + 1))
  fi
  # [`PATTERN` ]on "SUBJECT": `LINE`, `LINE`...: what tvregex match prints; the row's pattern
  # unless another is named.
  rest=$get
  while [[ $rest =~ (\`([^\`]+)\`\ )?on\ \"([^\"]*)\":\ (\`[^\`]*\`(,\ \`[^\`]*\`)*) ]]; do
    pattern=${BASH_REMATCH[2]:-${patterns[0]}} subject=${BASH_REMATCH[3]}
    lines=$(spans "${BASH_REMATCH[4]}")
    status=0
    [ "$lines" = "no match" ] && status=1
    check_on "$status" "$lines" "" "$subject" "$pattern"
    claims=$((claims + 1))
    rest=${rest#*"${BASH_REMATCH[0]}"}
  done
  rest=$get
  while [[ $rest =~ \`([^\`]+)\`\ does\ not\ find\ \"([^\"]*)\" ]]; do
    check_on 1 "no match" "" "${BASH_REMATCH[2]}" "${BASH_REMATCH[1]}"
    claims=$((claims + 1))
    rest=${rest#*"${BASH_REMATCH[0]}"}
  done
  if [ "$claims" = 0 ]; then
    echo "FAIL: no claim this check can read in the row: $write | $get"
    failures=$((failures + 1))
  fi
done < <(awk '/^\| you write \| you get \|$/ { on = 1; getline; next } on && !/^\|/ { exit }
  on' "$readme")
[ "$rows" -gt 0 ] || { echo "FAIL: no table of what you write and what you get"; exit 1; }
echo "checked $rows rows of what you write and what you get"

# --- The error codes' examples: `PATTERN` (pos N) or `PATTERN` gives pos N --------------------
items=0
while IFS= read -r item; do
  [[ $item =~ ^-\ \*\*([0-9]+)\*\*\ \`([^\`]*)\` ]] || continue
  code=${BASH_REMATCH[1]} message=${BASH_REMATCH[2]}
  rest=${item#*"${BASH_REMATCH[0]}"}
  while [[ $rest =~ \`([^\`]+)\`\ (\(pos\ ([0-9]+)\)|gives\ pos\ ([0-9]+)) ]]; do
    pos=${BASH_REMATCH[3]:-${BASH_REMATCH[4]}}
    check_on 2 "" "error $code $pos: $message (pos $pos)" "" "${BASH_REMATCH[1]}"
    items=$((items + 1))
    rest=${rest#*"${BASH_REMATCH[0]}"}
  done
done < <(awk '/^## Error codes/ { on = 1; next } on && /^## / { exit }
  on && /^- \*\*/ { if (item != "") print item; item = $0; next }
  on && /^  / && item != "" { sub(/^ +/, " "); item = item $0; next }
  on { if (item != "") print item; item = "" }
  END { if (item != "") print item }' "$readme")
[ "$items" -gt 0 ] || { echo "FAIL: no error code examples with a position"; exit 1; }
echo "checked $items error code examples"

check_done
