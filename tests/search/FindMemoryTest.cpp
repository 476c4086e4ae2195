// The Find command's memory: how many copies of the document it holds at once, and what the
// user sees when the editor's process has no room left for them.
//
// This executable replaces the global operator new, so that a test can count the bytes live
// during one Find and refuse an allocation that would pass a budget, as a 32-bit editor whose
// address space is spent refuses it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "FakeHost.h"
#include "host/TarvikAPI.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

// Every block carries its size, and the round of counting it was counted in (0: none), in a
// header of 16 bytes (which keeps malloc's alignment). A block of an earlier round, freed in
// this one, is not taken off this round's count.
struct BlockHeader {
  std::size_t size;
  std::size_t round;
};
static_assert(sizeof(BlockHeader) <= 16, "the header must fit its 16 bytes");
constexpr std::size_t kHeader = 16;

bool g_counting = false;
std::size_t g_round = 0;
std::size_t g_live = 0;
std::size_t g_peak = 0;
std::size_t g_budget = 0;  // 0: no budget
// Blocks of at least g_largeBlock bytes made while counting: copies of the document, once a test
// says how large one is.
std::size_t g_largeBlock = SIZE_MAX;
int g_largeBlocks = 0;

void StartCounting(std::size_t budget) {
  g_live = g_peak = 0;
  g_largeBlocks = 0;
  ++g_round;
  g_budget = budget;
  g_counting = true;
}

void StopCounting() {
  g_counting = false;
  g_budget = 0;
}

}  // namespace

void* operator new(std::size_t n) {
  const bool count = g_counting;
  if (count && g_budget != 0 && g_live + n > g_budget) throw std::bad_alloc();
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  auto* header = static_cast<BlockHeader*>(p);
  header->size = n;
  header->round = count ? g_round : 0;
  if (count) {
    g_live += n;
    if (g_live > g_peak) g_peak = g_live;
    if (n >= g_largeBlock) ++g_largeBlocks;
  }
  return static_cast<char*>(p) + kHeader;
}

void operator delete(void* p) noexcept {
  if (!p) return;
  auto* header = reinterpret_cast<BlockHeader*>(static_cast<char*>(p) - kHeader);
  if (header->round != 0 && header->round == g_round) g_live -= header->size;
  std::free(header);
}

// Every other form goes the same way: a block made by one form may be freed through another
// (a sorting buffer taken with nothrow new and given back with plain delete), and under the
// sanitizers each form not replaced here would be theirs, without the header.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
  return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
// The document: 8 MiB of text, its one hit 4 KiB before the end.
constexpr std::size_t kDocument = 8 * kMiB;
constexpr std::size_t kHitAt = kDocument - 4096;
// What a Find allocates besides copies of the document: the phrase, the program, the log of
// the fake host, the search's own tables.
constexpr std::size_t kSlack = kMiB;

class FindMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text(kDocument, 'a');
    text.replace(kHitAt, 6, "needle");
    Fake().Reset(text, 0, 0);
    ui::headless::ClearDialogs();
    ui::headless::SetDialogResponder([](const ui::headless::TDialogRecord& d) { dialog = d.text; });
    dialog.clear();
    form = std::make_unique<TForm1>(nullptr);
    ASSERT_NE(form->Handle(), 0u);
  }
  void TearDown() override {
    StopCounting();
    ui::headless::SetDialogResponder(nullptr);
  }

  // Presses "&Find" with wrap on; counts (and budgets) the bytes the press allocates.
  void Press(const std::string& phrase, bool regex, std::size_t budget = 0) {
    StartCounting(budget);
    PressCounted(phrase, regex);
  }
  // The same, adding to what the presses before counted.
  void PressCounted(const std::string& phrase, bool regex) {
    form->edSearch->SetText(phrase);
    form->cbWrap->SetChecked(true);
    form->cbRegex->SetChecked(regex);
    Fake().log.clear();
    g_counting = true;
    ui::headless::Click(form->bFind->Handle());
    g_counting = false;
  }
  // A window that has made no Find yet, so keeps no block.
  void FreshWindow() {
    form = std::make_unique<TForm1>(nullptr);
    ASSERT_NE(form->Handle(), 0u);
  }

  static std::string dialog;
  std::unique_ptr<TForm1> form;
};

std::string FindMemory::dialog;

// A regular-expression Find makes three copies: the command's fetch, RegexFind's fetch and the
// engine's own. RegexFind fetches into the command's copy, so such a Find holds two at most,
// and a plain one holds one. No other block the size of the document is made, not even for a
// moment: the blocks counted are the copies, one for a plain Find and two for a regex one, each
// with its 1/32 of room for the text to grow.
TEST_F(FindMemory, CopiesOfTheDocumentHeldAtOnce) {
  constexpr std::size_t kBlock = kDocument + kDocument / 32;
  g_largeBlock = kDocument;
  Press("needle", false);
  EXPECT_EQ(Fake().selStart, int32_t(kHitAt));
  EXPECT_GE(g_peak, kDocument);
  EXPECT_LE(g_peak, kBlock + kSlack);
  EXPECT_EQ(g_largeBlocks, 1);

  FreshWindow();
  Fake().selStart = Fake().selEnd = 0;
  Press("ne+dle", true);
  EXPECT_EQ(Fake().selStart, int32_t(kHitAt));
  EXPECT_GE(g_peak, 2 * kDocument);
  EXPECT_LE(g_peak, 2 * kBlock + kSlack);
  EXPECT_EQ(g_largeBlocks, 2);
}

// The next Find over the same document, or one an edit made a little longer, writes into the
// blocks the last one kept instead of making new ones; a small document lets them go, and so
// does a Find that runs out of memory, before its box is shown.
TEST_F(FindMemory, BlocksAreKeptForTheNextFind) {
  g_largeBlock = kDocument;
  StartCounting(0);
  PressCounted("ne+dle", true);
  EXPECT_EQ(g_largeBlocks, 2);
  EXPECT_GE(g_live, 2 * kDocument);

  Fake().selStart = Fake().selEnd = 0;
  PressCounted("ne+dle", true);
  PressCounted("needle", false);
  std::string longer = Fake().text + std::string(kDocument / 64, 'b');
  Fake().Reset(longer, 0, 0);
  PressCounted("ne+dle", true);
  EXPECT_EQ(Fake().selStart, int32_t(kHitAt));
  EXPECT_EQ(g_largeBlocks, 2);

  Fake().Reset("a small needle", 0, 0);
  PressCounted("ne+dle", true);
  EXPECT_EQ(Fake().selStart, 8);
  EXPECT_LT(g_live, kSlack);

  // Blocks kept for an 8 MiB document; the next one is twice as large, and the room left beside
  // the kept blocks takes one copy of it, not two.
  Fake().Reset(longer, 0, 0);
  PressCounted("ne+dle", true);
  EXPECT_GE(g_live, 2 * kDocument);
  Fake().Reset(longer + longer, 0, 0);
  dialog.clear();
  g_budget = g_live + kDocument + kDocument / 2;
  PressCounted("ne+dle", true);
  EXPECT_EQ(dialog, "Not enough memory to search this document.");
  EXPECT_LT(g_live, kSlack);
  StopCounting();
}

// Past the limit a Find's blocks go when it ends: a 32-bit editor's address space is not held
// for a document that large while no Find runs.
TEST_F(FindMemory, BlocksOfADocumentPastTheLimitGoAfterTheFind) {
  std::string large(kKeptTextLimit + 1, 'a');
  large.replace(large.size() - 4096, 6, "needle");
  Fake().Reset(large, 0, 0);
  for (const bool regex : {false, true}) {
    SCOPED_TRACE(regex ? "regex" : "plain");
    Press(regex ? "ne+dle" : "needle", regex);
    EXPECT_EQ(Fake().selStart, int32_t(large.size() - 4096));
    EXPECT_GE(g_peak, large.size());
    EXPECT_LT(g_live, kSlack);
  }
}

// With too little room: the error box in words, no other message, the selection as it was; and
// the editor goes on working, a further Find on a small document succeeding.
TEST_F(FindMemory, NoRoomForTheCopiesShowsTheMemoryBox) {
  const std::string kNoMemory = "Not enough memory to search this document.";
  struct Case {
    const char* name;
    bool regex;
    std::size_t budget;
    const char* dialog;  // "" when the Find selects the hit
  };
  const Case cases[] = {
      {"plain, no room for the fetch", false, kDocument / 2, kNoMemory.c_str()},
      {"plain, room for one copy", false, kDocument + kSlack, ""},
      {"regex, no room for the command's fetch", true, kDocument / 2, kNoMemory.c_str()},
      {"regex, room for one copy only", true, kDocument + kDocument / 2, kNoMemory.c_str()},
      {"regex, no room for the engine's copy", true, 2 * kDocument - kMiB, kNoMemory.c_str()},
      {"regex, room for two copies", true, 2 * kDocument + kSlack, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshWindow();
    std::string document = Fake().text;
    Fake().Reset(document, 5, 9);
    dialog.clear();
    Press(c.regex ? "ne+dle" : "needle", c.regex, c.budget);
    EXPECT_EQ(dialog, c.dialog);
    if (*c.dialog) {
      EXPECT_EQ(Fake().selStart, 5);
      EXPECT_EQ(Fake().selEnd, 9);
      EXPECT_FALSE(Fake().selectionRemoved);
    } else {
      EXPECT_EQ(Fake().selStart, int32_t(kHitAt));
    }
  }
  Fake().Reset("a small needle", 0, 0);
  dialog.clear();
  FreshWindow();
  Press("ne+dle", true);
  EXPECT_EQ(dialog, "");
  EXPECT_EQ(Fake().selStart, 8);
  EXPECT_EQ(Fake().selEnd, 14);
}

// A pattern whose program has no room, on a document that has: the box names the pattern, since
// that is what the user can change; the selection stays, and the next Find works.
TEST_F(FindMemory, NoRoomForTheProgramNamesThePattern) {
  // Each \w compiles to a class of 32 bytes and more, so the program is over 16 times the
  // phrase: the phrase's copies fit in the budget, its program does not.
  std::string classes;
  for (int i = 0; i < 65536; ++i) classes += "\\w";
  Fake().Reset("a small needle", 5, 9);
  Press(classes, true, kMiB);
  EXPECT_EQ(dialog, "Not enough memory to compile this regular expression.");
  EXPECT_EQ(Fake().selStart, 5);
  EXPECT_EQ(Fake().selEnd, 9);
  EXPECT_FALSE(Fake().selectionRemoved);
  dialog.clear();
  Press("ne+dle", true, 2 * kMiB);
  EXPECT_EQ(dialog, "");
  EXPECT_EQ(Fake().selStart, 8);
}

// A list of words on a small document, with room for less and less: where the Find runs out of
// memory, the box names the pattern, whichever of the phrase's copies, its program or the plan
// that its first search makes found no room, since the document could not be what is too big.
TEST_F(FindMemory, AListWithNoRoomNamesThePattern) {
  std::string words;
  for (int i = 0; i < 20000; ++i) words += "w" + std::to_string(i) + "|";
  words += "needle";
  bool named = false, found = false;
  for (std::size_t budget = words.size(); budget < 48 * words.size(); budget += words.size()) {
    SCOPED_TRACE(budget);
    FreshWindow();
    Fake().Reset("a small needle", 5, 9);
    dialog.clear();
    form->edSearch->SetText(words);  // the box holds the phrase before the press
    Press(words, true, budget);
    if (dialog.empty()) {
      found = true;
      EXPECT_EQ(Fake().selStart, 8);
      continue;
    }
    named = true;
    EXPECT_EQ(dialog, "Not enough memory to compile this regular expression.");
    EXPECT_EQ(Fake().selStart, 5);
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(found);
}

}  // namespace
