// The eight functions the plug-in imports from its host, exported from the tvterm executable
// so that the loaded library binds to them by name.
#include <curses.h>

#include <cstdint>

#include "HostState.h"
#include "TarvikAPI.h"
#include "TermDocument.h"
#include "ui/terminal/TerminalHost.h"

namespace tvterm {
namespace {
TermDocument* activeDocument = nullptr;
uint32_t parentedWindow = 0;
}  // namespace

void SetHostDocument(TermDocument* document) { activeDocument = document; }
uint32_t HostParentedWindow() { return parentedWindow; }

}  // namespace tvterm

using tvterm::activeDocument;

extern "C" {

int32_t TVAPI tvGetActiveEdTextLen() { return activeDocument ? activeDocument->Length() : 0; }

int32_t TVAPI tvGetActiveEdText(char* buffer, int32_t size) {
  if (activeDocument) {
    activeDocument->CopyText(buffer, size);
  } else if (buffer && size > 0) {
    buffer[0] = '\0';
  }
  return 0;
}

int32_t TVAPI tvGetActiveEdSelEnd() { return activeDocument ? activeDocument->SelEnd() : 0; }

int32_t TVAPI tvSetActiveEdSelStart(int32_t offset) {
  if (activeDocument) activeDocument->SetSelStart(offset);
  return 0;
}

int32_t TVAPI tvSetActiveEdSelEnd(int32_t offset) {
  if (activeDocument) activeDocument->SetSelEnd(offset);
  return 0;
}

int32_t TVAPI tvActiveEdRemoveSel() {
  if (activeDocument) activeDocument->RemoveSel();
  return 0;
}

// The main window is the whole terminal, measured in the pixels the backend draws with.
int32_t TVAPI tvGetMainWinPos(int32_t* rect) {
  if (!rect) return 0;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = static_cast<int32_t>(COLS) * TVTERM_CELL_WIDTH_PX;
  rect[3] = static_cast<int32_t>(LINES) * TVTERM_CELL_HEIGHT_PX;
  return 0;
}

int32_t TVAPI tvSetParentToMainWin(uint32_t handle) {
  tvterm::parentedWindow = handle;
  return 0;
}

}  // extern "C"
