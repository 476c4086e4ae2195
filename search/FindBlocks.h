// The blocks a Find keeps for the next one: the window owns them, the Find command fills them.
#pragma once

#include "SearchWindow.h"
#include "host/TarvikAPI.h"
#include "regex/Regex.h"

// What a Find leaves for the next: the block of its fetch and the block of the engine's copy,
// whose pages the process already has, so that the next Find over a document of about the same
// size copies into them without a page fault (a fresh block of 16 MiB costs about as much again
// as the copy into it). Let go when the window is, when a Find runs out of memory, and after a
// Find over a document larger than kKeptTextLimit.
struct TForm1::TFindBlocks {
  TEditorText text;
  tregex::TRegex::TInputBlock engine;
};
