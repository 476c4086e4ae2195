// An in-memory editor behind the eight host functions, for tests: it keeps a text, a selection
// and the main window's rectangle, and logs every call the plug-in makes, in order.
//
// Its oddities are settable, to show what the plug-in makes of a host that misbehaves: a length
// announced apart from the text's, a limit to how many characters a copy delivers, and a copy
// that writes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct FakeEditor {
  std::string text;
  // When set, the editor's text is these bytes in place of `text`, borrowed from whoever keeps
  // them alive for as long as the editor serves them (tvfind's mapped file): a document served
  // without a copy of its own.
  std::optional<std::string_view> borrowedText;
  std::string_view Text() const { return borrowedText ? *borrowedText : std::string_view(text); }
  int32_t selStart = 0;
  int32_t selEnd = 0;
  bool selectionRemoved = false;
  int32_t mainWindow[4] = {0, 0, 1024, 768};  // left, top, right, bottom
  uint32_t parentedWindow = 0;

  // When set, tvGetActiveEdTextLen reports this instead of the text's length.
  std::optional<int32_t> announcedLength;
  // When set, tvGetActiveEdText copies at most this many characters (and the NUL).
  std::optional<int32_t> deliverAtMost;
  // When set, tvGetActiveEdText writes nothing at all, not even the NUL: a host whose copy
  // failed.
  bool writeNothing = false;

  // One line per call: "tvGetActiveEdTextLen", "tvGetActiveEdText 13", "tvSetActiveEdSelStart 4",
  // ...; tests may append their own lines (a dialog, say) to see the order of events.
  std::vector<std::string> log;
  // Runs after each call is logged, with its log line: a test can look at the window then.
  std::function<void(const std::string&)> onCall;

  // A fresh editor with this text and the selection at [start, end).
  void Reset(const std::string& newText, int32_t start = 0, int32_t end = 0);
};

// The editor the host functions of this process work on.
FakeEditor& Fake();
