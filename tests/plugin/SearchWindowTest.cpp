// The search window as its form description builds it, and the framework under it: layout and
// resizing, field and event binding, focus order, the description loader's errors, and the error
// box for an exception that escapes a click.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "search/SearchWindow.h"
#include "ui/Events.h"
#include "ui/FormLoader.h"
#include "ui/Forms.h"
#include "ui/headless/HeadlessBackend.h"

namespace {

using ui::TAlign;

// Position and size, as the form description states them, unlike ui::TRect, which holds right and
// bottom edges.
struct Bounds {
  int32_t left, top, width, height;
  bool operator==(const Bounds& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};
// Lets a failed EXPECT_EQ print readable values, such as "0,79 283x30".
std::ostream& operator<<(std::ostream& os, const Bounds& b) {
  return os << b.left << "," << b.top << " " << b.width << "x" << b.height;
}
Bounds Of(const ui::TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

TEST(SearchWindow, NewWindowState) {
  TForm1 f(nullptr);
  EXPECT_TRUE(f.cbWrap->Checked());
  EXPECT_FALSE(f.cbRegex->Checked());
  EXPECT_EQ(f.edSearch->Text(), "");
  EXPECT_FALSE(f.HandleAllocated());  // creating the object makes no native window
  // The first request for the handle creates the native window. The check states are read on both
  // sides of this call, because creation has to carry them over.
  f.Handle();
  EXPECT_TRUE(f.cbWrap->Checked());
  EXPECT_FALSE(f.cbRegex->Checked());
  EXPECT_FALSE(ui::headless::IsVisible(f.Handle()));  // created hidden
}

TEST(SearchWindow, DescriptionProperties) {
  TForm1 f(nullptr);
  EXPECT_EQ(f.Name(), "Form1");
  EXPECT_EQ(f.Caption(), "Form1");
  EXPECT_EQ(Of(f), (Bounds{1083, 199, 291, 143}));
  EXPECT_EQ(f.borderStyle, ui::TBorderStyle::bsSizeToolWin);
  EXPECT_EQ(f.color, ui::clBtnFace);
  EXPECT_EQ(f.font.name, "MS Shell Dlg 2");
  EXPECT_EQ(f.font.height, -11);
  EXPECT_EQ(f.font.charset, ui::DEFAULT_CHARSET);
  EXPECT_EQ(f.font.color, ui::clWindowText);
  EXPECT_EQ(f.font.style, 0u);
  EXPECT_EQ(f.pixelsPerInch, 96);
  EXPECT_EQ(f.textHeight, 13);

  // Fields in declaration order, each bound to the control of its name and kind.
  const char* fieldNames[] = {"Panel1", "bFind",  "cbWrap",   "Panel2",
                              "Label1", "Panel3", "edSearch", "cbRegex"};
  ASSERT_EQ(f.Fields().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(f.Fields()[i].name, fieldNames[i]);
  const ui::TControl* bound[] = {f.Panel1, f.bFind,  f.cbWrap,   f.Panel2,
                                 f.Label1, f.Panel3, f.edSearch, f.cbRegex};
  for (std::size_t i = 0; i < 8; ++i) {
    ASSERT_NE(bound[i], nullptr) << fieldNames[i];
    EXPECT_EQ(bound[i]->Name(), fieldNames[i]);
  }

  struct Expect {
    const ui::TControl* c;
    const ui::TControl* parent;
    Bounds bounds;
    TAlign align;
    int32_t tabOrder;
    const char* caption;
  };
  // The client area is 283 x 109. Panel2 takes the top 15 and Panel1 the bottom 30, so Panel1
  // starts at 109 - 30 = 79 and Panel3 gets the 64 between them. Bounds are relative to the
  // parent, which is why the memo filling Panel3 starts at 0,0. The label has tab order -1,
  // meaning no place in it.
  const Expect controls[] = {
      {f.Panel1, &f, {0, 79, 283, 30}, TAlign::alBottom, 0, ""},
      {f.bFind, f.Panel1, {2, 4, 83, 25}, TAlign::alNone, 0, "&Find"},
      {f.cbWrap, f.Panel1, {88, 8, 115, 17}, TAlign::alNone, 1, "Wrap at end of file"},
      {f.cbRegex, f.Panel1, {204, 8, 97, 17}, TAlign::alNone, 2, "Regex"},
      {f.Panel2, &f, {0, 0, 283, 15}, TAlign::alTop, 1, ""},
      {f.Label1, f.Panel2, {2, 0, 40, 13}, TAlign::alNone, -1, "Search: "},
      {f.Panel3, &f, {0, 15, 283, 64}, TAlign::alClient, 2, ""},
      {f.edSearch, f.Panel3, {0, 0, 283, 64}, TAlign::alClient, 0, ""},
  };
  for (const auto& e : controls) {
    SCOPED_TRACE(e.c->Name());
    EXPECT_EQ(e.c->Parent(), e.parent);
    EXPECT_EQ(Of(*e.c), e.bounds);
    EXPECT_EQ(e.c->Align(), e.align);
    EXPECT_EQ(e.c->TabOrder(), e.tabOrder);
    EXPECT_EQ(e.c->Caption(), e.caption);
  }
  for (const ui::TPanel* p : {f.Panel1, f.Panel2, f.Panel3})
    EXPECT_EQ(p->bevelOuter, ui::TBevelCut::bvNone) << p->Name();
  EXPECT_TRUE(f.bFind->isDefault);
  EXPECT_EQ(f.DefaultButton(), f.bFind);
  // The key is found whatever its case: 'f' matches although AccessKey reports 'F'.
  EXPECT_EQ(f.FindAccessKey('f'), f.bFind);
  EXPECT_EQ(ui::AccessKey("&Find"), 'F');
  EXPECT_EQ(ui::DisplayCaption("&Find"), "Find");
  EXPECT_TRUE(f.edSearch->wordWrap);
  EXPECT_TRUE(f.edSearch->wantReturns);
  EXPECT_EQ(f.edSearch->scrollBars, ui::TScrollStyle::ssNone);
  EXPECT_TRUE(static_cast<bool>(f.bFind->onClick));

  // Panel1 (tab order 0) holds the button and check boxes; Panel3 (2) the memo.
  std::vector<ui::TControl*> expectedOrder = {f.bFind, f.cbWrap, f.cbRegex, f.edSearch};
  // The list goes through the panels by their tab order and lists the controls inside each, not
  // the panels themselves. Panel2 (1) adds nothing, as it holds only the label.
  EXPECT_EQ(f.TabOrderList(), expectedOrder);
}

TEST(SearchWindow, ClientAreaAndResize) {
  TForm1 f(nullptr);
  ui::THandle h = f.Handle();
  // The frame takes 8 of the width and 34 of the height: 291 - 8 = 283, 143 - 34 = 109.
  EXPECT_EQ(f.ClientWidth(), 283);
  EXPECT_EQ(f.ClientHeight(), 109);

  struct Case {
    int32_t width, height;
    Bounds panel2, panel3, panel1, memo;
  };
  // For 391x243 the client area is 383 x 209, so Panel3 is 209 - 15 - 30 = 164 high and Panel1
  // starts at 15 + 164 = 179. The last case returns to the original size and must give the
  // original layout, so no error may build up from one resize to the next.
  const Case cases[] = {
      {391, 243, {0, 0, 383, 15}, {0, 15, 383, 164}, {0, 179, 383, 30}, {0, 0, 383, 164}},
      {200, 100, {0, 0, 192, 15}, {0, 15, 192, 21}, {0, 36, 192, 30}, {0, 0, 192, 21}},
      {291, 143, {0, 0, 283, 15}, {0, 15, 283, 64}, {0, 79, 283, 30}, {0, 0, 283, 64}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ASSERT_TRUE(ui::headless::Resize(h, c.width, c.height));
    EXPECT_EQ(Of(*f.Panel2), c.panel2);
    EXPECT_EQ(Of(*f.Panel3), c.panel3);
    EXPECT_EQ(Of(*f.Panel1), c.panel1);
    EXPECT_EQ(Of(*f.edSearch), c.memo);
    // The bottom bar's controls keep their places.
    EXPECT_EQ(Of(*f.bFind), (Bounds{2, 4, 83, 25}));
    EXPECT_EQ(Of(*f.cbRegex), (Bounds{204, 8, 97, 17}));
  }
}

TEST(SearchWindow, StatesLiveInTheWindow) {
  TForm1 f(nullptr);
  ui::THandle h = f.Handle();
  ui::THandle memo = ui::headless::FindControl(h, "edSearch")->Handle();
  ui::THandle regex = ui::headless::FindControl(h, "cbRegex")->Handle();
  // Text and check state are changed through native handles and read back through the form's
  // fields, so both must see the same state.
  EXPECT_TRUE(ui::headless::SetMemoText(memo, "a\r\nb"));
  EXPECT_TRUE(ui::headless::Click(regex));  // a click toggles a check box
  EXPECT_EQ(f.edSearch->Text(), "a\r\nb");
  EXPECT_EQ(f.edSearch->Lines(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(f.cbRegex->Checked());
  // Each helper refuses a handle of the wrong kind by returning false.
  EXPECT_FALSE(ui::headless::SetMemoText(regex, "x"));  // not a memo
  EXPECT_FALSE(ui::headless::SetChecked(memo, true));
}

TEST(Alignment, BarsDockInOrderAndTheClientTakesTheRest) {
  // Two bars on each edge: each docks next to the one before it in its current order, whatever
  // order the controls were created in.
  ui::TForm f("Layout");
  // Without a border the client area equals the form's bounds, so the expected numbers follow
  // straight from 300 x 200.
  f.borderStyle = ui::TBorderStyle::bsNone;
  // The bounds are set before the alignment because the position a control already has decides its
  // docking order: top1 at 0 docks before top2 at 10, although top2 is added first. The form owns
  // the panel; the returned pointer is only for the checks.
  auto add = [&](const char* name, TAlign a, int32_t left, int32_t top, int32_t w, int32_t h) {
    ui::TControl& c = f.AddChild(std::make_unique<ui::TPanel>(name));
    c.SetBounds(left, top, w, h);
    c.SetAlign(a);
    return &c;
  };
  ui::TControl* client = add("client", TAlign::alClient, 0, 0, 1, 1);
  ui::TControl* top2 = add("top2", TAlign::alTop, 0, 10, 5, 20);
  ui::TControl* top1 = add("top1", TAlign::alTop, 0, 0, 5, 10);
  ui::TControl* bottom1 = add("bottom1", TAlign::alBottom, 0, 190, 5, 10);
  ui::TControl* bottom2 = add("bottom2", TAlign::alBottom, 0, 160, 5, 30);
  ui::TControl* left = add("left", TAlign::alLeft, 0, 0, 40, 5);
  ui::TControl* right = add("right", TAlign::alRight, 0, 0, 25, 5);
  ui::TControl* loose = add("loose", TAlign::alNone, 7, 8, 9, 10);
  // The qualified name calls TControl's SetBounds itself, not a version the form class may have.
  f.TControl::SetBounds(0, 0, 300, 200);
  f.Realign();
  EXPECT_EQ(Of(*top1), (Bounds{0, 0, 300, 10}));
  EXPECT_EQ(Of(*top2), (Bounds{0, 10, 300, 20}));
  EXPECT_EQ(Of(*bottom1), (Bounds{0, 190, 300, 10}));
  EXPECT_EQ(Of(*bottom2), (Bounds{0, 160, 300, 30}));
  // Top and bottom bars dock first across the full width, leaving 200 - 30 - 40 = 130 in height
  // from 30 down. The side bars share that band, and the client gets 300 - 40 - 25 = 235 of its
  // width.
  EXPECT_EQ(Of(*left), (Bounds{0, 30, 40, 130}));
  EXPECT_EQ(Of(*right), (Bounds{275, 30, 25, 130}));
  EXPECT_EQ(Of(*client), (Bounds{40, 30, 235, 130}));
  EXPECT_EQ(Of(*loose), (Bounds{7, 8, 9, 10}));
  // Smaller than the bars: the client shrinks to nothing rather than to a negative size.
  f.TControl::SetBounds(0, 0, 50, 40);
  // The bars alone would leave 50 - 40 - 25 = -15 by 40 - 30 - 40 = -30; both are held at 0. No
  // Realign call precedes this, so the change of size must lay out the children by itself.
  EXPECT_EQ(Of(*client).width, 0);
  EXPECT_EQ(Of(*client).height, 0);
}

// A minimal form class for the loader's cases.
class TProbe : public ui::TForm {
 public:
  // The name must be the one in the description's first line, or loading is refused. The field
  // starts null and is filled by the loader. The method captures this, so a probe must stay where
  // it was constructed.
  TProbe() : ui::TForm("Probe") {
    RegisterField("b", b);
    RegisterMethod("bClick", [this](ui::TControl&) { ++clicks; });
  }
  ui::TButton* b = nullptr;
  int clicks = 0;
};

TEST(FormLoader, AcceptsEscapesAndExtraControls) {
  TProbe p;
  // Inside quotes, '' stands for one quote, and #9 between quoted parts adds the character with
  // code 9, so the pieces join to it's, a tab and x.
  ui::LoadFormDescription(p,
                          "object Probe: TProbe\n"
                          "  Width = 100\n  Height = 80\n"
                          "  Caption = 'it''s'#9'x'\n"
                          "  object b: TButton\n    Caption = '&&Go'\n    OnClick = bClick\n  end\n"
                          "  object extra: TLabel\n  end\n"
                          "end\n");
  EXPECT_EQ(p.Caption(), "it's\tx");
  ASSERT_NE(p.b, nullptr);
  // A doubled ampersand is a literal one: it marks no access key and is shown once.
  EXPECT_EQ(ui::AccessKey(p.b->Caption()), 0);
  EXPECT_EQ(ui::DisplayCaption(p.b->Caption()), "&Go");
  // A control without a field is accepted and can still be found by name; a field without a
  // control is an error.
  EXPECT_NE(p.FindControl("extra"), nullptr);
  p.Handle();
  // Clicks through the native handle, so this also proves that OnClick was bound to the registered
  // method.
  ui::headless::Click(p.b->Handle());
  EXPECT_EQ(p.clicks, 1);
}

TEST(FormLoader, RejectsMalformedDescriptions) {
  struct Case {
    const char* name;
    const char* text;
    const char* messagePart;
  };
  // Apart from its one fault, a description is kept valid where that matters: most include the
  // button b, since its absence is an error of its own. The message part ties the rejection to the
  // intended fault.
  const Case cases[] = {
      {"wrong form name", "object Other: TProbe\n  object b: TButton\n  end\nend\n", "not Other"},
      {"unknown property",
       "object Probe: TProbe\n  Colour = clBtnFace\n  object b: TButton\n  end\nend\n",
       "unknown property Colour"},
      {"unknown class", "object Probe: TProbe\n  object b: TListBox\n  end\nend\n",
       "unknown control class TListBox"},
      {"field of another kind", "object Probe: TProbe\n  object b: TLabel\n  end\nend\n",
       "another kind"},
      {"field without control", "object Probe: TProbe\nend\n", "no control for the field b"},
      {"unknown method",
       "object Probe: TProbe\n  object b: TButton\n    OnClick = nothing\n  end\nend\n",
       "no method nothing"},
      {"unterminated string", "object Probe: TProbe\n  Caption = 'open\nend\n",
       "unterminated string"},
      {"missing end", "object Probe: TProbe\n  object b: TButton\n  end\n", "'end' expected"},
      {"duplicate name",
       "object Probe: TProbe\n  object b: TButton\n  end\n  object b: TButton\n  end\nend\n",
       "a second control named b"},
      {"number where a string belongs",
       "object Probe: TProbe\n  Caption = 5\n  object b: TButton\n  end\nend\n", "takes a string"},
      {"character code too large", "object Probe: TProbe\n  Caption = #300\nend\n", "out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new probe for each case, so controls added before a load failed cannot affect the next
    // one.
    TProbe p;
    try {
      ui::LoadFormDescription(p, c.text);
      // Reached only when loading did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const ui::EFormDescription& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
  }
}

TEST(ErrorBox, FullStopRule) {
  struct Case {
    const char* message;
    const char* shown;
  };
  // A full stop is added when the last character sorts after '.' (0x2E). A closing parenthesis is
  // 0x29, so the first message stays as it is; a letter such as 'd' (0x64) gets one. The
  // comparison must be unsigned: as a signed char, 0xE9 would be negative and sort before '.'. An
  // empty message stays empty.
  const Case cases[] = {
      {"TRegex(comp): Unmatched [] (pos 2)", "TRegex(comp): Unmatched [] (pos 2)"},
      {"Access denied", "Access denied."},
      {"Done.", "Done."},
      {"dash-", "dash-"},  // '-' sorts before '.'
      {"comma,", "comma,"},
      {"slash/", "slash/."},  // '/' sorts after '.'
      {"digit 9", "digit 9."},
      {"caf\xE9", "caf\xE9."},  // an 8-bit character sorts after '.'
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::ErrorBoxMessage(c.message), c.shown) << c.message;
}

TEST(ErrorBox, ExceptionEscapingAClick) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    const char* shown;
  };
  // Messages from exception objects also pass through the full stop rule: "Disk full" gains one,
  // while the text ending in a parenthesis does not. A thrown int carries no message, so a fixed
  // text is shown.
  const Case cases[] = {
      {"std exception", [] { throw std::runtime_error("Disk full"); }, "Disk full."},
      {"message ending in a parenthesis", [] { throw std::logic_error("bad (pos 3)"); },
       "bad (pos 3)"},
      {"not an exception object", [] { throw 42; }, "Unknown exception."},
  };
  ui::TForm form("Guard");
  // AddChild takes ownership and returns a reference to the control; the cast holds because the
  // child was just built as a TButton.
  auto& button = static_cast<ui::TButton&>(form.AddChild(std::make_unique<ui::TButton>("b")));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Dialog records pile up across cases, and the check below expects exactly one.
    ui::headless::ClearDialogs();
    button.onClick = [&](ui::TControl&) { c.thrower(); };
    EXPECT_NO_THROW(ui::DispatchClick(button));
    ASSERT_EQ(ui::headless::Dialogs().size(), 1u);
    EXPECT_EQ(ui::headless::Dialogs()[0].kind, ui::headless::TDialogKind::Error);
    EXPECT_EQ(ui::headless::Dialogs()[0].title, ui::ApplicationTitle());
    EXPECT_EQ(ui::headless::Dialogs()[0].text, c.shown);
  }
  // A failing error box itself is swallowed too.
  ui::headless::ClearDialogs();
  // The responder runs when the error box is recorded, so its throw comes from inside the handling
  // of the first exception.
  ui::headless::SetDialogResponder([](const ui::headless::TDialogRecord&) { throw 1; });
  button.onClick = [](ui::TControl&) { throw std::runtime_error("x"); };
  EXPECT_NO_THROW(ui::DispatchClick(button));
  // The responder belongs to the backend, not to this test; left in place, it would throw at
  // dialogs in later tests.
  ui::headless::SetDialogResponder(nullptr);
}

}  // namespace
