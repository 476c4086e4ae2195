// The search window TForm1: its controls as the form description names them, and the Find
// command behind its "&Find" button.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ui/Controls.h"

class TEditorText;

class TForm1 : public ui::TForm {
 public:
  // Builds the window's controls from its form description (no native window yet). The owner is
  // kept for the shape of the call only: the window has none.
  explicit TForm1(ui::TControl* owner);
  ~TForm1() override;

  // The controls, in declaration order; bound by name when the description is loaded.
  ui::TPanel* Panel1 = nullptr;
  ui::TButton* bFind = nullptr;
  ui::TCheckBox* cbWrap = nullptr;
  ui::TPanel* Panel2 = nullptr;
  ui::TLabel* Label1 = nullptr;
  ui::TPanel* Panel3 = nullptr;
  ui::TMemo* edSearch = nullptr;
  ui::TCheckBox* cbRegex = nullptr;

  // The Find command (FindCommand.cpp): refuses an empty phrase and an empty editor, then
  // searches plainly or by regular expression forward from the selection's end, wrapping when
  // asked. Nothing in the code calls it by name: the description's "OnClick = bFindClick"
  // binds it to the button, through the method registered under that name in the constructor.
  void bFindClick(ui::TControl& sender);
  // Selects the phrase's next occurrence in the text fetched, or reports that there is none.
  void PlainFind(const TEditorText& text, const std::string& phrase);
  // Selects the pattern's next match, or reports that there is none. Lets ERegex out for a
  // malformed pattern, for the framework to show. It searches the text fetched afresh into
  // `text`, the block of the command's fetch.
  void RegexFind(TEditorText& text, const std::string& phrase);

 private:
  // The blocks of the last Find (FindCommand.cpp), kept for the next one.
  struct TFindBlocks;
  std::unique_ptr<TFindBlocks> kept;
};

// Shows "Could not find match" and, once the user closed it, removes the editor's selection.
void ReportNotFound();

// The error box's text when memory runs out: compiling the phrase as a regular expression, or
// anything else of a Find (its copies of the document, the search).
extern const char kPatternMemoryMessage[];
extern const char kDocumentMemoryMessage[];

// The window's form description (SearchWindow.dfm), embedded at build time: its bytes and their
// count, followed by a NUL.
extern const char searchWindowFormText[];
extern const std::size_t searchWindowFormSize;
