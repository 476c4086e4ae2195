// The eight functions of the host executable through which the plug-in works on the active
// editor, and the one reader of the editor's text built on them.
//
// Offsets count characters of the text that tvGetActiveEdText delivers; 0 is the place before
// the first character. Results marked "not read" are declared so that either kind of host
// function (with or without a result) can be called the same way. Every call is made on the
// host's user-interface thread.
#pragma once

#include <cstddef>
#include <memory>

#include "TarvikAPITypes.h"

extern "C" {
// Length of the active editor's text; below 1 means there is nothing to search.
int32_t TVAPI tvGetActiveEdTextLen(void);
// Copies at most size - 1 characters of the text into buffer, and a terminating NUL.
int32_t TVAPI tvGetActiveEdText(char* buffer, int32_t size);  // result not read
// The 0-based offset just past the active editor's selection.
int32_t TVAPI tvGetActiveEdSelEnd(void);
int32_t TVAPI tvSetActiveEdSelStart(int32_t offset);  // result not read
int32_t TVAPI tvSetActiveEdSelEnd(int32_t offset);    // result not read
int32_t TVAPI tvActiveEdRemoveSel(void);              // result not read
// Fills left, top, right, bottom of the host's main window; only right is used.
int32_t TVAPI tvGetMainWinPos(int32_t* rect);  // result not read
// Makes the host's main window the parent of that window.
int32_t TVAPI tvSetParentToMainWin(uint32_t handle);  // result not read
}

// The active editor's text, fetched into a block the plug-in owns, which the next fetch reuses.
//
// A fetch asks tvGetActiveEdTextLen for the length n and has tvGetActiveEdText fill a block of
// n + 1 characters (size n + 1). The text is what comes before the first NUL among those n
// characters. The host ends what it delivers with a NUL, so a host that fills less than it
// announced gives a shorter text, and nothing the block held before (an earlier fetch, or
// whatever the allocator left in it) is ever read past that NUL. The block is therefore not
// zeroed: only its first character is, for a host whose copy fails without writing anything, and
// the one after the n, so that the text ends inside the block whatever the host did.
class TEditorText {
 public:
  TEditorText() = default;
  TEditorText(const TEditorText&) = delete;
  TEditorText& operator=(const TEditorText&) = delete;

  // No text: the host announced a length below 1, or delivered nothing before a NUL. Looks at
  // one character, so a caller that only needs to know this costs no pass over the text.
  bool Empty() const { return extent == 0 || block[0] == '\0'; }
  // The n characters the host was asked for, and a NUL after them; the text ends at the first
  // NUL among them, which whoever reads the text finds as it reads, so that the text is not
  // measured in a pass of its own.
  const char* Chars() const { return extent ? block.get() : ""; }
  std::size_t Extent() const { return extent; }

 private:
  friend void FetchEditorText(TEditorText& text);
  std::unique_ptr<char[]> block;
  std::size_t capacity = 0;  // characters the block holds, its last NUL included
  std::size_t extent = 0;
};

// The largest document whose blocks the Find keeps from one press to the next. Up to it, the
// plug-in holds at most two blocks of the document's size between Finds (its fetch and the
// engine's copy), and the next Find writes into pages the process already has; beyond it, every
// Find makes fresh blocks and lets them go, so that a 32-bit editor's address space is not held
// for a document that large while no Find runs.
constexpr std::size_t kKeptTextLimit = std::size_t(64) << 20;

// How the blocks that hold copies of the document are sized, so that one made for a Find serves
// the next: a new block of up to kKeptTextLimit gets 1/32 more room than asked for, so that it
// still holds the text after an edit made it a little longer; a block serves a size while it holds
// it and is at most twice as large (and 64 KiB), so that a large document's block is not held for a
// small one.
std::size_t BlockCapacityFor(std::size_t size);
bool BlockServes(std::size_t capacity, std::size_t size);

// Fetches the active editor's text into `text`, reusing its block when that serves n + 1
// characters; a block that does not is let go before the new one is made, so that the two never
// exist at once. std::bad_alloc when there is no room for the block; std::length_error when the
// host announces a length whose n + 1 is no 32-bit value.
void FetchEditorText(TEditorText& text);
