#!/usr/bin/env bash
# tvfind from the shell: its output lines and exit codes, over a small CR LF text.
# usage: tvfind-test.sh TVFIND
set -uo pipefail
tvfind=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'alpha beta\r\ngamma 12 beta\r\n' > "$dir/doc"
printf 'beta\ngamma\n' > "$dir/two-lines"
printf 'beta\r\ngamma' > "$dir/two-lines-crlf"
: > "$dir/empty"

failures=0
# check EXPECTED_RC EXPECTED_OUTPUT ARGS...
check() {
  local rc=$1 want=$2
  shift 2
  local got status
  got=$("$tvfind" "$@" 2>/dev/null)
  status=$?
  if [ "$status" != "$rc" ] || [ "$got" != "$want" ]; then
    echo "FAIL: tvfind $*"
    echo "  expected (exit $rc): $want"
    echo "  got      (exit $status): $got"
    failures=$((failures + 1))
  fi
}

check 0 "select 6 10" --phrase beta "$dir/doc"
check 0 "select 21 25" --sel-end 10 --phrase beta "$dir/doc"
check 0 "select 6 10" --sel-end 25 --phrase beta "$dir/doc"
check 1 $'message: Could not find match\nremove-selection' --no-wrap --sel-end 25 --phrase beta "$dir/doc"
check 1 $'message: Could not find match\nremove-selection' --phrase BETA "$dir/doc"
check 0 "select 18 20" --regex --phrase '\d+' "$dir/doc"
check 0 "select 10 17" --regex --phrase '\ngamma' "$dir/doc"
check 0 "select 27 27" --regex --no-wrap --sel-end 27 --phrase 'x*' "$dir/doc"
check 3 "error: TRegex(comp): ParseReg Unmatched () (pos 2)" --regex --phrase 'a(' "$dir/doc"
check 0 "select 6 17" --phrase-file "$dir/two-lines" "$dir/doc"
check 0 "select 6 17" --phrase-file "$dir/two-lines-crlf" "$dir/doc"
check 1 "message: Enter a search phrase" --phrase '' "$dir/doc"
check 1 "message: No input string available to search" --phrase beta "$dir/empty"
check 0 "select 6 10" --sel-end -3 --phrase beta "$dir/doc"
check 2 "" --phrase beta
check 2 "" --phrase beta --phrase-file "$dir/two-lines" "$dir/doc"
check 2 "" --sel-end ten --phrase beta "$dir/doc"
check 2 "" --sel-end 9999999999 --phrase beta "$dir/doc"
check 2 "" --bogus --phrase beta "$dir/doc"
check 2 "" --phrase beta "$dir/missing"

[ "$failures" = 0 ] && echo "tvfind: all cases pass"
[ "$failures" = 0 ]
