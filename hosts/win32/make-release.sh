#!/usr/bin/env bash
# Makes the Windows release: OUT_DIR/tvfind-VERSION-win32.zip with the stripped DLL, the install
# text and the licence (both with CR LF line ends). VERSION is the top CMakeLists.txt's project
# version.
#
#   make-release.sh TOP BIN_DIR OUT_DIR [LICENSE]     (LICENSE defaults to TOP/LICENSE)
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 TOP BIN_DIR OUT_DIR [LICENSE]" >&2; exit 2; }
top=$1 bin=$2 out=$3 licence=${4:-$1/LICENSE}

if [ ! -f "$licence" ]; then
  echo "make-release: no licence file at $licence: the release must carry one; add LICENSE to the tree's top" >&2
  exit 1
fi
version=$(sed -n 's/^project([^)]*VERSION \([0-9][0-9.]*\).*/\1/p' "$top/CMakeLists.txt" | head -1)
if [ -z "$version" ]; then
  echo "make-release: $top/CMakeLists.txt gives project() no VERSION" >&2
  exit 1
fi
[ -f "$bin/tvfind.dll" ] || { echo "make-release: $bin/tvfind.dll is absent" >&2; exit 1; }
strip=$(command -v i686-w64-mingw32-strip) || { echo "make-release: i686-w64-mingw32-strip is not installed" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=tvfind-$version-win32
mkdir -p "$stage/$name"
# The debug sections are most of the 5 MB; the exports live in the export table, not among the
# symbols, so stripping everything keeps them.
"$strip" --strip-all -o "$stage/$name/tvfind.dll" "$bin/tvfind.dll"
# The text files with CR LF line ends, as Notepad before Windows 10 needs them; a line that
# already ends in CR keeps one.
sed 's/\r$//; s/$/\r/' "$licence" >"$stage/$name/LICENSE"
sed "s/@VERSION@/$version/; s/\r$//; s/$/\r/" "$top/hosts/win32/INSTALL.txt" >"$stage/$name/INSTALL.txt"
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
echo "$out/$name.zip"
