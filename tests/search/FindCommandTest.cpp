// The Find command against the in-memory editor: inputs, plain and regular-expression search,
// wrap, the selection it makes, its messages, and the order of its calls to the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

using ui::headless::TDialogKind;

// Drives the Find form by clicking its button and judges the result by what reaches the fake host.
// Press fills in the controls and clicks; the command then reads the text from Fake() and changes
// its selection, and the dialog responder writes message boxes into the same log. Outcome turns
// that log and selection into one short string, which the tables compare with the expected one.
// Fake() and the dialog list are shared state outside the fixture, so they are reset before a
// press that must not see what an earlier one left.
class FindCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    Fake().Reset("");
    ui::headless::ClearDialogs();
    // Dialogs go into the host's log, so the order of messages and host calls can be read off.
    ui::headless::SetDialogResponder([](const ui::headless::TDialogRecord& d) {
      // Errors and messages get different prefixes because Outcome tells them apart by these
      // prefixes alone; changing one here means changing it there too.
      Fake().log.push_back((d.kind == TDialogKind::Error ? "error: " : "message: ") + d.text);
    });
    // Built after the responder is in place, so a dialog shown while the form is created would be
    // logged as well.
    form = std::make_unique<TForm1>(nullptr);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a form
    // without a window.
    ASSERT_NE(form->Handle(), 0u);
  }
  // The responder is global and would otherwise stay installed for later tests. The form is still
  // alive here; it is destroyed with the fixture object, after the logging has stopped.
  void TearDown() override { ui::headless::SetDialogResponder(nullptr); }

 public:
  // Presses "&Find" with this phrase and these check boxes, as the user would.
  void Press(const std::string& phrase, bool wrap, bool regex) {
    form->edSearch->SetText(phrase);
    form->cbWrap->SetChecked(wrap);
    form->cbRegex->SetChecked(regex);
    // The assertion returns from Press only: the calling test is marked as failed but goes on to
    // its own checks.
    ASSERT_TRUE(ui::headless::Click(form->bFind->Handle()));
  }

  // What the user sees: "sel START END", "not found" (the message, then the selection removed),
  // "message: TEXT" for another message, or "error: TEXT" for an error box.
  std::string Outcome() const {
    const auto& log = Fake().log;
    // The first dialog in the log decides the outcome, whatever follows it. A log ending in
    // "message: Could not find match", "tvActiveEdRemoveSel" gives "not found"; with the two
    // swapped it gives "message without removal".
    for (std::size_t i = 0; i < log.size(); ++i) {
      if (log[i].rfind("error: ", 0) == 0) return log[i];
      if (log[i] == "message: Could not find match") {
        // The removal must be the very next entry. The size test covers a log that ends with the
        // message.
        bool removedAfter = i + 1 < log.size() && log[i + 1] == "tvActiveEdRemoveSel";
        return removedAfter ? "not found" : "message without removal";
      }
      if (log[i].rfind("message: ", 0) == 0) return log[i];
    }
    // Without a dialog the host's present selection is the answer, whether or not the press
    // changed it.
    return "sel " + std::to_string(Fake().selStart) + " " + std::to_string(Fake().selEnd);
  }

  // Public, like Press and Outcome, because RunTable is a free function and reaches the fixture
  // from outside.
  std::unique_ptr<TForm1> form;
};

// Positions are 0-based and the end is exclusive, so "sel 4 7" covers the second "abc" of "abc
// abc".
struct FindCase {
  const char* name;
  std::string text;
  int32_t selStart, selEnd;
  const char* phrase;
  bool wrap;
  const char* expected;
};

// Declared ahead so that the tables can stand before the loop that runs them.
void RunTable(FindCommand& t, const std::vector<FindCase>& cases, bool regex);

TEST_F(FindCommand, PlainSearch) {
  // The search begins at the selection's end; its start plays no part. In "abcabc" with the end at
  // 2, "bca" stands only at 1, so nothing is found going forward: without wrap that is a miss,
  // with wrap the search from the start gives "sel 1 4".
  const std::vector<FindCase> cases = {
      {"first occurrence", "abc abc", 0, 0, "abc", true, "sel 0 3"},
      {"next after the selection", "abc abc", 0, 3, "abc", true, "sel 4 7"},
      {"hit right at the selection end", "xxabc", 0, 2, "abc", false, "sel 2 5"},
      {"start inside the selection skipped", "abab ab", 0, 1, "ab", false, "sel 2 4"},
      {"start inside the selection, wrap finds it", "abcabc", 0, 2, "bca", true, "sel 1 4"},
      {"start inside the selection, no wrap", "abcabc", 0, 2, "bca", false, "not found"},
      {"selection at the end, wrap", "one two one", 8, 11, "one", true, "sel 0 3"},
      {"selection at the end, no wrap", "one two one", 8, 11, "one", false, "not found"},
      {"only occurrence selected, wrap reselects", "find me", 0, 4, "find", true, "sel 0 4"},
      {"only occurrence selected, no wrap", "find me", 0, 4, "find", false, "not found"},
      {"case-sensitive", "Hello HELLO", 0, 0, "hello", true, "not found"},
      {"phrase absent", "abc", 0, 0, "zzz", true, "not found"},
      {"two lines across CR LF", "one\ntwo one\r\ntwo", 0, 0, "one\r\ntwo", true, "sel 8 16"},
      {"two lines, LF only in the text", "one\ntwo", 0, 0, "one\r\ntwo", true, "not found"},
      {"no escape translation", "a\\tb a\tb", 0, 0, "a\\tb", true, "sel 0 4"},
      {"negative selection end searches from 1", "abc", 0, -5, "abc", false, "sel 0 3"},
      {"selection end past the text, wrap", "abc", 0, 100, "abc", true, "sel 0 3"},
      {"selection end past the text, no wrap", "abc", 0, 100, "abc", false, "not found"},
      {"selection end at INT32_MAX", "abc", 0, INT32_MAX, "abc", true, "sel 0 3"},
      {"phrase longer than the text", "ab", 0, 0, "abc", true, "not found"},
  };
  RunTable(*this, cases, false);
}

TEST_F(FindCommand, RegexSearch) {
  // The phrase goes through an escape translation before it is compiled: two typed backslashes
  // become one, so the C++ literal "\\\\d" is typed as two backslashes and d, and compiles as a
  // digit class. The engine counts from 1 and the selection from 0: at the end of "abc" an empty
  // match at position 4 becomes "sel 3 3".
  const std::vector<FindCase> cases = {
      {"digit class", "ab a1 a2", 0, 0, "a\\d", true, "sel 3 5"},
      {"next after the selection", "ab a1 a2", 3, 5, "a\\d", true, "sel 6 8"},
      {"matches only before the selection, wrap", "a1 b2 zz", 6, 8, "[ab]\\d", true, "sel 0 2"},
      {"matches only before the selection, no wrap", "a1 b2 zz", 6, 8, "[ab]\\d", false,
       "not found"},
      {"empty match gives an empty selection", "aaa", 0, 1, "b*", true, "sel 1 1"},
      {"end of text: empty match at length + 1", "abc", 3, 3, "x*", false, "sel 3 3"},
      {"end of text: wrap from the start", "abc", 3, 3, "a", true, "sel 0 1"},
      {"end of text: no wrap", "abc", 3, 3, "a", false, "not found"},
      {"backslash t becomes TAB", "ab a\tb", 0, 0, "a\\tb", true, "sel 3 6"},
      {"two backslashes and d: a digit", "x 7", 0, 0, "\\\\d", true, "sel 2 3"},
      {"four backslashes: a literal backslash", "a\\b", 0, 0, "\\\\\\\\", true, "sel 1 2"},
      {"dot crosses CR LF", "one\r\ntwo", 0, 0, "one..two", true, "sel 0 8"},
      {"backslash n matches CR LF", "one\r\ntwo", 0, 0, "e\\nt", true, "sel 2 6"},
      {"memo lines as CR LF", "one\r\ntwo", 0, 0, "one\r\ntwo", true, "sel 0 8"},
      {"case-sensitive by default", "ABC", 0, 0, "abc", true, "not found"},
      {"inline modifier", "ABC", 0, 0, "(?i)abc", true, "sel 0 3"},
      {"dollar only at the very end", "ab\r\nab", 0, 0, "ab$", true, "sel 4 6"},
      {"unbalanced parenthesis", "abc", 1, 2, "(abc", true,
       "error: TRegex(comp): ParseReg Unmatched () (pos 4)"},
      {"trailing backslash after translation", "abc", 1, 2, "ab\\\\", true,
       "error: TRegex(comp): Trailing \\ (pos 3)"},
      // Exponential on a backtracker: with an automaton the search still gets its answer;
      // with a back-reference, which no automaton follows, it ends in the error box.
      {"a runaway pattern gets its answer", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!b", 0, 0, "(a+)+b",
       true, "not found"},
      {"a runaway pattern with a back-reference ends in the error box",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!b", 0, 0, "(a+)+\\1b", true,
       "error: TRegex(exec): Match Step Limit Exceeded."},
      {"negative selection end searches from the start", "abc", 0, -5, "abc", true, "sel 0 3"},
  };
  RunTable(*this, cases, true);
}

void RunTable(FindCommand& t, const std::vector<FindCase>& cases, bool regex) {
  for (const auto& c : cases) {
    // Adds the row's name to a failure, which would otherwise show only the two outcome strings.
    SCOPED_TRACE(c.name);
    // One form serves the whole table, so the host's text and selection are set anew for the row;
    // Press overwrites all three controls.
    Fake().Reset(c.text, c.selStart, c.selEnd);
    ui::headless::ClearDialogs();
    t.Press(c.phrase, c.wrap, regex);
    EXPECT_EQ(t.Outcome(), c.expected);
  }
}

TEST_F(FindCommand, ErrorBoxLeavesSelection) {
  Fake().Reset("abc", 1, 2);
  Press("[a", true, true);
  // Fatal, because the next line indexes the list and must not do so when it is empty.
  ASSERT_EQ(ui::headless::Dialogs().size(), 1u);
  const auto& d = ui::headless::Dialogs()[0];
  EXPECT_EQ(d.kind, TDialogKind::Error);
  EXPECT_EQ(d.title, "tvfind");
  EXPECT_EQ(d.text, "TRegex(comp): Unmatched [] (pos 2)");
  EXPECT_EQ(Fake().selStart, 1);
  EXPECT_EQ(Fake().selEnd, 2);
  // Equal numbers alone would also pass if the command had set the same selection again, so the
  // log must show no call that sets or removes it. The prefix covers both the start and the end
  // setter.
  for (const auto& line : Fake().log) {
    EXPECT_EQ(line.rfind("tvSetActiveEd", 0), std::string::npos) << line;
    EXPECT_NE(line, "tvActiveEdRemoveSel");
  }
}

// The search starts at the selection's end, 1, where "b*" matches empty text. The second press
// starts from the same place and gives the same answer: the command does not step past an empty
// match.
TEST_F(FindCommand, EmptyMatchFoundAgainInPlace) {
  Fake().Reset("aaa", 0, 1);
  Press("b*", true, true);
  EXPECT_EQ(Outcome(), "sel 1 1");
  // Only the log is cleared: a Reset would put the selection back and the second press would no
  // longer continue from the first.
  Fake().log.clear();
  Press("b*", true, true);
  EXPECT_EQ(Outcome(), "sel 1 1");
}

struct CallOrderCase {
  const char* name;
  std::string text;
  int32_t selEnd;
  const char* phrase;
  bool wrap, regex;
  std::vector<std::string> log;
};

TEST_F(FindCommand, HostCallsInOrder) {
  // The fetch asks for 8 with the 7 characters of "say abc", one more for the closing NUL. A
  // regular-expression search asks for length and text a second time before it reads the
  // selection's end, and the compile error comes only after that read. On a hit the start is set
  // before the end.
  const std::vector<CallOrderCase> cases = {
      {"empty phrase: no host call", "abc", 0, "", true, false, {"message: Enter a search phrase"}},
      {"no text",
       "",
       0,
       "abc",
       true,
       false,
       {"tvGetActiveEdTextLen", "message: No input string available to search"}},
      {"plain hit",
       "say abc",
       0,
       "abc",
       true,
       false,
       {"tvGetActiveEdTextLen", "tvGetActiveEdText 8", "tvGetActiveEdSelEnd",
        "tvSetActiveEdSelStart 4", "tvSetActiveEdSelEnd 7"}},
      {"plain miss: message before removal",
       "say abc",
       0,
       "zz",
       true,
       false,
       {"tvGetActiveEdTextLen", "tvGetActiveEdText 8", "tvGetActiveEdSelEnd",
        "message: Could not find match", "tvActiveEdRemoveSel"}},
      {"regex hit reads the text twice",
       "say abc",
       0,
       "b.",
       true,
       true,
       {"tvGetActiveEdTextLen", "tvGetActiveEdText 8", "tvGetActiveEdTextLen",
        "tvGetActiveEdText 8", "tvGetActiveEdSelEnd", "tvSetActiveEdSelStart 5",
        "tvSetActiveEdSelEnd 7"}},
      {"regex miss",
       "say abc",
       0,
       "q",
       false,
       true,
       {"tvGetActiveEdTextLen", "tvGetActiveEdText 8", "tvGetActiveEdTextLen",
        "tvGetActiveEdText 8", "tvGetActiveEdSelEnd", "message: Could not find match",
        "tvActiveEdRemoveSel"}},
      {"compile error: nothing after the selection end is read",
       "say abc",
       0,
       "a(",
       true,
       true,
       {"tvGetActiveEdTextLen", "tvGetActiveEdText 8", "tvGetActiveEdTextLen",
        "tvGetActiveEdText 8", "tvGetActiveEdSelEnd",
        "error: TRegex(comp): ParseReg Unmatched () (pos 2)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().Reset(c.text, 0, c.selEnd);
    Press(c.phrase, c.wrap, c.regex);
    // Whole logs are compared, so an extra, absent or reordered call fails the row.
    EXPECT_EQ(Fake().log, c.log);
  }
}

TEST_F(FindCommand, OddHostLengths) {
  struct Case {
    // What the host claims and what it hands over vary separately: `announced` is the reported
    // length, `deliverAtMost` limits the characters copied.
    const char* name;
    std::string text;
    int32_t announced;
    int32_t deliverAtMost;  // -1: all that fits
    const char* phrase;
    const char* expected;
    bool regex = false;
  };
  // Texts with a NUL inside are built with an explicit length, 3 + 1 + 6 = 10 for "abc\0target";
  // from the bare literal the string would stop after "abc".
  const Case cases[] = {
      {"zero length", "abc", 0, -1, "abc", "message: No input string available to search"},
      {"negative length", "abc", -3, -1, "abc", "message: No input string available to search"},
      {"text cut at a NUL", std::string("abc\0target", 10), 10, -1, "target", "not found"},
      {"before the NUL still found", std::string("abc\0target", 10), 10, -1, "bc", "sel 1 3"},
      {"NUL first: nothing to search", std::string("\0abc", 4), 4, -1, "abc",
       "message: No input string available to search"},
      {"fewer characters than announced", "abcdefghij", 10, 3, "abc", "sel 0 3"},
      {"fewer characters than announced, beyond them", "abcdefghij", 10, 3, "def", "not found"},
      {"nothing delivered", "abcdefghij", 10, 0, "abc",
       "message: No input string available to search"},
      {"more text than announced is cut", "abcdef", 3, -1, "def", "not found"},
      // The engine's copy ends the text where the fetch does.
      {"regex: text cut at a NUL", std::string("abc\0target", 10), 10, -1, "t.r", "not found",
       true},
      {"regex: the NUL is the end", std::string("abc\0target", 10), 10, -1, "c\\Z", "sel 2 3",
       true},
      {"regex: fewer characters than announced", "abcdefghij", 10, 4, "d$", "sel 3 4", true},
      {"regex: nothing delivered", "abcdefghij", 10, 0, "a",
       "message: No input string available to search", true},
      {"regex: more text than announced is cut", "abcdef", 3, -1, "c$", "sel 2 3", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fake().Reset(c.text);
    // Set after Reset, which gives the host fresh settings for the new text.
    Fake().announcedLength = c.announced;
    if (c.deliverAtMost >= 0) Fake().deliverAtMost = c.deliverAtMost;
    // Wrap is on, so "not found" means that the phrase is nowhere in the fetched text, not merely
    // behind the starting point.
    Press(c.phrase, true, c.regex);
    EXPECT_EQ(Outcome(), c.expected);
  }
  // The regex path reads through the same helper.
  Fake().Reset("abcdefghij");
  Fake().announcedLength = 10;
  Fake().deliverAtMost = 3;
  Press("c|e", true, true);
  EXPECT_EQ(Outcome(), "sel 2 3");
}

// RegexFind fetches into the memory of the command's copy: what it searches is the second
// fetch alone, here shorter than the first, with nothing of the first left behind.
TEST_F(FindCommand, SecondFetchKeepsNothingOfTheFirst) {
  Fake().Reset("abcdefghij");
  int fetches = 0;
  // Called as each fetch begins, before its copy.
  Fake().onCall = [&fetches](const std::string& line) {
    // The space after the name keeps "tvGetActiveEdTextLen" from being counted. The test for the
    // second fetch comes last, so the counter moves only on text fetches.
    if (line.rfind("tvGetActiveEdText ", 0) == 0 && ++fetches == 2) Fake().deliverAtMost = 3;
  };
  Press("e", true, true);
  // The callback holds a reference to the local counter and must not outlive this test.
  Fake().onCall = nullptr;
  EXPECT_EQ(fetches, 2);
  // "e" is the fifth character: the first fetch contains it, the second stops after "abc". A hit
  // would mean that text from the first fetch was still being searched.
  EXPECT_EQ(Outcome(), "not found");
}

// A host whose copy writes nothing leaves the block as it was: its first character, zeroed
// before each fetch, makes that the empty text, never what the block held before. The second
// fetch reuses the first one's block, which still holds the whole text then.
TEST_F(FindCommand, AFetchThatWritesNothingGivesNoText) {
  Fake().Reset("abcdefghij");
  // Here the very first fetch writes nothing, so the command stops as it does for an empty text,
  // before any search.
  Fake().writeNothing = true;
  Press("a", true, false);
  EXPECT_EQ(Outcome(), "message: No input string available to search");

  for (const bool regex : {false, true}) {
    SCOPED_TRACE(regex ? "regex" : "plain");
    Fake().Reset("abcdefghij");
    // Starts at zero for each of the two modes, as the callback acts on the second fetch of one
    // press.
    int fetches = 0;
    Fake().onCall = [&fetches](const std::string& line) {
      if (line.rfind("tvGetActiveEdText ", 0) == 0 && ++fetches == 2) Fake().writeNothing = true;
    };
    Press("a", true, regex);
    Fake().onCall = nullptr;
    // The plain Find fetches once and finds the letter; the regular-expression Find searches
    // its second fetch, which delivered nothing.
    EXPECT_EQ(fetches, regex ? 2 : 1);
    EXPECT_EQ(Outcome(), regex ? "not found" : "sel 0 1");
  }
}

TEST_F(FindCommand, SeveralMegabytes) {
  // 6 << 20 is 6291456, which is also the 0-based start of "needle"; its six characters put the
  // end at 6291462.
  std::string text(6 << 20, 'a');
  text += "needle";
  text += std::string(1000, 'b');
  Fake().Reset(text, 0, 0);
  Press("needle", true, false);
  EXPECT_EQ(Outcome(), "sel 6291456 6291462");
  // The first hit moved the selection behind "needle"; back at 0 the second search also has to
  // cross the whole run of "a".
  Fake().Reset(text, 0, 0);
  Press("ne+dle", true, true);
  EXPECT_EQ(Outcome(), "sel 6291456 6291462");
}

TEST_F(FindCommand, MultiLinePhraseJoinedByCrLf) {
  // Press is not used here, since its SetText would replace the lines set on the control. The wrap
  // box keeps its initial state, which does not matter: the hit lies ahead of the selection.
  form->edSearch->SetLines({"one", "two"});
  EXPECT_EQ(form->edSearch->Text(), "one\r\ntwo");
  Fake().Reset("x one\r\ntwo", 0, 0);
  form->cbRegex->SetChecked(false);
  ASSERT_TRUE(ui::headless::Click(form->bFind->Handle()));
  // The phrase is 3 + 2 + 3 = 8 characters with its CR LF, so a hit at 2 ends at 10.
  EXPECT_EQ(Outcome(), "sel 2 10");
}

}  // namespace
