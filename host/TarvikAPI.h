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

// Fetches the active editor's text into `text`, reusing its block when that holds n + 1
// characters; a smaller block is let go before the new one is made, so that the two never
// exist at once. std::bad_alloc when there is no room for the block; std::length_error when the
// host announces a length whose n + 1 is no 32-bit value.
void FetchEditorText(TEditorText& text);
