// The Find command end to end: the real TForm1 and its "&Find" click over the fake host.
#include "FindRow.h"

#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "Measure.h"
#include "search/SearchWindow.h"
#include "ui/headless/HeadlessBackend.h"

namespace tvfbench {

FindRowResult MeasureFindRow(const std::string& base, int megabytes, int reps, double capSeconds) {
  FindRowResult result;
  // The hit: a name the book never mentions, placed 4 KiB before the end, so that every search
  // runs over nearly the whole document before it succeeds.
  const std::string hit = "Professor Moriarty";
  const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
  std::string document;
  document.reserve(size + base.size());
  while (document.size() < size) document += base;
  document.resize(size);
  const std::size_t hitAt = size - 4096;
  document.replace(hitAt, hit.size(), hit);
  result.documentSize = document.size();

  Fake().Reset(document, 0, 0);
  ui::headless::ClearDialogs();
  ui::headless::SetDialogResponder(nullptr);
  auto form = std::make_unique<TForm1>(nullptr);
  if (form->Handle() == 0) {  // the native window, which the controls' clicks go through
    result.note = "The search window could not be created.";
    return result;
  }

  struct Case {
    std::string phrase;
    bool regex;
    std::size_t expectedStart;
  };
  const std::vector<Case> cases = {
      {"Moriarty", false, hitAt + 10},
      {"Moriarty", true, hitAt + 10},
      {"Prof\\w+\\s+Moriarty", true, hitAt},
      {"[MN]oriarty", true, hitAt + 10},
  };
  bool right = true;
  auto press = [&](TForm1& window, const Case& c) {
    window.edSearch->SetText(c.phrase);
    window.cbWrap->SetChecked(true);
    window.cbRegex->SetChecked(c.regex);
    FakeEditor& editor = Fake();
    editor.selStart = editor.selEnd = 0;
    editor.log.clear();
    ui::headless::ClearDialogs();
    ui::headless::Click(window.bFind->Handle());
    right = right && editor.selStart == static_cast<int32_t>(c.expectedStart);
  };
  for (const Case& c : cases) {
    right = true;
    FindRowCase row;
    row.phrase = (c.regex ? "regex " : "plain ") + c.phrase;
    // A window keeps the blocks of its last Find for the next: the first Find of a window makes
    // them afresh, and they go when the window does.
    row.firstSeconds = MedianOf(
        [&] {
          auto fresh = std::make_unique<TForm1>(nullptr);
          if (fresh->Handle() != 0) press(*fresh, c);
        },
        Budget{reps, capSeconds});
    row.findSeconds = MedianOf([&] { press(*form, c); }, Budget{reps, capSeconds});
    result.cases.push_back(row);
    if (!right) {
      result.note += "The Find command selected " + std::to_string(Fake().selStart) + " for `" +
                     c.phrase + "`, not " + std::to_string(c.expectedStart) + ". ";
    }
  }
  volatile char sink = 0;
  result.copySeconds = MedianOf(
      [&] {
        std::string copy(document);
        sink = static_cast<char>(sink ^ copy[copy.size() / 2]);
      },
      Budget{reps, capSeconds});
  form.reset();
  Fake().Reset("");
  result.ran = true;
  return result;
}

}  // namespace tvfbench
