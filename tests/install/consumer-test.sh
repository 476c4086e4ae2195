#!/usr/bin/env bash
# cmake --install into a temporary prefix, the prefix moved elsewhere (both the CMake package
# and the .pc file must find their files from where they are), then examples/consumer built
# against it with find_package (shared and static) and with pkg-config, and run.
#   consumer-test.sh BUILD_DIR CONSUMER_SOURCE GENERATOR CXX BUILD_TYPE EXTRA_FLAGS
set -euo pipefail
build=$1 source=$2 generator=$3 cxx=$4 build_type=$5 flags=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/first" >"$work/install.log" ||
  fail "cmake --install: $(cat "$work/install.log")"
mv "$work/first" "$work/prefix"
prefix=$work/prefix

# Exactly the public headers, the version header, both libraries and the two package
# descriptions: nothing of the engine's inside.
config=$(tr '[:upper:]' '[:lower:]' <<<"${build_type:-noconfig}")
expected="include/tregex/Regex.h
include/tregex/RegexBase.h
include/tregex/TRegexVersion.h
lib/cmake/TRegex/TRegexConfig.cmake
lib/cmake/TRegex/TRegexConfigVersion.cmake
lib/cmake/TRegex/TRegexTargets-$config.cmake
lib/cmake/TRegex/TRegexTargets.cmake
lib/libtregex.a
lib/libtregex.so
lib/libtregex.so.1
lib/libtregex.so.1.0.0
lib/pkgconfig/tregex.pc"
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files:
$installed
expected:
$expected"
grep -qx '#define TREGEX_VERSION_STRING "1.0.0"' "$prefix/include/tregex/TRegexVersion.h" ||
  fail "TRegexVersion.h does not say 1.0.0"

# The shared library exports the public API and nothing else: every symbol it defines is the
# engine's own (TRegex, ERegex, ERegexInternal, SwapCaseAnsi, FindLiteralText, with their vtables
# and type information), none of its inside and none of the standard library's template code.
exported=$(nm -D --defined-only -C "$prefix/lib/libtregex.so" | cut -d' ' -f3-)
public='^((typeinfo|typeinfo name|vtable) for )?tregex::(TRegex|ERegex|ERegexInternal|SwapCaseAnsi|FindLiteralText)\b'
others=$(grep -Ev "$public" <<<"$exported" || true)
[ -z "$others" ] || fail "libtregex.so exports more than the public API:
$others"
grep -q '^tregex::TRegex::ExecPos(int)$' <<<"$exported" || fail "libtregex.so does not export TRegex::ExecPos:
$exported"
for internal in TRegex::SearchStart TRegex::Searcher TRegex::DiscardProgram; do
  if grep -q "$internal" <<<"$exported"; then fail "libtregex.so exports $internal"; fi
done

# The installed headers are clean under the warnings a careful consumer builds with.
warnings="-Wall -Wextra -Wpedantic -Werror"

# What each build of the consumer must print: every match of an address, with its groups.
pattern='(\w+)@(\w+)'
text='mail ann@home, bob@work'
want='TRegex 1.0.0
match 6 8, group 1 6 3, group 2 10 4
match 16 8, group 1 16 3, group 2 20 4'
run_consumer() {
  local what=$1 got
  shift
  got=$("$@" "$pattern" "$text") || fail "$what exited with $?"
  [ "$got" = "$want" ] || fail "$what printed:
$got
expected:
$want"
}

cmake -S "$source" -B "$work/cmake-build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="$flags $warnings" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  >"$work/configure.log" 2>&1 || fail "configuring the consumer: $(cat "$work/configure.log")"
cmake --build "$work/cmake-build" -j 2 >"$work/build.log" 2>&1 ||
  fail "building the consumer: $(cat "$work/build.log")"
run_consumer "consumer (TRegex::tregex)" "$work/cmake-build/consumer"
run_consumer "consumer_static (TRegex::tregex_static)" "$work/cmake-build/consumer_static"
readelf -d "$work/cmake-build/consumer" | grep -qF '[libtregex.so.1]' ||
  fail "consumer does not load libtregex.so.1"
if readelf -d "$work/cmake-build/consumer_static" | grep -qF libtregex; then
  fail "consumer_static loads libtregex"
fi

# The same source through pkg-config alone.
command -v pkg-config >/dev/null || fail "pkg-config is not installed (./run test installs it)"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --modversion tregex)" = 1.0.0 ] || fail "pkg-config --modversion tregex"
# shellcheck disable=SC2046,SC2086
"$cxx" -std=c++17 $flags $warnings "$source/main.cpp" -o "$work/pc-consumer" \
  $(pkg-config --cflags --libs tregex) -Wl,-rpath,"$prefix/lib" 2>"$work/pc.log" ||
  fail "compiling against tregex.pc: $(cat "$work/pc.log")"
run_consumer "the consumer built through pkg-config" "$work/pc-consumer"

# The README's first program, built and run by the README's pkg-config commands as they are
# written there, P being the prefix: each "COMMAND   # OUTPUT" line must print OUTPUT. The
# compiler is the build's, with its sanitizer flags, standing in for c++.
readme=$source/../../README.md
mkdir "$work/readme"
awk '/^```cpp$/ { inside = 1; next } inside && /^```$/ { exit } inside' "$readme" \
  >"$work/readme/main.cpp"
grep -q 'int main' "$work/readme/main.cpp" || fail "no C++ program in the README"
awk '/^```$/ { if (inside && found) exit; inside = !inside; block = ""; next }
     inside { block = block $0 "\n"; if ($0 ~ /pkg-config --cflags/) found = 1 }
     END { printf "%s", block }' "$readme" >"$work/readme/commands"
grep -q 'pkg-config --cflags' "$work/readme/commands" || fail "no pkg-config commands in the README"
# One shell runs them all, in order, as a user would type them: the export reaches what follows.
# Each step's output is marked, to be compared with the comment of its line.
script=$work/readme/steps.sh
{
  echo 'set -e'
  echo 'c++() { "$TVF_CXX" $TVF_CXX_FLAGS "$@"; }'
  n=0
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    command=${line%%#*}
    echo "echo '### $n'"
    echo "${command//P\//$prefix\/}"
    n=$((n + 1))
  done <"$work/readme/commands"
  echo "echo '### end'"
} >"$script"
got=$(cd "$work/readme" && env -u PKG_CONFIG_PATH TVF_CXX="$cxx" TVF_CXX_FLAGS="$flags" \
  bash "$script" 2>&1) || fail "the README's pkg-config commands failed:
$got"
n=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  if [[ $line == *"#"* ]]; then
    want=$(sed 's/^ *//' <<<"${line#*#}")
    step=$(awk -v from="### $n" -v to="### $((n + 1))" '$0 == from { on = 1; next }
      on && ($0 == to || $0 == "### end") { exit } on' <<<"$got")
    [ "$step" = "$want" ] || fail "the README's \"$line\" printed \"$step\", not \"$want\""
  fi
  n=$((n + 1))
done <"$work/readme/commands"
echo "the README's $n pkg-config commands ran as written"
echo "PASS"
