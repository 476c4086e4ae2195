#!/usr/bin/env bash
# The four programs' command lines: help and version, "--", the files each reads (missing, a
# directory, unreadable), a pattern from a file, standard input, and tvregex batch's word on an
# unreadable line.
#   command-lines.sh TVREGEX TVFIND TVDLHOST TVTERM LIBTVFIND
set -uo pipefail
tvregex=$1 tvfind=$2 tvdlhost=$3 tvterm=$4 plugin=$5
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"; rm -rf "$check_dir"' EXIT
chmod 755 "$dir"  # the unprivileged user below must reach the unreadable file
printf 'alpha beta\r\ngamma -x beta\r\n' >"$dir/doc"
printf 'show\ntype beta\nclick bFind\n' >"$dir/script"
printf 'b(e)ta\n' >"$dir/pattern"
printf '(?x) a\r\n  b # a comment runs to the line break\r\n' >"$dir/extended"
printf 'beta' >"$dir/-doc"
printf '%0100d' 0 >"$dir/notes"
mkdir "$dir/folder"
printf 'secret' >"$dir/unreadable"
chmod 000 "$dir/unreadable"

# --- Help on standard output with exit 0, wherever it stands before "--"; the version ---------
check_help() {
  local name=$1
  shift
  local out status=0
  out=$("$@" 2>"$dir/help-err") || status=$?
  if [ "$status" != 0 ] || [ -s "$dir/help-err" ] || [[ $out != "usage: $name "* ]] ||
    [[ $out != *"exit status: 0 "* ]]; then
    echo "FAIL: $* gave status $status, standard error \"$(cat "$dir/help-err")\", output:"
    printf '%s\n' "$out" | sed 's/^/    | /'
    failures=$((failures + 1))
  fi
}
for flag in -h --help; do
  check_help tvregex "$tvregex" "$flag"
  check_help tvregex "$tvregex" match "$flag" a
  check_help tvfind "$tvfind" "$flag"
  check_help tvfind "$tvfind" --phrase a "$flag"
  check_help tvdlhost "$tvdlhost" "$flag"  # answered without loading "--help" as a library
  check_help tvterm "$tvterm" "$flag"
done
for tool in tvregex tvfind tvdlhost tvterm; do
  check 0 "$tool 1.0.0" "" "${!tool}" --version
done

# --- Usage errors: exit 2, the reason, then the usage ------------------------------------------
check 2 "" $'tvregex: no command\nusage: tvregex match \n...' "$tvregex"
check 2 "" $'tvregex: unknown option -q\n...' "$tvregex" match -q a "$dir/doc"
check 2 "" $'tvregex: -f needs a PATTERN_FILE\n...' "$tvregex" match -f
check 2 "" $'tvregex: standard input cannot hold both the pattern and the subject\n...' \
  "$tvregex" match -f -
check 2 "" $'tvfind: no FILE\n...' "$tvfind" --phrase a
check 2 "" $'tvfind: unknown option -x\n...' "$tvfind" --phrase a -x "$dir/doc"
check 2 "" $'tvdlhost: no LIBRARY\n...' "$tvdlhost"
check 2 "" $'tvdlhost: too many arguments\n...' "$tvdlhost" "$plugin" "$dir/script" extra
check 2 "" $'tvterm: unknown option --bogus\n...' "$tvterm" --bogus
check 2 "" $'tvterm: --plugin needs a LIBRARY\n...' "$tvterm" --plugin

# --- "--" ends the options: a pattern, a file and a library that begin with "-" ------------------
check 0 "match 19 2" "" "$tvregex" match -- -x "$dir/doc"
check 0 "select 0 4" "" sh -c 'cd "$1" && "$2" --phrase beta -- -doc' _ "$dir" "$tvfind"
check 2 "" "tvdlhost: ./-lib: cannot open shared object file: No such file or directory" \
  "$tvdlhost" -- -lib
check 2 "" "tvterm: cannot read -doc: No such file or directory" \
  sh -c 'cd / && "$1" -- -doc' _ "$tvterm"

# --- Files that cannot be read: one line naming the file, exit 2, nothing on standard output ----
# Run as root, the unreadable file is tried by an unprivileged user; /proc/self/mem opens but
# fails to read (its first page is not mapped), an input error as a failing disk gives.
as_user() {
  if [ "$(id -u)" = 0 ]; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    "$@"
  fi
}
missing=$dir/missing folder=$dir/folder unreadable=$dir/unreadable
nofile="No such file or directory" isdir="Is a directory" denied="Permission denied"
eio="Input/output error"
for kind in missing folder unreadable /proc/self/mem; do
  case $kind in
    missing) f=$missing why=$nofile run= ;;
    folder) f=$folder why=$isdir run= ;;
    unreadable) f=$unreadable why=$denied run=as_user ;;
    *) f=$kind why=$eio run= ;;
  esac
  check 2 "" "tvregex: cannot read $f: $why" $run "$tvregex" match a "$f"
  check 2 "" "tvregex: cannot read $f: $why" $run "$tvregex" count -f "$f" "$dir/doc"
  check 2 "" "tvfind: cannot read $f: $why" $run "$tvfind" --phrase a "$f"
  check 2 "" "tvfind: cannot read $f: $why" $run "$tvfind" --phrase-file "$f" "$dir/doc"
  check 2 "" "tvdlhost: cannot read $f: $why" $run "$tvdlhost" "$plugin" "$f"
  check 2 "" "tvterm: cannot read $f: $why" $run "$tvterm" "$f"
done
# The editor's text named by a script line; the library itself.
printf 'text-file %s\n' "$folder" >"$dir/reads-folder"
check 2 "" "tvdlhost: line 1: cannot read $folder: $isdir" "$tvdlhost" "$plugin" "$dir/reads-folder"
check 2 "" "tvdlhost: $missing: cannot open shared object file: $nofile" "$tvdlhost" "$missing"
check 2 "" "tvdlhost: $folder: cannot read file data: $isdir" "$tvdlhost" "$folder"
# A file named without a slash is the file here, not a name on the library path.
check 2 "" "tvdlhost: ./notes: invalid ELF header" sh -c 'cd "$1" && "$2" notes' _ "$dir" "$tvdlhost"

# --- A pattern from a file: its bytes less the last line break; the inner ones are kept --------
check 0 $'match 7 4\ngroup 1 8 1' "" "$tvregex" match -f "$dir/pattern" "$dir/doc"
check 0 "match 1 2" "" sh -c 'printf "ab" | "$1" match -f "$2"' _ "$tvregex" "$dir/extended"
check 0 "2" "" sh -c 'printf "b(e)ta" | "$1" count -f - "$2"' _ "$tvregex" "$dir/doc"

# --- Standard input: from a pipe, and from a file a reader before has partly consumed -----------
check 0 "match 3 2" "" sh -c 'printf "xxab" | "$1" match ab' _ "$tvregex"
check 0 "match 1 4" "" sh -c '{ dd bs=6 count=1 status=none >/dev/null; "$1" match beta; } <"$2"' \
  _ "$tvregex" "$dir/doc"
check 0 "select 6 10" "" sh -c '"$1" --phrase beta - <"$2"' _ "$tvfind" "$dir/doc"

# --- Several FILEs: every line of an answer led by the file's name; a file that cannot be read
# is said and the others are still searched, and the exit status is the worst one -------------
check 0 "$dir/doc:match 7 4
$dir/doc:group 1 8 1
$dir/notes:no match" "" "$tvregex" match 'b(e)ta' "$dir/doc" "$dir/notes"
check 0 "$dir/doc:2
standard input:0" "" sh -c '"$1" count -i BETA "$2" - <"$3"' _ "$tvregex" "$dir/doc" "$dir/notes"
check 1 "$dir/notes:no match
$dir/notes:no match" "" "$tvregex" match beta "$dir/notes" "$dir/notes"
check 2 "$dir/doc:match 1 5" "tvregex: cannot read $missing: $nofile" \
  "$tvregex" match alpha "$missing" "$dir/doc"
check 2 "" "error 103 2: TRegex(comp): ParseReg Unmatched () (pos 2)" \
  "$tvregex" match '(a' "$dir/doc" "$missing"
check 2 "" $'tvregex: standard input cannot hold both the pattern and the subject\n...' \
  "$tvregex" match -f - "$dir/doc" -

# --- tvregex batch: one answer per line; an unreadable line also says which field is wrong ------
batch_in='6 61 1 -
61 6g 1 -
61 61 ten -
61 61 1 iq
61 61 1
2861297c62 6262 1 -'
batch_err='tvregex: batch line 1: field 1 (PATTERN_HEX): an odd number of hex digits
tvregex: batch line 2: field 2 (SUBJECT_HEX): '"'g'"' is not a hex digit
tvregex: batch line 3: field 3 (OFFSET): not a 32-bit number: ten
tvregex: batch line 4: field 4 (MODS): not modifier letters: iq
tvregex: batch line 5: 3 fields where 4 are wanted: PATTERN_HEX SUBJECT_HEX OFFSET MODS'
check 0 "E -1 0
E -1 0
E -1 0
E -1 0
E -1 0
M 1 1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1" \
  "$batch_err" sh -c 'printf "%s\n" "$2" | "$1" batch' _ "$tvregex" "$batch_in"

check_done
