// The eight functions of the host executable through which the plug-in works on the active
// editor, and the one reader of the editor's text built on them.
//
// Offsets count characters of the text that tvGetActiveEdText delivers; 0 is the place before
// the first character. Results marked "not read" are declared so that either kind of host
// function (with or without a result) can be called the same way. Every call is made on the
// host's user-interface thread.
#pragma once

#include <string>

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

// The active editor's text up to its first NUL, at most the announced length; empty when the
// host announces a length below 1. A host that fills less of the buffer than it announced gives a
// shorter text, never stray bytes: the buffer starts out zeroed.
std::string FetchEditorText();
// The same, into `buffer`, whose storage it reuses when that is large enough: a second fetch
// of a large document then needs no second block of memory.
void FetchEditorTextInto(std::string& buffer);
