#!/usr/bin/env bash
# The subject as the tools take it: a regular file mapped, of sizes around and on the page size
# (where the zero after the last byte is a page of its own), a NUL inside, an empty file; and the
# same bytes through a pipe, a FIFO and standard input, which the block reader takes. Every way
# in gives the same answers.
#   mapped-input.sh TVREGEX TVFIND
set -uo pipefail
tvregex=$1 tvfind=$2
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"; rm -rf "$check_dir"' EXIT
page=$(getconf PAGESIZE)

# A file of N bytes: N - 2 letters a, then "zq".
make_text() {
  head -c $(($1 - 2)) /dev/zero | tr '\0' a >"$dir/$2"
  printf 'zq' >>"$dir/$2"
}
# Runs COMMAND on FILE taken each way in: named, redirected, piped, and through a FIFO.
#   each_way WANT_STATUS WANT_STDOUT FILE COMMAND [ARG...]
each_way() {
  local status=$1 out=$2 file=$3
  shift 3
  check "$status" "$out" "" "$@" "$file"
  check "$status" "$out" "" sh -c '"$@" - <"$0"' "$file" "$@"
  check "$status" "$out" "" sh -c 'cat "$0" | "$@" -' "$file" "$@"
  rm -f "$dir/fifo"
  mkfifo "$dir/fifo"
  cat "$file" >"$dir/fifo" &
  check "$status" "$out" "" "$@" "$dir/fifo"
  wait
}

for size in $((page - 1)) $page $((page + 1)) $((2 * page)) $((16 * page)); do
  make_text "$size" text
  each_way 0 "$((size - 2))" "$dir/text" "$tvregex" count a
  each_way 0 "match $((size - 1)) 2" "$dir/text" "$tvregex" match 'zq$'
  each_way 0 "match $((size + 1)) 0" "$dir/text" "$tvregex" match '\Z'
  each_way 1 "no match" "$dir/text" "$tvregex" match 'q.'
  each_way 0 "select $((size - 1)) $size" "$dir/text" "$tvfind" --regex --phrase 'q$'
  each_way 0 "select $((size - 2)) $size" "$dir/text" "$tvfind" --phrase zq --sel-end 3
  each_way 0 "select $size $size" "$dir/text" "$tvfind" --regex --no-wrap --sel-end "$size" \
    --phrase 'x*'
done

# A NUL ends the text, for the engine's view and the editor's text alike; here the last byte of
# a whole page.
printf 'abc\0abd' >"$dir/nul"
each_way 0 "1" "$dir/nul" "$tvregex" count a
each_way 0 "match 3 1" "$dir/nul" "$tvregex" match 'c$'
each_way 1 "no match" "$dir/nul" "$tvregex" match d
each_way 0 "select 2 3" "$dir/nul" "$tvfind" --phrase c
each_way 1 $'message: Could not find match\nremove-selection' "$dir/nul" "$tvfind" --regex \
  --phrase d
head -c $((page - 1)) /dev/zero | tr '\0' a >"$dir/nul-last"
printf '\0' >>"$dir/nul-last"
each_way 0 "$((page - 1))" "$dir/nul-last" "$tvregex" count a
each_way 0 "select $((page - 2)) $((page - 1))" "$dir/nul-last" "$tvfind" --regex --phrase 'a$'

# Nothing at all: an empty subject for the engine, no text for the Find command.
: >"$dir/empty"
each_way 0 "0" "$dir/empty" "$tvregex" count a
each_way 0 "match 1 0" "$dir/empty" "$tvregex" match '^$'
each_way 1 "message: No input string available to search" "$dir/empty" "$tvfind" --phrase a

# Standard input mapped from where a reader before left it, and left at its end for the next.
make_text $((page + 10)) text
check 0 $'match 3 2\n0' "" sh -c \
  '{ dd bs="$2" count=1 status=none >/dev/null; "$1" match zq -; "$1" count a -; } <"$3"' \
  _ "$tvregex" $((page + 6)) "$dir/text"

check_done
