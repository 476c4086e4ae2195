#!/usr/bin/env bash
# Inputs longer than 32-bit positions can address are refused, by their size and before any of
# them is read, with the limit named: sparse files of 2^31 + 100 bytes and of one byte past the
# limit (2,147,483,647 bytes), removed afterwards.
#   large-subject.sh TVREGEX TVFIND TVDLHOST TVTERM LIBTVFIND
set -uo pipefail
tvregex=$1 tvfind=$2 tvdlhost=$3 tvterm=$4 plugin=$5
. "$(dirname "${BASH_SOURCE[0]}")/check.sh"

dir=$(mktemp -d)
trap 'rm -rf "$dir"; rm -rf "$check_dir"' EXIT
big=$dir/big over=$dir/over
truncate -s $((2 ** 31 + 100)) "$big"
truncate -s 2147483647 "$over"
# The files hold no blocks: reading them would show as time, refusing them costs none.
[ "$(du -k "$big" | cut -f1)" -lt 1024 ] || echo "note: $big is not sparse here"
printf 'text-file %s\n' "$big" >"$dir/script"

limit="more than the 2147483646 that 32-bit positions can address"
for f in big over; do
  path=${!f}
  size=$(stat -c %s "$path")
  why="$path is too large: $size bytes, $limit"
  check 2 "" "tvregex: $why" "$tvregex" match b "$path"
  check 2 "" "tvregex: $why" "$tvregex" count -f "$path" "$dir/script"
  check 2 "" "tvfind: $why" "$tvfind" --regex --phrase b "$path"
  check 2 "" "tvterm: $why" "$tvterm" "$path"
done
# From standard input redirected from the file, where the size is known as well.
check 2 "" "tvregex: standard input is too large: $((2 ** 31 + 100)) bytes, $limit" \
  sh -c '"$1" match b <"$2"' _ "$tvregex" "$big"
check 2 "" "tvdlhost: line 1: $big is too large: $((2 ** 31 + 100)) bytes, $limit" \
  "$tvdlhost" "$plugin" "$dir/script"

check_done
