// tvregex dump, run as a program: the node listing, the hex form and a compile error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Runs the tvregex program through a shell and checks what it prints and how it exits. Tests pass
// a quoted argument string to Tvregex, which hands back the joined output and the exit status in a
// ToolRun. Some tests compare the whole output, one compares the tail from "plan: " on, and one
// looks only for fragments, so a change of wording or spacing in the dump shows up first in the
// exact comparisons. The tests share no state, and each call starts a new process.
struct ToolRun {
  std::string out;
  // Stays -1 unless the tool exits normally, so a failed popen or a tool ended by a signal cannot
  // pass for an expected 0 or 2.
  int status = -1;
};

// Runs tvregex with `args` (already quoted for the shell); stderr joins stdout.
ToolRun Tvregex(const std::string& args) {
  ToolRun r;
  // The quotes protect blanks in the path only; args goes to the shell as it is, so patterns need
  // their own single quotes to keep $, | and backslashes from being interpreted.
  const std::string command = std::string("'") + TVREGEX_PATH + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  // Called after the read loop has reached end of file, so the tool is not cut off while still
  // writing. The result is a wait status, not an exit code, hence the two macros.
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TvregexDump, ListsNodesThenStartAnalysis) {
  const ToolRun r = Tvregex("dump 'ab*c'");
  EXPECT_EQ(r.status, 0);
  // The numbers are byte offsets. A one-letter literal takes 5 + 1 + 1 = 7 bytes, so the one at 6
  // ends at 13. opStar links past its operand at 18 to the next node at 25, and the operand itself
  // has no link.
  EXPECT_EQ(r.out,
            "   0  magic 216\n"
            "   1  opBranch           -> 32\n"
            "   6  opLiteral          -> 13    \"a\"\n"
            "  13  opStar             -> 25\n"
            "  18  opLiteral          -> -     \"b\"\n"
            "  25  opLiteral          -> 32    \"c\"\n"
            "  32  opEnd              -> -\n"
            "firstChar: \"a\"\n"
            "anchoredStart: no\n"
            "mustLiteral: none\n"
            "firstCharSet: [a] (1)\n"
            "plan: backtrack, handing over to a linear executor at its bounds\n"
            "nfa: 5 states, 2 slots\n");
}

// The last lines of a dump: which executor a search starts on, and the NFA or why it has none.
TEST(TvregexDump, NamesThePlanAndTheNfa) {
  struct Case {
    const char* args;
    const char* lines;
  };
  // In these cases slots is 2 without a group and 4 with one. The "at" of a literal is its program
  // offset: for \w+= it is 6 + 5 + 37 = 48, after the repeat's header and its set node.
  const Case cases[] = {
      {"'Holmes'",
       "plan: literal (the program is one literal, found by its scan)\nnfa: 7 states, 2 slots\n"},
      {"'(x+x+)+y'",
       "plan: lazy DFA for the match's bounds, then its groups on that start (nested repeats that "
       "can split a run many ways)\nnfa: 11 states, 4 slots\ndfa: 3 byte classes, 2097152 bytes "
       "of cache each way\n"},
      {"'^(\\w+\\s?)*$'",
       "plan: anchored (a match can begin only at the subject's start): one attempt there, on the "
       "lazy DFA or the backtracker; none from a later offset\nnfa: 11 states, 4 slots\ndfa: 3 "
       "byte classes, 2097152 bytes of cache each way\n"},
      {"'\\s\\d+$'",
       "plan: reverse-anchored (a match can end only at the subject's end): the lazy DFA reversed "
       "from there to the match's start, then the groups on it\nnfa: 6 states, 2 slots\ndfa: 3 "
       "byte classes, 2097152 bytes of cache each way\n"},
      {"'\\w+=\\d+'",
       "plan: inner literal \"=\" (at 48; the part before it 4 states, 2 byte classes): found by "
       "its scan, the part before it run backwards to the match's start, then the lazy DFA "
       "forwards from there and the groups on that start\nnfa: 8 states, 2 slots\ndfa: 4 byte "
       "classes, 2097152 bytes of cache each way\n"},
      {"'(?m-s)^.*error'",
       "plan: reverse-suffix literal \"error\" (at 41; the part before it 4 states, 3 byte "
       "classes, and it may hold the literal): found by its scan, the part before it run "
       "backwards to the leftmost start that can read up to it and to a match's start, then the "
       "lazy DFA forwards from there (from the first, where they differ) and the groups on that "
       "start\nnfa: 9 states, 2 slots\ndfa: 6 byte classes, 2097152 bytes of cache each way\n"},
      {"'(?m-s)^.*e'",
       "plan: lazy DFA for the match's bounds, then its groups on that start (a line start leads "
       "the search)\nnfa: 5 states, 2 slots\ndfa: 4 byte classes, 2097152 bytes of cache each "
       "way\ninner literal: none (the part before the literal can take its first character, and "
       "it is too short)\n"},
      {"'ERROR.*timeout'",
       "plan: backtrack, handing over to a linear executor at its bounds\nnfa: 15 states, 2 "
       "slots\n"},
      {"'(a)\\1'",
       "plan: backtrack alone, its bounds ending a search in 1016 or 1017\nnfa: none "
       "(back-references)\n"},
      {"'a{20001}'",
       "plan: backtrack alone, its bounds ending a search in 1016 or 1017\nnfa: none (over the "
       "state budget)\n"},
  };
  for (const Case& c : cases) {
    const ToolRun r = Tvregex("dump " + std::string(c.args));
    EXPECT_EQ(r.status, 0) << c.args;
    const std::size_t plan = r.out.find("plan: ");
    // Has to be fatal: substr with npos would throw. It also ends the test, so later cases do not
    // run.
    ASSERT_NE(plan, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(plan), c.lines) << c.args;
  }
}

TEST(TvregexDump, OperandsOfLoopsAndSets) {
  const ToolRun r = Tvregex("dump -m i '(a[xy]){2,3}\\d+'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("opLoopEntry"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opOpen1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opLiteralCI        -> "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opAnyOfSet         -> "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[XYxy] (4)"), std::string::npos) << r.out;
  // The body is printed as an address: the loop entry at 6 takes 5 bytes, so the body begins at
  // 11.
  EXPECT_NE(r.out.find("{2,3} body 11"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("firstCharSet: [Aa] (2)"), std::string::npos) << r.out;
}

TEST(TvregexDump, HexIsTheProgramOnOneLine) {
  const ToolRun r = Tvregex("dump --hex 'a{2,3}'");
  EXPECT_EQ(r.status, 0);
  // The sizes add up to 1 + 5 + 13 + 7 + 5 = 31 bytes: magic, branch, braces, literal and end.
  EXPECT_EQ(r.out,
            "D8 06 19 00 00 00 12 14 00 00 00 02 00 00 00 03 00 00 00 08 00 00 00 00 61 00 "
            "00 00 00 00 00\n");
}

TEST(TvregexDump, ErrorsAndUsage) {
  const ToolRun bad = Tvregex("dump '(a'");
  EXPECT_EQ(bad.status, 2);
  // The line gives code, position and message. Usage errors exit with 2 as well, so the status
  // alone does not tell the two kinds apart.
  EXPECT_EQ(bad.out, "error 103 2: TRegex(comp): ParseReg Unmatched () (pos 2)\n");
  EXPECT_EQ(Tvregex("dump").status, 2);
  EXPECT_EQ(Tvregex("dump -m q a").status, 2);
  EXPECT_EQ(Tvregex("frobnicate").status, 2);
}

}  // namespace
