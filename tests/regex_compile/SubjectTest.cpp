// The subject's two setters: the object's own copy (SetInputString) and a view of the caller's
// bytes (SetInputView), where each ends, what each keeps, and the longest subject.
#include <gtest/gtest.h>

#include <string>

#include "CompileFixture.h"

using namespace tregex;

namespace {

enum class Setter { kCopy, kView };

// "match POS LEN", "no match", or "error CODE" for the first search from `offset`.
std::string FirstMatch(TRegex& re, const std::string& pattern, int32_t offset = 1) {
  re.SetExpression(pattern);
  try {
    if (!re.ExecPos(offset)) return "no match";
  } catch (const ERegex& e) {
    return "error " + std::to_string(e.code);
  }
  return "match " + std::to_string(re.MatchPosition(0)) + " " + std::to_string(re.MatchLength(0));
}

// Both setters end the subject at its first NUL; the view finds it once, when it is set.
TEST(Subject, NulEndsItWhicheverSetter) {
  const struct {
    std::string bytes;
    const char* pattern;
    const char* expected;
  } cases[] = {
      // clang-format off
      {std::string("ab\0cd", 5), "c", "no match"},
      {std::string("ab\0cd", 5), "b$", "match 2 1"},
      {std::string("ab\0cd", 5), "$", "match 3 0"},
      {std::string("ab\0cd", 5), "\\Z", "match 3 0"},
      {std::string("\0ab", 3), "a", "no match"},
      {std::string("\0ab", 3), "^$", "match 1 0"},
      {std::string("xy\0", 3), "y$", "match 2 1"},
      {std::string("one\0two\0", 8), "t", "no match"},
      {"no nul here", "e$", "match 11 1"},
      {"", "^$", "match 1 0"},
      // clang-format on
  };
  for (const Setter setter : {Setter::kCopy, Setter::kView}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(setter == Setter::kCopy ? "copy " : "view ") + c.pattern);
      TRegex re;
      // A std::string's bytes are followed by a readable 0, as a view requires.
      if (setter == Setter::kCopy)
        re.SetInputString(c.bytes);
      else
        re.SetInputView(c.bytes.data(), c.bytes.size());
      EXPECT_EQ(FirstMatch(re, c.pattern), c.expected);
    }
  }
  // The pointer form of the copy reads `length` characters, whatever follows them.
  TRegex re;
  re.SetInputString("abcdef", 3);
  EXPECT_EQ(FirstMatch(re, "c$"), "match 3 1");
  EXPECT_EQ(FirstMatch(re, "d"), "no match");
}

// A view is the caller's bytes: no copy is made, and positions count from the view's start.
// Setting another subject, of either kind, clears the groups; the object's own copy goes when a
// view takes its place, and a copy is never made into the caller's bytes.
TEST(Subject, ViewIsSearchedInPlace) {
  const std::string document = "key=value; other=thing";
  InspectRegex re;
  re.SetInputView(document.data(), document.size());
  EXPECT_EQ(re.InputBuffer(), document.data());
  re.SetExpression("(\\w+)=(\\w+)");
  ASSERT_TRUE(re.ExecPos(4));
  EXPECT_EQ(re.MatchPosition(0), 12);
  EXPECT_EQ(re.MatchLength(0), 11);
  EXPECT_EQ(re.MatchPosition(2), 18);
  EXPECT_EQ(re.MatchLength(2), 5);

  re.SetInputString(document);
  EXPECT_NE(re.InputBuffer(), document.data());
  EXPECT_EQ(re.MatchPosition(0), -1);
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchPosition(1), 1);

  const std::string other = "a=b";
  re.SetInputView(other.data(), other.size());
  EXPECT_EQ(re.InputBuffer(), other.data());
  EXPECT_EQ(re.MatchPosition(1), -1);
  ASSERT_TRUE(re.Exec());
  EXPECT_EQ(re.MatchLength(0), 3);

  // A null view leaves no subject, as a new object has none.
  re.SetInputView(nullptr, 0);
  EXPECT_EQ(re.InputBuffer(), nullptr);
  EXPECT_EQ(FirstMatch(re, "a"), "error 1005");
}

// The copy's buffer is reused by a next subject that fits in it and needs at least half of it;
// a longer subject, or one far shorter, gets a block of its own.
TEST(Subject, CopyReusesItsBufferWhileTheSubjectFillsHalfOfIt) {
  InspectRegex re;
  re.SetInputString("abcdefgh");
  const char* first = re.InputBuffer();
  re.SetInputString("wxyz");
  EXPECT_EQ(re.InputBuffer(), first);
  EXPECT_EQ(FirstMatch(re, "z$"), "match 4 1");
  EXPECT_EQ(re.TakeInputBlock().capacity, 9u);
  re.SetInputString("abcdefgh");
  re.SetInputString("w");
  EXPECT_EQ(FirstMatch(re, "w$"), "match 1 1");
  EXPECT_EQ(re.TakeInputBlock().capacity, 2u);
  re.SetInputString("wxyzw");
  EXPECT_EQ(FirstMatch(re, "w$"), "match 5 1");
  re.SetInputString(std::string("ab\0de", 5));
  EXPECT_EQ(FirstMatch(re, "b$"), "match 2 1");
  EXPECT_EQ(re.TakeInputBlock().capacity, 6u);
}

// A block lent to the object is where the next copy goes when the subject and its NUL fit in
// it, and comes back, subject gone, from TakeInputBlock; one too small is let go unused.
TEST(Subject, LentBlockHoldsTheNextCopyAndComesBack) {
  InspectRegex re;
  TRegex::TInputBlock block;
  block.chars.reset(new char[8]);
  block.capacity = 8;
  const char* lent = block.chars.get();
  re.LendInputBlock(std::move(block));
  re.SetInputString("abcdefg");
  EXPECT_EQ(re.InputBuffer(), lent);
  EXPECT_EQ(FirstMatch(re, "(f)g$"), "match 6 2");
  block = re.TakeInputBlock();
  EXPECT_EQ(block.chars.get(), lent);
  EXPECT_EQ(block.capacity, 8u);
  EXPECT_EQ(re.MatchPosition(0), -1);
  EXPECT_EQ(FirstMatch(re, "a"), "error 1005");

  re.LendInputBlock(std::move(block));
  re.SetInputString("abcdefgh");  // 9 bytes with its NUL
  EXPECT_NE(re.InputBuffer(), lent);
  EXPECT_EQ(FirstMatch(re, "h$"), "match 8 1");
  block = re.TakeInputBlock();
  EXPECT_EQ(block.capacity, 9u);
  // Nothing owned, nothing lent: an empty block.
  EXPECT_EQ(re.TakeInputBlock().chars, nullptr);
}

// Positions are 32-bit: a subject longer than kMaxSubjectLength is refused before a byte of it
// is read (so a short block can stand for it here), and the subject before stays, groups and all.
TEST(Subject, LongerThanPositionsReachIsRefused) {
  const std::string small = "ab";
  for (const Setter setter : {Setter::kCopy, Setter::kView}) {
    SCOPED_TRACE(setter == Setter::kCopy ? "copy" : "view");
    TRegex re;
    re.SetInputString("xab");
    EXPECT_EQ(FirstMatch(re, "a(b)"), "match 2 2");
    try {
      if (setter == Setter::kCopy)
        re.SetInputString(small.data(), kMaxSubjectLength + 1);
      else
        re.SetInputView(small.data(), kMaxSubjectLength + 1);
      ADD_FAILURE() << "accepted";
    } catch (const ERegex& e) {
      EXPECT_EQ(e.code, 1018);
      EXPECT_STREQ(e.what(), "TRegex(exec): Input String Too Long");
      EXPECT_EQ(e.patternPosition, 0);
    }
    EXPECT_EQ(re.MatchPosition(1), 3);
    EXPECT_EQ(FirstMatch(re, "x"), "match 1 1");
  }
}

}  // namespace
