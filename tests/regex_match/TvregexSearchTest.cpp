// tvregex match, count and batch, run as a program on small inputs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Result {
  int exitCode = -1;
  std::string out;
};

// Runs tvregex with `arguments` (already quoted for the shell) and `input` on its standard
// input; standard error is left out of `out`.
Result RunTool(const std::string& arguments, const std::string& input) {
  // CTest runs the cases as separate processes side by side: one input file per process.
  const std::string inputFile =
      ::testing::TempDir() + "tvregex_input_" + std::to_string(getpid()) + ".bin";
  std::ofstream(inputFile, std::ios::binary) << input;
  const std::string command =
      std::string("'") + TVREGEX_PATH + "' " + arguments + " < '" + inputFile + "' 2>/dev/null";
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int status = pclose(pipe);
  std::remove(inputFile.c_str());
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

struct ToolRow {
  const char* arguments;
  std::string input;
  int exitCode;
  const char* out;
};

std::ostream& operator<<(std::ostream& os, const ToolRow& r) { return os << r.arguments; }

class TvregexSearch : public ::testing::TestWithParam<ToolRow> {};

TEST_P(TvregexSearch, PrintsTheAnswer) {
  const Result r = RunTool(GetParam().arguments, GetParam().input);
  EXPECT_EQ(r.exitCode, GetParam().exitCode);
  EXPECT_EQ(r.out, GetParam().out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Commands, TvregexSearch, ::testing::Values(
    ToolRow{"match '(a)x|(b)(c)'", "zbc", 0, "match 2 2\ngroup 2 2 1\ngroup 3 3 1\n"},
    ToolRow{"match a", "xyz", 1, "no match\n"},
    ToolRow{"match -m i --offset 3 A", "aaxa", 0, "match 4 1\n"},
    ToolRow{"match -m m '$'", "ab\r\ncd", 0, "match 3 0\n"},
    ToolRow{"match 'a**'", "a", 2, ""},
    ToolRow{"match --offset 0 a", "a", 2, ""},
    ToolRow{"match -m q a", "a", 2, ""},
    ToolRow{"count 'a*'", "ab\r\nab", 0, "7\n"},               // empty matches step one on
    ToolRow{"count -m i 'ab'", "abABaB", 0, "3\n"},
    ToolRow{"count z", "abc", 0, "0\n"},
    ToolRow{"match -i BOB", "a Bob", 0, "match 3 3\n"},
    ToolRow{"count -i -m m '^b'", "Bo\nbo", 0, "2\n"},
    ToolRow{"match -i -m -i BOB", "a Bob", 1, "no match\n"},  // -i leads, MODS clear it
    ToolRow{"match --all '(a)|b'", "ab!a", 0,
            "match 1 1\ngroup 1 1 1\nmatch 2 1\nmatch 4 1\ngroup 1 4 1\n"},
    ToolRow{"match --all --offset 3 'x*'", "xxab", 0, "match 3 0\nmatch 4 0\nmatch 5 0\n"},
    ToolRow{"match --all z", "abc", 1, "no match\n"},
    ToolRow{"match --all --explain Holmes", "Holmes, Holmes", 0,
            "match 1 6\nexecutor literal\nmatch 9 6\nexecutor literal\n"},
    ToolRow{"count --all a", "a", 2, ""},
    // The text quoted: escapes for what a terminal would not show, other bytes as they are.
    ToolRow{"match --text '(\"\\w+\")(\\s+)(x)?'", "say \"hi\"\t\r\n!", 0,
            "match 5 7 \"\\\"hi\\\"\\t\\r\\n\"\ngroup 1 5 4 \"\\\"hi\\\"\"\n"
            "group 2 9 3 \"\\t\\r\\n\"\n"},
    ToolRow{"match --all --text '(a*)[^a]'", "\x01" "caf\xE9\\", 0,
            "match 1 1 \"\\x01\"\ngroup 1 1 0 \"\"\nmatch 2 1 \"c\"\ngroup 1 2 0 \"\"\n"
            "match 3 2 \"af\"\ngroup 1 3 1 \"a\"\nmatch 5 1 \"\xE9\"\ngroup 1 5 0 \"\"\n"
            "match 6 1 \"\\\\\"\ngroup 1 6 0 \"\"\n"},
    ToolRow{"batch",
            "2861297c62 6262 1 -\n"      // "(a)|b" on "bb"
            "61 6262 1 -\n"              // "a" on "bb"
            "2a - 1 -\n"                 // "*": a compile error at position 1
            "61 41 1 i\n"                // "a" on "A" under i
            "- 61 1 -\n"                 // no pattern
            "61 61 0 -\n"                // offset 0
            "6 61 1 -\n"                 // half a byte of hex
            "61 61\n",                   // too few fields
            0,
            "M 1 1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "
            "-1 -1\n"
            "N\n"
            "E 115 1\n"
            "M 1 1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 "
            "-1 -1\n"
            "E 1003 0\n"
            "E 1006 0\n"
            "E -1 0\n"
            "E -1 0\n"}));

// Which executor answered, and a search forced onto each.
INSTANTIATE_TEST_SUITE_P(Executors, TvregexSearch, ::testing::Values(
    ToolRow{"match --explain '(a|b)*c'", "xabc", 0, "match 2 3\ngroup 1 3 1\nexecutor inner\n"},
    ToolRow{"match --explain 'xa(a|b)*c'", "xabc", 0, "match 1 4\ngroup 1 3 1\nexecutor backtrack\n"},
    ToolRow{"match --explain '(x+x+)+y'", "xxxxy", 0, "match 1 5\ngroup 1 1 4\nexecutor dfa\n"},
    ToolRow{"match --explain '(x+x+)+y'", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx!y", 1,
            "no match\nexecutor dfa\n"},
    ToolRow{"match --explain Holmes", "Mr Holmes", 0, "match 4 6\nexecutor literal\n"},
    ToolRow{"match --explain 'x*yz'", "xy", 1, "no match\nexecutor none\n"},
    ToolRow{"match --explain --executor pikevm '(a|b)*c'", "xabc", 0,
            "match 2 3\ngroup 1 3 1\nexecutor pikevm\n"},
    ToolRow{"match --explain --executor nfa-backtrack '(a)\\1'", "xaa", 0,
            "match 2 2\ngroup 1 2 1\nexecutor backtrack\n"},
    ToolRow{"count --executor pikevm '(a|b)+'", "ab!ba!a", 0, "3\n"},
    ToolRow{"match --explain --executor dfa 'xa(a|b)*c'", "xabc", 0,
            "match 1 4\ngroup 1 3 1\nexecutor dfa\n"},
    ToolRow{"count --executor dfa '(a|b)+'", "ab!ba!a", 0, "3\n"},
    ToolRow{"match --executor fast a", "a", 2, ""}));
// clang-format on

}  // namespace
