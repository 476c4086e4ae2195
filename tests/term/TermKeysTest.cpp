// The terminal backend's keys: focus in tab order, editing the phrase, ticking, pressing the
// button, closing, and modal boxes that run until Enter. No terminal is needed: without one
// the backend draws nothing but handles keys and dialogs as it does on screen.
#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/FormLoader.h"
#include "ui/Forms.h"
#include "ui/terminal/TerminalBackend.h"
#include "ui/terminal/TerminalHost.h"

namespace {

// The search window's shape: a phrase box above a bar with a default button and two check
// boxes, tab orders chosen so that the bar comes first.
const char kDescription[] = R"(object Form1: TForm1
  Left = 100
  Top = 20
  Width = 291
  Height = 143
  BorderStyle = bsSizeToolWin
  Caption = 'Form1'
  object Panel1: TPanel
    Left = 0
    Top = 79
    Width = 283
    Height = 30
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 0
    object bFind: TButton
      Left = 2
      Top = 4
      Width = 83
      Height = 25
      Caption = '&Find'
      Default = True
      TabOrder = 0
      OnClick = bFindClick
    end
    object cbWrap: TCheckBox
      Left = 88
      Top = 8
      Width = 115
      Height = 17
      Caption = 'Wrap at end of file'
      Checked = True
      TabOrder = 1
    end
    object cbRegex: TCheckBox
      Left = 204
      Top = 8
      Width = 97
      Height = 17
      Caption = 'Regex'
      TabOrder = 2
    end
  end
  object Panel3: TPanel
    Left = 0
    Top = 0
    Width = 283
    Height = 64
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    object edSearch: TMemo
      Left = 0
      Top = 0
      Width = 283
      Height = 64
      Align = alClient
      TabOrder = 0
    end
  end
end
)";

constexpr int kCtrlQ = 17;

// Keys a modal box reads, and what the host saw of it.
struct ScriptedHost {
  std::deque<int> keys;
  int paints = 0;
  int reads = 0;
};
ScriptedHost script;

void Paint(void*) { ++script.paints; }
int ReadKey(void*) {
  ++script.reads;
  if (script.keys.empty()) return '\r';  // a script that ran out closes the box
  int k = script.keys.front();
  script.keys.pop_front();
  return k;
}

class TestForm : public ui::TForm {
 public:
  TestForm() : TForm("Form1") {
    RegisterField("Panel1", Panel1);
    RegisterField("bFind", bFind);
    RegisterField("cbWrap", cbWrap);
    RegisterField("cbRegex", cbRegex);
    RegisterField("Panel3", Panel3);
    RegisterField("edSearch", edSearch);
    RegisterMethod("bFindClick", [this](ui::TControl&) {
      ++clicks;
      if (onFind) onFind();
    });
    ui::LoadFormDescription(*this, kDescription);
  }
  ui::TPanel* Panel1 = nullptr;
  ui::TButton* bFind = nullptr;
  ui::TCheckBox* cbWrap = nullptr;
  ui::TCheckBox* cbRegex = nullptr;
  ui::TPanel* Panel3 = nullptr;
  ui::TMemo* edSearch = nullptr;
  int clicks = 0;
  std::function<void()> onFind;
};

class TermKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    script = ScriptedHost{};
    TvTermHost host{Paint, ReadKey, nullptr};
    tvtermAttach(&host);
    form.Show();
  }
  ui::TControl* Focus() { return ui::terminal::FocusedControl(form.Handle()); }
  void Type(const std::string& s) {
    for (char c : s) EXPECT_EQ(tvtermKey(static_cast<unsigned char>(c)), 1) << c;
  }
  TestForm form;
};

TEST_F(TermKeys, FocusStartsAtTheFirstTabStopAndCyclesBothWays) {
  std::vector<ui::TControl*> forward = {form.cbWrap, form.cbRegex, form.edSearch, form.bFind};
  EXPECT_EQ(Focus(), form.bFind);
  for (ui::TControl* want : forward) {
    EXPECT_EQ(tvtermKey('\t'), 1);
    EXPECT_EQ(Focus(), want);
  }
  std::vector<ui::TControl*> backward = {form.edSearch, form.cbRegex, form.cbWrap, form.bFind};
  for (ui::TControl* want : backward) {
    EXPECT_EQ(tvtermKey(KEY_BTAB), 1);
    EXPECT_EQ(Focus(), want);
  }
}

// What the host's hints follow: the focused control's kind, an open message box over it, and
// no window at all once it is hidden.
TEST_F(TermKeys, TheFocusKindFollowsTheFocusAndTheMessageBox) {
  const int forward[] = {TVTERM_FOCUS_CHECK, TVTERM_FOCUS_CHECK, TVTERM_FOCUS_TEXT,
                         TVTERM_FOCUS_BUTTON};
  EXPECT_EQ(tvtermFocus(), TVTERM_FOCUS_BUTTON);
  for (int want : forward) {
    tvtermKey('\t');
    EXPECT_EQ(tvtermFocus(), want);
  }
  int duringTheBox = -1;
  form.onFind = [&] { ui::ShowMessage("Could not find match"); };
  script.keys = {'x', '\r'};
  // The box asks the host for keys; the host asks where they go meanwhile.
  TvTermHost host{Paint,
                  [](void* seen) {
                    *static_cast<int*>(seen) = tvtermFocus();
                    return ReadKey(nullptr);
                  },
                  &duringTheBox};
  tvtermAttach(&host);
  tvtermKey('\r');
  EXPECT_EQ(duringTheBox, TVTERM_FOCUS_BOX);
  EXPECT_EQ(tvtermFocus(), TVTERM_FOCUS_BUTTON);
  tvtermKey(27);
  EXPECT_EQ(tvtermFocus(), TVTERM_FOCUS_NONE);
}

TEST_F(TermKeys, TypingEditsThePhraseAndEnterBreaksTheLine) {
  tvtermKey(KEY_BTAB);  // to the phrase box
  Type("a(b");
  Type("\r");
  Type("c d");
  tvtermKey(KEY_BACKSPACE);
  tvtermKey(KEY_LEFT);
  Type("\xE9");  // an ANSI letter beyond ASCII goes in as its byte
  EXPECT_EQ(form.edSearch->Text(), "a(b\r\nc\xE9 ");
  EXPECT_EQ(form.clicks, 0);  // Enter in the phrase box is no click
}

TEST_F(TermKeys, SpaceTicksTheFocusedCheckBoxOnly) {
  tvtermKey('\t');
  tvtermKey('\t');  // cbRegex
  EXPECT_FALSE(form.cbRegex->Checked());
  EXPECT_EQ(tvtermKey(' '), 1);
  EXPECT_TRUE(form.cbRegex->Checked());
  EXPECT_TRUE(form.cbWrap->Checked());
  tvtermKey(KEY_BTAB);  // cbWrap
  tvtermKey(' ');
  EXPECT_FALSE(form.cbWrap->Checked());
  EXPECT_TRUE(form.cbRegex->Checked());
  EXPECT_EQ(form.clicks, 0);
}

TEST_F(TermKeys, EnterAltFAndSpaceOnTheButtonRunFind) {
  struct Case {
    int tabs;  // from the button
    int key;
    int clicks;
  };
  const Case cases[] = {
      {0, '\r', 1},                  // Enter on the button
      {0, ' ', 1},                   // Space on the button
      {1, '\n', 1},                  // Enter on a check box: the default button
      {3, '\r', 0},                  // Enter in the phrase box: a line break
      {3, 'f' | TVTERM_KEY_ALT, 1},  // the access key, from anywhere
      {1, 'F' | TVTERM_KEY_ALT, 1},
      {0, 'x' | TVTERM_KEY_ALT, 0},  // no control has that access key
  };
  for (const Case& c : cases) {
    TestForm f;
    f.Show();
    for (int i = 0; i < c.tabs; ++i) tvtermKey('\t');
    ui::TControl* before = ui::terminal::FocusedControl(f.Handle());
    tvtermKey(c.key);
    EXPECT_EQ(f.clicks, c.clicks) << c.tabs << " " << c.key;
    EXPECT_EQ(ui::terminal::FocusedControl(f.Handle()), before) << "focus moved by a click";
  }
}

TEST_F(TermKeys, KeysTheWindowHasNoUseForGoToTheHost) {
  const int keys[] = {kCtrlQ, KEY_F(2), KEY_NPAGE, KEY_PPAGE, KEY_RESIZE, KEY_DOWN};
  for (int k : keys) EXPECT_EQ(tvtermKey(k), 0) << k;  // the button has the focus
}

TEST_F(TermKeys, EscHidesTheWindowKeepingItsStateAndShowBringsItBack) {
  tvtermKey(KEY_BTAB);
  Type("Holmes");
  EXPECT_EQ(tvtermKey(27), 1);
  EXPECT_FALSE(form.Showing());
  EXPECT_NE(form.Handle(), 0u);
  EXPECT_EQ(tvtermKey('x'), 0);  // nothing visible takes keys
  EXPECT_EQ(tvtermKey('\t'), 0);
  form.Show();
  EXPECT_EQ(Focus(), form.edSearch);
  Type("!");
  EXPECT_EQ(form.edSearch->Text(), "Holmes!");
}

TEST_F(TermKeys, TheLastShownWindowTakesTheKeys) {
  TestForm second;
  second.Show();
  tvtermKey('\r');
  EXPECT_EQ(second.clicks, 1);
  EXPECT_EQ(form.clicks, 0);
  form.Show();
  tvtermKey('\r');
  EXPECT_EQ(form.clicks, 1);
}

TEST_F(TermKeys, AMessageBoxHoldsTheClickUntilEnterAndRepaintsMeanwhile) {
  std::vector<std::string> log;
  form.onFind = [&] {
    ui::ShowMessage("Could not find match");
    log.push_back("after the box");
  };
  script.keys = {'x', KEY_RESIZE, kCtrlQ, '\r', 'y'};
  EXPECT_EQ(tvtermKey('\r'), 1);
  EXPECT_EQ(log, std::vector<std::string>{"after the box"});
  EXPECT_EQ(script.reads, 4);  // the box read until its Enter, and not a key further
  EXPECT_EQ(script.keys.size(), 1u);
  EXPECT_EQ(script.paints, 0);  // no terminal here: nothing is drawn
}

TEST_F(TermKeys, AnExceptionFromTheClickEndsInAnErrorBoxAndChangesNothing) {
  tvtermKey(KEY_BTAB);
  Type("(a");
  form.onFind = [] { throw std::runtime_error("TRegex(comp): missing ) (pos 2)"); };
  script.keys = {27};  // Esc closes a box as well as Enter
  EXPECT_EQ(tvtermKey('f' | TVTERM_KEY_ALT), 1);
  EXPECT_EQ(script.reads, 1);
  EXPECT_TRUE(form.Showing());  // that Esc closed the box, not the window
  EXPECT_EQ(form.edSearch->Text(), "(a");
  EXPECT_EQ(Focus(), form.edSearch);
}

TEST_F(TermKeys, TextAndTicksSetByTheProgramReachTheNativeControls) {
  form.edSearch->SetText("a\r\nb");
  form.cbRegex->SetChecked(true);
  tvtermKey(KEY_BTAB);
  Type("c");  // the caret stands at the end of the new text
  EXPECT_EQ(form.edSearch->Text(), "a\r\nbc");
  EXPECT_TRUE(form.cbRegex->Checked());
}

TEST(TermBackend, TheFormLaysOutInsideAOneCellFrame) {
  TestForm form;
  // 291 x 143 outer less one cell (5 x 13 pixels) on each side.
  EXPECT_EQ(form.ClientWidth(), 281);
  EXPECT_EQ(form.ClientHeight(), 117);
  EXPECT_EQ(form.Panel1->Top(), 87);
  EXPECT_EQ(form.Panel1->Height(), 30);
  EXPECT_EQ(form.edSearch->Height(), 87);
}

}  // namespace
