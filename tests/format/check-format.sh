#!/usr/bin/env bash
# check-format.sh CLANG_FORMAT SOURCE_DIR: every C++ file of the tree is formatted as the top
# .clang-format says (tables keep their "// clang-format off"); prints each difference and fails
# when there is one. In a git clone the files are the tracked ones and the new ones not ignored,
# so that build folders and generated sources are never checked.
set -euo pipefail
clang_format=$1
top=$2
cd "$top"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print | sort)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ sources under $top" >&2
  exit 1
fi
"$clang_format" --dry-run --Werror "${files[@]}"
echo "check-format: ${#files[@]} files formatted as .clang-format says"
