#!/usr/bin/env bash
# check-folders.sh SOURCE_DIR: every folder with a CMakeLists.txt is named in its parent's
# CMakeLists.txt (in an add_subdirectory or the top's list of areas). The build lists its
# folders instead of globbing them, so a folder that a merge brings in and nobody lists would
# otherwise be left out of the build without a word. A folder whose parent has no CMakeLists.txt
# is a project of its own (examples/consumer) and is not checked.
set -euo pipefail
top=$1
cd "$top"
missing=0
checked=0
while IFS= read -r list; do
  list=${list#./}
  [ "$list" = CMakeLists.txt ] && continue
  dir=${list%/CMakeLists.txt}
  parent=$(dirname "$dir")
  [ -f "$parent/CMakeLists.txt" ] || continue
  # Named by its path below the top (tests/prefilter in the Windows area list) or by its own name.
  name=$(basename "$dir")
  rel=$dir
  checked=$((checked + 1))
  if ! grep -qE "(^|[[:space:](])(${name}|${rel})([[:space:])]|$)" "$parent/CMakeLists.txt" &&
    ! grep -qE "(^|[[:space:](])(${rel})([[:space:])]|$)" CMakeLists.txt; then
    echo "check-folders: $rel has a CMakeLists.txt but $parent/CMakeLists.txt does not name it" >&2
    missing=1
  fi
done < <(find . -path ./build -prune -o -path ./.git -prune -o -name CMakeLists.txt -print | sort)
[ "$missing" = 0 ] || exit 1
echo "check-folders: all $checked folders with a CMakeLists.txt are named by their parents"
