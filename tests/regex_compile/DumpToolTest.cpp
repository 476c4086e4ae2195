// tvregex dump, run as a program: the node listing, the hex form and a compile error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct ToolRun {
  std::string out;
  int status = -1;
};

// Runs tvregex with `args` (already quoted for the shell); stderr joins stdout.
ToolRun Tvregex(const std::string& args) {
  ToolRun r;
  const std::string command = std::string("'") + TVREGEX_PATH + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[512];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(TvregexDump, ListsNodesThenStartAnalysis) {
  const ToolRun r = Tvregex("dump 'ab*c'");
  EXPECT_EQ(r.status, 0);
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
            "firstCharSet: [a] (1)\n");
}

TEST(TvregexDump, OperandsOfLoopsAndSets) {
  const ToolRun r = Tvregex("dump -m i '(a[xy]){2,3}\\d+'");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("opLoopEntry"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opOpen1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opLiteralCI        -> "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("opAnyOfSet         -> "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[XYxy] (4)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{2,3} body 11"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("firstCharSet: [Aa] (2)"), std::string::npos) << r.out;
}

TEST(TvregexDump, HexIsTheProgramOnOneLine) {
  const ToolRun r = Tvregex("dump --hex 'a{2,3}'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "D8 06 19 00 00 00 12 14 00 00 00 02 00 00 00 03 00 00 00 08 00 00 00 00 61 00 "
            "00 00 00 00 00\n");
}

TEST(TvregexDump, ErrorsAndUsage) {
  const ToolRun bad = Tvregex("dump '(a'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "error 103 2: TRegex(comp): ParseReg Unmatched () (pos 2)\n");
  EXPECT_EQ(Tvregex("dump").status, 2);
  EXPECT_EQ(Tvregex("dump -m q a").status, 2);
  EXPECT_EQ(Tvregex("frobnicate").status, 2);
}

}  // namespace
