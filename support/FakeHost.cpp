// The eight host functions over an in-memory editor that logs every call.
#include "FakeHost.h"

#include <algorithm>
#include <cstring>

#include "host/TarvikAPI.h"

FakeEditor& Fake() {
  static FakeEditor editor;
  return editor;
}

void FakeEditor::Reset(const std::string& newText, int32_t start, int32_t end) {
  *this = FakeEditor();
  text = newText;
  selStart = start;
  selEnd = end;
}

namespace {
void Log(const std::string& line) {
  Fake().log.push_back(line);
  if (Fake().onCall) Fake().onCall(line);
}
}  // namespace

extern "C" {

int32_t TVAPI tvGetActiveEdTextLen(void) {
  Log("tvGetActiveEdTextLen");
  FakeEditor& f = Fake();
  return f.announcedLength ? *f.announcedLength : static_cast<int32_t>(f.Text().size());
}

int32_t TVAPI tvGetActiveEdText(char* buffer, int32_t size) {
  Log("tvGetActiveEdText " + std::to_string(size));
  FakeEditor& f = Fake();
  if (!buffer || size < 1 || f.writeNothing) return 0;
  const std::string_view text = f.Text();
  std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size) - 1);
  if (f.deliverAtMost) n = std::min<std::size_t>(n, static_cast<std::size_t>(*f.deliverAtMost));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t TVAPI tvGetActiveEdSelEnd(void) {
  Log("tvGetActiveEdSelEnd");
  return Fake().selEnd;
}

// The calls that change the editor log after the change, so that onCall sees the new state.
int32_t TVAPI tvSetActiveEdSelStart(int32_t offset) {
  Fake().selStart = offset;
  Fake().selectionRemoved = false;
  Log("tvSetActiveEdSelStart " + std::to_string(offset));
  return 0;
}

int32_t TVAPI tvSetActiveEdSelEnd(int32_t offset) {
  Fake().selEnd = offset;
  Log("tvSetActiveEdSelEnd " + std::to_string(offset));
  return 0;
}

int32_t TVAPI tvActiveEdRemoveSel(void) {
  // An editor without a selection keeps its caret at the old selection's end.
  Fake().selStart = Fake().selEnd;
  Fake().selectionRemoved = true;
  Log("tvActiveEdRemoveSel");
  return 0;
}

int32_t TVAPI tvGetMainWinPos(int32_t* rect) {
  Log("tvGetMainWinPos");
  if (rect) std::memcpy(rect, Fake().mainWindow, sizeof Fake().mainWindow);
  return 0;
}

int32_t TVAPI tvSetParentToMainWin(uint32_t handle) {
  Fake().parentedWindow = handle;
  Log("tvSetParentToMainWin " + std::to_string(handle));
  return 0;
}

}  // extern "C"
