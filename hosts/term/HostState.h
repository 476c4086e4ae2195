// The editor state behind the eight host functions that tvterm exports to the plug-in.
#pragma once

#include <cstdint>

namespace tvterm {

class TermDocument;

// The active editor's document, or nullptr: the functions then answer as an editor without a
// document (length 0, selection end 0) and change nothing.
void SetHostDocument(TermDocument* document);
// The handle last given to tvSetParentToMainWin; 0 before.
uint32_t HostParentedWindow();

}  // namespace tvterm
