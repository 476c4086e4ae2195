# Sourced by the command-line tests: one table row per call of check, failures counted.
#   check WANT_STATUS WANT_STDOUT WANT_STDERR COMMAND [ARG...]
# runs COMMAND with standard input from /dev/null and compares its status and both outputs
# exactly (trailing line breaks aside, as $(...) drops them). A WANT_STDERR whose last line is
# "..." asks only for the lines before it, at the start: the usage text after an error. A
# WANT_STDOUT of "*" leaves standard output unchecked.
failures=0
check_dir=$(mktemp -d)
check() {
  local want_status=$1 want_out=$2 want_err=$3
  shift 3
  local got_out got_err status=0
  got_out=$("$@" </dev/null 2>"$check_dir/stderr") || status=$?
  got_err=$(cat "$check_dir/stderr")
  local err_ok=0
  if [[ $want_err == *$'\n...' ]]; then
    local head=${want_err%$'\n...'}
    [ "${got_err:0:${#head}}" = "$head" ] && err_ok=1
  elif [ "$got_err" = "$want_err" ]; then
    err_ok=1
  fi
  local out_ok=0
  [ "$want_out" = "*" ] || [ "$got_out" = "$want_out" ] && out_ok=1
  if [ "$status" != "$want_status" ] || [ "$out_ok" = 0 ] || [ "$err_ok" = 0 ]; then
    echo "FAIL: $*"
    echo "  expected status $want_status, standard output:"
    printf '%s\n' "$want_out" | sed 's/^/    | /'
    echo "  and standard error:"
    printf '%s\n' "$want_err" | sed 's/^/    | /'
    echo "  got status $status, standard output:"
    printf '%s\n' "$got_out" | sed 's/^/    | /'
    echo "  and standard error:"
    printf '%s\n' "$got_err" | sed 's/^/    | /'
    failures=$((failures + 1))
  fi
}
# Prints the verdict and ends the script with it.
check_done() {
  rm -rf "$check_dir"
  if [ "$failures" = 0 ]; then
    echo "PASS"
    exit 0
  fi
  echo "$failures failed"
  exit 1
}
