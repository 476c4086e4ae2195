// libFuzzer target: the Find command end to end, through the search window's controls and
// the in-memory editor, with the host's oddities (a length apart from the text's, a copy
// that delivers less, any selection end).
//
// Input: byte 0 settings: bit 0 "Regex" ticked, bit 1 "Wrap at end of file" ticked, bit 2
// the host announces a length of its own (byte 2), bit 3 the host delivers at most byte 3
// characters; byte 1 the selection end (see SelectionEnd). Then the phrase up to the first
// NUL, and after it the editor's text, which may hold further NULs.
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "FuzzSupport.h"
#include "search/SearchWindow.h"
#include "search/TarvikFindUtils.h"
#include "ui/headless/HeadlessBackend.h"

using namespace tregex;

using tvf_fuzz::Fault;

namespace {

int32_t SelectionEnd(uint8_t b, int32_t length) {
  switch (b) {
    // clang-format off
    case 255: return std::numeric_limits<int32_t>::max();
    case 254: return std::numeric_limits<int32_t>::min();
    case 253: return -1;
    case 252: return -2;
    case 251: return length;
    case 250: return length + 1;
    case 249: return length + 1000;
    default: return b % 64;
      // clang-format on
  }
}

int32_t AnnouncedLength(uint8_t b, int32_t length) {
  switch (b) {
    // clang-format off
    case 255: return std::numeric_limits<int32_t>::max();
    case 254: return std::numeric_limits<int32_t>::min();
    case 253: return -1;
    case 252: return 0;
    default: return b < 128 ? length + b % 32 : length - b % 32;  // more, or less, than there is
      // clang-format on
  }
}

// The messages an engine error may reach the error box with, the full stop the box adds
// included. Anything else there is an exception the command should never raise.
bool IsEngineErrorBox(const std::string& text, int32_t start) {
  if (text.rfind("TRegex(comp): ", 0) == 0) return true;
  if (text == "TRegex(exec): Offset Must Be Greater Then 0.") return start < 1;
  return text == "TRegex(exec): Loop Stack Exceeded." ||
         text == "TRegex(exec): Backtrack Stack Exceeded." ||
         text == "TRegex(exec): Match Step Limit Exceeded.";
}

TForm1& Window() {
  static TForm1* form = [] {
    auto* f = new TForm1(nullptr);
    if (f->Handle() == 0) Fault("the search window got no handle");
    return f;
  }();
  return *form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const uint8_t settings = data[0];
  const bool regex = settings & 1, wrap = settings & 2;
  const char* rest = reinterpret_cast<const char*>(data + 4);
  const std::size_t restSize = size - 4;
  const void* nul = std::memchr(rest, 0, restSize);
  const std::size_t phraseSize =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - rest) : restSize;
  const std::string phrase(rest, phraseSize);
  const std::string text =
      nul ? std::string(rest + phraseSize + 1, restSize - phraseSize - 1) : std::string();
  const int32_t length = static_cast<int32_t>(text.size());

  FakeEditor& editor = Fake();
  const int32_t selEnd = SelectionEnd(data[1], length);
  editor.Reset(text, 0, selEnd);
  int32_t announced = length;
  if (settings & 4) editor.announcedLength = announced = AnnouncedLength(data[2], length);
  int32_t deliverAtMost = length;
  if (settings & 8) editor.deliverAtMost = deliverAtMost = data[3] % 64;

  // What the plug-in can know of the text: at most the announced length, at most what the
  // host copied, up to the first NUL.
  std::string seen;
  if (announced >= 1 && announced != std::numeric_limits<int32_t>::max()) {
    seen = text.substr(
        0, static_cast<std::size_t>(std::min(announced, std::min(deliverAtMost, length))));
    seen.resize(tvf_fuzz::LengthToNul(seen));
  }

  TForm1& form = Window();
  ui::headless::ClearDialogs();
  form.edSearch->SetText(phrase);
  form.cbRegex->SetChecked(regex);
  form.cbWrap->SetChecked(wrap);
  if (!ui::headless::Click(form.bFind->Handle())) Fault("the Find button took no click");

  const auto& dialogs = ui::headless::Dialogs();
  const auto& log = editor.log;
  if (dialogs.size() > 1) Fault("more than one dialog for one Find");
  const bool selected = !log.empty() && log.back().rfind("tvSetActiveEdSelEnd ", 0) == 0;
  if (phrase.empty()) {
    if (dialogs.size() != 1 || dialogs[0].text != "Enter a search phrase" || !log.empty())
      Fault("an empty phrase was not refused alone");
    return 0;
  }
  if (selected) {
    if (!dialogs.empty()) Fault("a dialog and a selection for one Find");
    const int32_t start = editor.selStart, end = editor.selEnd;
    if (start < 0 || end < start || end > static_cast<int32_t>(seen.size()))
      Fault("selection outside the text", std::to_string(start) + ".." + std::to_string(end));
    if (!regex) {
      if (seen.compare(start, end - start, phrase) != 0) Fault("plain selection is not the phrase");
    } else {
      // The match the command selected is the one a search from its start gives.
      TRegex check;
      check.SetExpression(TranslateEscapes(phrase));
      check.SetInputString(seen);
      if (!check.ExecPos(start + 1) || check.MatchPosition(0) != start + 1 ||
          check.MatchLength(0) != end - start)
        Fault("regex selection is not a match at its place");
    }
    return 0;
  }
  if (dialogs.size() != 1) Fault("a Find ended with neither a selection nor a dialog");
  const std::string& shown = dialogs[0].text;
  if (dialogs[0].kind == ui::headless::TDialogKind::Error) {
    const int64_t start = int64_t(selEnd) + 1;
    const bool known =
        (regex && IsEngineErrorBox(shown, start < 1 ? static_cast<int32_t>(start) : 1)) ||
        (announced == std::numeric_limits<int32_t>::max() &&
         shown == "The editor's text is too long to search.") ||
        // A copy the process had no room for, or a program.
        shown == kDocumentMemoryMessage || (regex && shown == kPatternMemoryMessage);
    if (!known) Fault("an unexpected error reached the error box", shown);
    for (const auto& line : log)
      if (line.rfind("tvSetActiveEd", 0) == 0 || line == "tvActiveEdRemoveSel")
        Fault("the selection changed although the command failed");
    return 0;
  }
  if (shown == "Could not find match") {
    if (log.empty() || log.back() != "tvActiveEdRemoveSel")
      Fault("a miss without the selection removed");
    if (!regex && seen.find(phrase) != std::string::npos && wrap)
      Fault("plain search missed the phrase");
  } else if (shown == "No input string available to search") {
    if (!seen.empty()) Fault("the text was there but reported missing");
  } else {
    Fault("an unknown message", shown);
  }
  return 0;
}
