#!/usr/bin/env bash
# Running out of memory is said as such (exit 2), never an abort or an error box's text: under
# ulimit -v, an input larger than the memory left, a 64 MiB text that is mapped but whose
# copies for the Find command do not fit (tvregex searches the mapped text in place, so there
# the same text fits), and a pattern whose program does not fit, which is named as the cause.
#   out-of-memory.sh TVREGEX TVFIND SANITIZED
set -uo pipefail
tvregex=$1 tvfind=$2 sanitized=$3
if [ "$sanitized" = ON ]; then
  # The sanitizers reserve terabytes of address space for their shadow memory at start-up.
  echo "skipped: a sanitizer build cannot start under ulimit -v"
  exit 77
fi
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"; rm -rf "$check_dir"' EXIT
head -c $((64 << 20)) /dev/zero | tr '\0' a >"$dir/text"
truncate -s 300M "$dir/large"
# 8 MiB of "\w": each compiles to a class of 32 bytes and more, a program of over 128 MiB.
head -c $((4 << 20)) /dev/zero | tr '\0' w | sed 's/w/\\w/g' >"$dir/classes"
printf 'one small line\n' >"$dir/small"

# limited KB COMMAND...: COMMAND with its address space limited to KB kilobytes.
limited() {
  local kb=$1
  shift
  (ulimit -v "$kb" && exec "$@")
}
# 100 MB: room for the program and one copy of the 64 MiB text, not for a second one.
check 2 "" "tvregex: out of memory reading $dir/large (314572800 bytes)" \
  limited 100000 "$tvregex" count b "$dir/large"
check 0 "0" "" limited 100000 "$tvregex" count b "$dir/text"
check 0 "match 67108864 1" "" limited 100000 "$tvregex" match 'a$' "$dir/text"
# Through a pipe the text is read into memory of tvregex's own, in a buffer that grows.
check 2 "" "tvregex: out of memory reading standard input" \
  limited 100000 sh -c 'cat "$1" | "$2" count b' _ "$dir/text" "$tvregex"
check 2 "" "tvfind: out of memory reading $dir/large (314572800 bytes)" \
  limited 100000 "$tvfind" --regex --phrase b "$dir/large"
check 2 "" "tvfind: out of memory reading standard input" \
  limited 100000 sh -c 'tr "\\0" a </dev/zero | "$1" --phrase x -' _ "$tvfind"
# Past its first NUL, where the text ends, a stream is only counted: /dev/zero is refused as too
# long once it passes the bound, with no memory spent on it.
too_long="is too large: over 2147483646 bytes, more than the 2147483646 that 32-bit positions can address"
check 2 "" "tvfind: /dev/zero $too_long" limited 100000 "$tvfind" --phrase x /dev/zero
check 2 "" "tvregex: standard input $too_long" \
  limited 100000 sh -c '"$1" count x </dev/zero' _ "$tvregex"
# A pattern that exhausts memory as it compiles is named, not the text it was to search.
check 2 "" "tvregex: out of memory compiling the pattern (8388608 bytes)" \
  limited 100000 "$tvregex" count -f "$dir/classes" "$dir/small"
check 2 "" "tvregex: out of memory compiling the pattern (8388608 bytes)" \
  limited 100000 "$tvregex" dump -f "$dir/classes"
check 2 "error: Not enough memory to compile this regular expression." \
  "tvfind: out of memory compiling the phrase (8388608 bytes)" \
  limited 100000 "$tvfind" --regex --phrase-file "$dir/classes" "$dir/small"
# Inside the Find command the plug-in may word the failure in its error box, which tvfind then
# prints as it prints any box: standard output is left open, the verdict is the status.
for mode in --regex ""; do
  check 2 "*" "tvfind: out of memory running the Find command over $dir/text (67108864 bytes)" \
    limited 100000 "$tvfind" $mode --phrase b "$dir/text"
done

# A list of 500,000 words (3.9 MB) against a line of text: whatever the limit, memory that runs
# out there is the pattern's, and is said to be, never the text's. Each tool answers as it does
# with room, or exits 2 naming the pattern (or its file); a batch answers every line it could
# read, the next line too, or names the line it could not read.
seq 1 500000 | sed 's/^/w/' | paste -sd'|' >"$dir/words"
printf 'a w7 line\n' >"$dir/line"
{
  printf '%s %s 1 -\n' "$(od -An -v -tx1 "$dir/words" | tr -d ' \n')" \
    "$(printf 'a w7 line' | od -An -v -tx1 | tr -d ' \n')"
  echo "61 61 1 -"
} >"$dir/batch"
words_bytes=$(($(wc -c <"$dir/words") - 1))
too_big="error 101 0: TRegex\(comp\): Regexp Too Big \(pos 0\)"
pattern_memory="tvregex: out of memory (reading $dir/words .*|compiling the pattern \($words_bytes bytes\))"
# run_as OUT ERR STATUS COMMAND...: COMMAND's outputs and status in the named variables.
run_as() {
  local -n o=$1 e=$2 st=$3
  shift 3
  st=0
  o=$("$@" 2>"$check_dir/stderr" <"$dir/batch") || st=$?
  e=$(cat "$check_dir/stderr")
}
# answer STATUS OUT ERR: regular expressions for the status and the standard output and error
# of a command, whole, as one that names_pattern takes.
answer() { printf '(%s)\t(%s)\t(%s)' "$1" "$2" "$3"; }
# names_pattern ANSWER... -- COMMAND...: under each limit, COMMAND gives the answer it gives with
# room, or one of the ANSWERs.
names_pattern() {
  local wants=() room out err status kb ok
  while [ "$1" != -- ]; do
    wants+=("$1")
    shift
  done
  shift
  run_as out err status "$@"
  room="$status"$'\t'"$out"$'\t'"$err"
  for kb in ${limits:-20000 30000 45000 80000}; do
    run_as out err status limited $kb "$@"
    local got="$status"$'\t'"$out"$'\t'"$err"
    ok=0
    [ "$got" = "$room" ] && ok=1
    for want in "${wants[@]}"; do [[ $got =~ ^$want$ ]] && ok=1; done
    if [ $ok = 0 ]; then
      echo "FAIL: under ulimit -v $kb: $*"
      echo "  got status $status, standard output: ${out:0:200}"
      echo "  and standard error: ${err:0:300}"
      failures=$((failures + 1))
    fi
  done
}
names_pattern "$(answer 2 "" "$pattern_memory|$too_big")" -- \
  "$tvregex" count -f "$dir/words" "$dir/line"
names_pattern "$(answer 2 ".*" "$pattern_memory|$too_big|tvregex: out of memory dumping the program of the pattern \($words_bytes bytes\)")" -- \
  "$tvregex" dump -f "$dir/words"
names_pattern "$(answer 2 "(error: Not enough memory to compile this regular expression\.)?" \
  "tvfind: out of memory (reading $dir/words .*|reading the phrase \($words_bytes bytes\)|compiling the phrase \($words_bytes bytes\))")" -- \
  "$tvfind" --regex --phrase-file "$dir/words" "$dir/line"
# A batch line whose plan finds no memory gets the engine's answer, 101, as its own.
second_line="M 1 1( -1)+"
names_pattern "$(answer 0 "E 101 0"$'\n'"$second_line" "")" \
  "$(answer 2 "(E -1 0"$'\n'"$second_line)?" \
    "tvregex: batch line 1: out of memory (reading the line.*|compiling the pattern \($((words_bytes + 1)) bytes\))")" -- \
  "$tvregex" batch
# Where the DFA's cache cannot grow the search goes on without it: the answer it then gives, here
# the bound of the automata's work in its box (the backtracker cannot take `([ab]|a)*` either),
# is the answer, not memory's. 100 KB of "a" and "b" from a fixed sequence, on which the
# automaton makes a state at nearly every byte.
seq 100000 | awk '{ x = (x * 69069 + 1) % 4294967296; printf "%s", int(x / 65536) % 2 ? "a" : "b" }' \
  >"$dir/ab"
limits="20000 30000" names_pattern -- "$tvfind" --regex --phrase '([ab]|a)*a[ab]{15000}b' "$dir/ab"

check_done
