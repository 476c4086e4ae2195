// The search window TForm1 and the Find command behind its "&Find" button, with the library's
// two globals.
#pragma once

#include <cstdint>
#include <string>

#include "ui/Controls.h"

class TForm1 : public ui::TForm {
 public:
  // Builds the window's controls from its form description (no native window yet). The owner is
  // kept for the shape of the call only: the window has none.
  explicit TForm1(ui::TControl* owner);

  // The controls, in declaration order; bound by name when the description is loaded.
  ui::TPanel* Panel1 = nullptr;
  ui::TButton* bFind = nullptr;
  ui::TCheckBox* cbWrap = nullptr;
  ui::TPanel* Panel2 = nullptr;
  ui::TLabel* Label1 = nullptr;
  ui::TPanel* Panel3 = nullptr;
  ui::TMemo* edSearch = nullptr;
  ui::TCheckBox* cbRegex = nullptr;

  // The Find command: refuses an empty phrase and an empty editor, then searches plainly or by
  // regular expression forward from the selection's end, wrapping when asked.
  void bFindClick(ui::TControl& sender);
  // Selects the phrase's next occurrence, or reports that there is none.
  void PlainFind(const std::string& text);
  // Selects the pattern's next match, or reports that there is none. Lets ERegex out for a
  // malformed pattern, for the framework to show. It searches a copy fetched afresh into the
  // command's copy, handed over.
  void RegexFind(std::string&& text);
};

// Shows "Could not find match" and, once the user closed it, removes the editor's selection.
void ReportNotFound();

// The one search window, or nullptr; owned here, created by plgShow, destroyed by plgWinFree.
extern TForm1* searchWindow;
// The id the host last passed to plgSetId; 0 until then.
extern int32_t pluginId;

// The window's form description, embedded at build time.
extern const char kForm1Description[];
