// The Find command: plain and regular-expression search forward from the editor's selection,
// with the wrap pass and the miss report.
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "FindBlocks.h"
#include "SearchWindow.h"
#include "TarvikFindUtils.h"
#include "host/TarvikAPI.h"
#include "regex/Regex.h"
#include "ui/Forms.h"

using tregex::TRegex;

const char kPatternMemoryMessage[] = "Not enough memory to compile this regular expression.";
const char kDocumentMemoryMessage[] = "Not enough memory to search this document.";

namespace {

// Raised for a compile that ran out of memory, through the same unwinding as bad_alloc.
struct TPatternOutOfMemory {};

// The first position searched: just past the selection. Computed wide, since a host may report
// any 32-bit value; a start beyond the text finds nothing either way.
int32_t StartAfterSelection() {
  int64_t start = int64_t(tvGetActiveEdSelEnd()) + 1;
  // A host that reports a negative selection end has no selection to search after: search
  // from the start rather than hand the engine an offset it refuses.
  if (start < 1) start = 1;
  if (start > std::numeric_limits<int32_t>::max()) start = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(start);
}

// The host's offsets are 0-based; p is 1-based.
void SelectHit(int32_t p, int32_t length) {
  tvSetActiveEdSelStart(p - 1);
  tvSetActiveEdSelEnd(p - 1 + length);
}

}  // namespace

void ReportNotFound() {
  ui::ShowMessage("Could not find match");
  tvActiveEdRemoveSel();
}

void TForm1::bFindClick(ui::TControl&) {
  // Read out of the box once: a phrase of megabytes costs as much to read as to search for.
  const std::string phrase = edSearch->Text();
  if (phrase.empty()) {
    ui::ShowMessage("Enter a search phrase");
    return;
  }
  // A 32-bit editor holding a large document may have no room left for the copies a Find makes.
  // The box is shown once the copies are gone, so that it has room itself; the selection is
  // set only after every copy was made, so it stays as it was.
  try {
    if (!kept) kept = std::make_unique<TFindBlocks>();
    // Whichever way the Find ends, a malformed pattern's exception included, it keeps the
    // blocks of a document up to the limit only.
    struct TKeepPolicy {
      std::unique_ptr<TFindBlocks>& kept;
      ~TKeepPolicy() {
        if (kept && kept->text.Extent() > kKeptTextLimit) kept.reset();
      }
    } policy{kept};
    TEditorText& text = kept->text;
    FetchEditorText(text);
    if (text.Empty()) {
      ui::ShowMessage("No input string available to search");
      return;
    }
    // Only the text's first character has been looked at: the plain search finds the text's
    // end as it goes, and the regular-expression path searches a second fetch.
    if (cbRegex->Checked())
      RegexFind(text, phrase);
    else
      PlainFind(text, phrase);
  } catch (const TPatternOutOfMemory&) {
    kept.reset();
    ui::ShowException(std::string(kPatternMemoryMessage));
  } catch (const std::bad_alloc&) {
    kept.reset();
    ui::ShowException(std::string(kDocumentMemoryMessage));
  }
}

void TForm1::PlainFind(const TEditorText& text, const std::string& phrase) {
  int32_t length = static_cast<int32_t>(phrase.size());
  int32_t p = PosFromBeforeNul(phrase, text.Chars(), text.Extent(), StartAfterSelection());
  if (p != 0) return SelectHit(p, length);
  if (!cbWrap->Checked()) return ReportNotFound();
  // The wrap pass covers the whole text again, the stretch already searched included.
  p = PosFromBeforeNul(phrase, text.Chars(), text.Extent(), 1);
  if (p != 0) return SelectHit(p, length);
  ReportNotFound();
}

void TForm1::RegexFind(TEditorText& text, const std::string& phrase) {
  if (phrase.empty()) return;
  // Destroyed on every way out, the exception of a malformed pattern included.
  auto regex = std::make_unique<TRegex>();
  // A fresh copy: the one searched is the text as it is now. It is fetched into the block of
  // the command's fetch, so that at most two copies of the document, this one and the
  // engine's, are ever held at once, and a large document costs no new block.
  FetchEditorText(text);
  regex->SetExpression(TranslateEscapes(phrase));
  // Asked before the compile, so that the editor is called in the same order whether the
  // pattern compiles or not.
  const int32_t start = StartAfterSelection();
  // Compiled apart from the search, so that a pattern too large for the memory left is told
  // from a document too large: the one is fixed in the phrase box, the other is not.
  try {
    regex->Compile();
  } catch (const std::bad_alloc&) {
    throw TPatternOutOfMemory();
  }
  // The engine copies into the block of the last Find's copy when that serves this text; a
  // block that does not is let go before a new one is made.
  TRegex::TInputBlock& block = kept->engine;
  const std::size_t need = text.Extent() + 1;
  if (!BlockServes(block.capacity, need)) {
    block = TRegex::TInputBlock();
    const std::size_t capacity = BlockCapacityFor(need);
    block.chars.reset(new char[capacity]);
    block.capacity = capacity;
  }
  regex->LendInputBlock(std::move(block));
  // The engine's copy ends the text at its first NUL as it copies: the text is measured there,
  // in the same pass, and nowhere else.
  regex->SetInputString(text.Chars(), text.Extent());
  const bool found = regex->ExecPos(start) || (cbWrap->Checked() && regex->Exec());
  const int32_t position = found ? regex->MatchPosition(0) : 0;
  const int32_t length = found ? regex->MatchLength(0) : 0;
  block = regex->TakeInputBlock();
  if (found) return SelectHit(position, length);
  ReportNotFound();
}
