// The search window: its controls and its one event handler bound by name to the fields and the
// method of TForm1, as the form description asks.
#include "SearchWindow.h"

#include "FindBlocks.h"
#include "ui/FormLoader.h"

TForm1::TForm1(ui::TControl*) : ui::TForm("Form1") {
  RegisterField("Panel1", Panel1);
  RegisterField("bFind", bFind);
  RegisterField("cbWrap", cbWrap);
  RegisterField("Panel2", Panel2);
  RegisterField("Label1", Label1);
  RegisterField("Panel3", Panel3);
  RegisterField("edSearch", edSearch);
  RegisterField("cbRegex", cbRegex);
  // The one hop that "find callers" cannot show: the description's "OnClick = bFindClick" looks
  // this name up, and the button's click reaches bFindClick through it.
  RegisterMethod("bFindClick", [this](ui::TControl& sender) { bFindClick(sender); });
  ui::LoadFormDescription(*this, std::string(searchWindowFormText, searchWindowFormSize));
}

// The blocks a Find kept go with the window.
TForm1::~TForm1() = default;
