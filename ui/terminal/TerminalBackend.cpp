// The terminal backend: the plug-in's windows drawn with ncurses over the host's screen, and
// the keys the host hands over turned into the framework's events.
#include "TerminalBackend.h"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TermLayout.h"
#include "TermMemo.h"
#include "TerminalHost.h"
#include "ui/Backend.h"
#include "ui/Events.h"
#include "ui/Forms.h"
#include "ui/RecordedWindows.h"
#include "ui/terminal/Cp1252.h"

#define TVTERM_EXPORT extern "C" __attribute__((visibility("default")))

namespace ui {

namespace {

using tvterm::CellSpan;
using tvterm::TermMemo;

constexpr int kPairFace = 1;   // window background
constexpr int kPairField = 2;  // the phrase box
constexpr int kPairError = 3;  // the error box's icon

// What a native control holds that the user can change.
struct NativeControl {
  TControl* control = nullptr;
  TermMemo memo;
  bool checked = false;
};

struct NativeWindow {
  TForm* form = nullptr;
  TRect rect;
  bool visible = false;
  TControl* focus = nullptr;
};

// A cell rectangle on the screen, clipped to another when drawing.
struct Cells {
  int row = 0, column = 0, rows = 0, columns = 0;
  Cells Clip(const Cells& o) const {
    int r0 = std::max(row, o.row), c0 = std::max(column, o.column);
    int r1 = std::min(row + rows, o.row + o.rows),
        c1 = std::min(column + columns, o.column + o.columns);
    return {r0, c0, std::max(0, r1 - r0), std::max(0, c1 - c0)};
  }
  bool Has(int r, int c) const {
    return r >= row && r < row + rows && c >= column && c < column + columns;
  }
};

bool Terminal() { return stdscr != nullptr; }

attr_t Pair(int pair) { return has_colors() ? COLOR_PAIR(pair) : A_NORMAL; }

// Writes text from (row, column), dropping whatever falls outside `clip`.
void PutText(const Cells& clip, int row, int column, const std::string& text, attr_t attr,
             std::size_t underlined = std::string::npos) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = column + static_cast<int>(i);
    if (!clip.Has(row, c)) continue;
    char32_t u = tvterm::Cp1252ToUnicode(static_cast<unsigned char>(text[i]));
    if (u < 0x20 || u == 0x7F || u == 0) u = '.';
    wchar_t w[2] = {static_cast<wchar_t>(u), 0};
    cchar_t cell;
    // A wide cell carries its colour pair apart from its attributes.
    attr_t a = (attr & ~A_COLOR) | (i == underlined ? A_UNDERLINE : 0);
    setcchar(&cell, w, a, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
    mvadd_wch(row, c, &cell);
  }
}

void Fill(const Cells& cells, attr_t attr) {
  std::string blanks(static_cast<std::size_t>(std::max(0, cells.columns)), ' ');
  for (int r = 0; r < cells.rows; ++r) PutText(cells, cells.row + r, cells.column, blanks, attr);
}

void Frame(const Cells& box, attr_t attr) {
  if (box.rows < 2 || box.columns < 2) return;
  Cells screen{0, 0, LINES, COLS};
  auto put = [&](int r, int c, chtype ch) {
    if (screen.Has(r, c)) mvaddch(r, c, ch | attr);
  };
  int r1 = box.row + box.rows - 1, c1 = box.column + box.columns - 1;
  for (int c = box.column + 1; c < c1; ++c) {
    put(box.row, c, ACS_HLINE);
    put(r1, c, ACS_HLINE);
  }
  for (int r = box.row + 1; r < r1; ++r) {
    put(r, box.column, ACS_VLINE);
    put(r, c1, ACS_VLINE);
  }
  put(box.row, box.column, ACS_ULCORNER);
  put(box.row, c1, ACS_URCORNER);
  put(r1, box.column, ACS_LLCORNER);
  put(r1, c1, ACS_LRCORNER);
}

bool IsEnter(int key) { return key == '\r' || key == '\n' || key == KEY_ENTER; }

class TerminalBackend : public TRecordedWindowsBackend<NativeWindow> {
 public:
  // --- TBackend ----------------------------------------------------------------------
  THandle CreateNativeWindow(TForm& form) override {
    THandle h = Assign(form);
    NativeWindow& w = AddWindow(h, form);
    std::vector<TControl*> order = form.TabOrderList();
    // As a dialog does when it opens: the first control in tab order has the focus.
    w.focus = order.empty() ? nullptr : order.front();
    return h;
  }

  void DestroyNativeWindow(TForm& form) override {
    Forget(form);
    THandle h = form.TControl::Handle();
    windows_.erase(h);
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), h), zOrder_.end());
  }

  void ShowNativeWindow(TForm& form) override {
    THandle h = form.TControl::Handle();
    auto it = windows_.find(h);
    if (it == windows_.end()) return;
    it->second.visible = true;
    zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), h), zOrder_.end());
    zOrder_.push_back(h);
  }

  // A moved window is drawn at the next paint, which every key is followed by.

  TFrameExtents FrameExtents(TBorderStyle style) override {
    // The terminal draws every border one cell wide (the caption sits in the top border), so
    // the client area is the outer rectangle less one cell on each side.
    if (style == TBorderStyle::bsNone) return {};
    return {TVTERM_CELL_WIDTH_PX, TVTERM_CELL_HEIGHT_PX, TVTERM_CELL_WIDTH_PX,
            TVTERM_CELL_HEIGHT_PX};
  }

  void ControlBoundsChanged(TControl&) override {}  // placed from the model at every paint

  std::string ReadMemoText(const TMemo& memo) override {
    NativeControl* n = Native(memo);
    return n ? n->memo.Text() : memo.ModelText();
  }
  void WriteMemoText(TMemo& memo, const std::string& text) override {
    memo.SetModelText(text);
    if (NativeControl* n = Native(memo)) n->memo.SetText(text);
  }
  bool ReadChecked(const TCheckBox& box) override {
    NativeControl* n = Native(box);
    return n ? n->checked : box.ModelChecked();
  }
  void WriteChecked(TCheckBox& box, bool checked) override {
    box.SetModelChecked(checked);
    if (NativeControl* n = Native(box)) n->checked = checked;
  }

  void ShowMessageDialog(const std::string& text) override {
    RunModal(ApplicationTitle(), text, false);
  }
  void ShowErrorBox(const std::string& title, const std::string& message) override {
    RunModal(title, message, true);
  }

  // --- The hand-over with the host --------------------------------------------------------
  void Attach(const TvTermHost& h) {
    host_ = h;
    attached_ = true;
    if (Terminal() && has_colors()) {
      start_color();
      use_default_colors();
      init_pair(kPairFace, COLOR_BLACK, COLOR_WHITE);
      init_pair(kPairField, COLOR_WHITE, COLOR_BLUE);
      init_pair(kPairError, COLOR_WHITE, COLOR_RED);
    }
  }

  bool Key(int key) {
    NativeWindow* w = Front();
    if (!w) return false;
    TForm& form = *w->form;
    if (key & TVTERM_KEY_ALT) {
      int plain = key & ~TVTERM_KEY_ALT;
      if (plain <= 0 || plain > 255) return false;
      TControl* target = form.FindAccessKey(static_cast<char>(plain));
      if (!target) return false;
      Activate(*target);
      return true;
    }
    switch (key) {
      case 27:
        DispatchClose(form);
        return true;
      case '\t':
        MoveFocus(*w, +1);
        return true;
      case KEY_BTAB:
        MoveFocus(*w, -1);
        return true;
      default:
        break;
    }
    TControl* focus = w->focus;
    if (focus && focus->Kind() == TControlKind::Memo)
      if (MemoKey(*static_cast<TMemo*>(focus), key)) return true;
    if (IsEnter(key)) {
      TControl* target =
          focus && focus->Kind() == TControlKind::Button ? focus : form.DefaultButton();
      if (target) Activate(*target);
      return true;
    }
    if (key == ' ' && focus) {
      Activate(*focus);
      return true;
    }
    return false;
  }

  int FocusKind() {
    if (modal_ > 0) return TVTERM_FOCUS_BOX;
    NativeWindow* w = Front();
    if (!w) return TVTERM_FOCUS_NONE;
    if (!w->focus) return TVTERM_FOCUS_OTHER;
    switch (w->focus->Kind()) {
      case TControlKind::Memo:
        return TVTERM_FOCUS_TEXT;
      case TControlKind::CheckBox:
        return TVTERM_FOCUS_CHECK;
      case TControlKind::Button:
        return TVTERM_FOCUS_BUTTON;
      default:
        return TVTERM_FOCUS_OTHER;
    }
  }

  TControl* Focus(THandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second.focus;
  }

  bool Covers(int row, int column) {
    for (auto& entry : windows_)
      if (entry.second.visible && WindowCells(entry.second).Has(row, column)) return true;
    return false;
  }

  bool Paint() {
    if (!Terminal() || !attached_) return false;
    bool cursor = false;
    for (THandle h : zOrder_) {
      auto it = windows_.find(h);
      if (it != windows_.end() && it->second.visible) cursor = PaintWindow(it->second);
    }
    return cursor;
  }

 private:
  // --- Handles and native state ---------------------------------------------------------
  THandle Assign(TControl& c) {
    next_ += 4;  // never 0 and never reused, like the headless backend's
    c.SetNativeHandle(next_);
    auto native = std::make_unique<NativeControl>();
    native->control = &c;
    if (c.Kind() == TControlKind::Memo) native->memo.SetText(static_cast<TMemo&>(c).ModelText());
    if (c.Kind() == TControlKind::CheckBox)
      native->checked = static_cast<TCheckBox&>(c).ModelChecked();
    c.nativeData = native.get();
    natives_[next_] = std::move(native);
    for (auto& child : c.Children()) Assign(*child);
    return c.TControl::Handle();
  }

  void Forget(TControl& c) {
    // The model keeps what the user typed and ticked, so a window created later from the same
    // form would start from it.
    if (NativeControl* n = Native(c)) {
      if (c.Kind() == TControlKind::Memo) static_cast<TMemo&>(c).SetModelText(n->memo.Text());
      if (c.Kind() == TControlKind::CheckBox)
        static_cast<TCheckBox&>(c).SetModelChecked(n->checked);
    }
    natives_.erase(c.TControl::Handle());
    for (auto& child : c.Children()) Forget(*child);
  }

  NativeControl* Native(const TControl& c) {
    auto it = natives_.find(c.TControl::Handle());
    return it == natives_.end() ? nullptr : it->second.get();
  }

  NativeWindow* Front() {
    for (auto h = zOrder_.rbegin(); h != zOrder_.rend(); ++h) {
      auto it = windows_.find(*h);
      if (it != windows_.end() && it->second.visible) return &it->second;
    }
    return nullptr;
  }

  // --- Keys -------------------------------------------------------------------------------
  void MoveFocus(NativeWindow& w, int step) {
    std::vector<TControl*> order = w.form->TabOrderList();
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), w.focus);
    int n = static_cast<int>(order.size());
    int i = at == order.end() ? (step > 0 ? -1 : 0) : static_cast<int>(at - order.begin());
    w.focus = order[static_cast<std::size_t>(((i + step) % n + n) % n)];
  }

  // A click by keyboard: a check box toggles, then the click runs. The focus stays where it
  // was, so after Alt-F or Enter the user goes on typing in the phrase box. The click may show
  // modal boxes, hide the window or even destroy it, so nothing of the window is touched
  // afterwards.
  void Activate(TControl& target) {
    if (target.Kind() == TControlKind::Memo) return;
    if (target.Kind() == TControlKind::CheckBox)
      if (NativeControl* n = Native(target)) n->checked = !n->checked;
    DispatchClick(target);
  }

  bool MemoKey(TMemo& memo, int key) {
    NativeControl* n = Native(memo);
    if (!n) return false;
    TermMemo& m = n->memo;
    std::size_t width = MemoWidth(memo);
    if (IsEnter(key)) {
      if (!memo.wantReturns) return false;
      m.LineBreak();
      return true;
    }
    switch (key) {
      case KEY_BACKSPACE:
      case 127:
      case 8:
        m.Backspace();
        return true;
      case KEY_DC:
        m.Delete();
        return true;
      case KEY_LEFT:
        m.Left();
        return true;
      case KEY_RIGHT:
        m.Right();
        return true;
      case KEY_UP:
        m.Up(width);
        return true;
      case KEY_DOWN:
        m.Down(width);
        return true;
      case KEY_HOME:
        m.Home(width);
        return true;
      case KEY_END:
        m.End(width);
        return true;
      default:
        break;
    }
    if (key >= 0x20 && key <= 0xFF && key != 0x7F) {
      m.Type(static_cast<char>(key));
      return true;
    }
    return false;
  }

  // --- Geometry ---------------------------------------------------------------------------
  // The window's cells on the screen: where MoveWindow put it, moved back onto a terminal
  // that became too small for it, so that it never ends up out of reach.
  Cells WindowCells(const NativeWindow& w) const {
    CellSpan cols = tvterm::ColumnsOf(w.rect.left, w.rect.Width());
    CellSpan rows = tvterm::RowsOf(w.rect.top, w.rect.Height());
    return {tvterm::KeepOnScreen(rows.first, rows.count, LINES),
            tvterm::KeepOnScreen(cols.first, cols.count, COLS), rows.count, cols.count};
  }

  static Cells ClientCells(const Cells& window, const TForm& form) {
    if (form.borderStyle == TBorderStyle::bsNone) return window;
    return {window.row + 1, window.column + 1, std::max(0, window.rows - 2),
            std::max(0, window.columns - 2)};
  }

  // A control's cells: its bounds summed up to the form's client area, each edge rounded.
  static Cells ControlCells(const Cells& client, const TControl& c) {
    int32_t left = 0, top = 0;
    for (const TControl* p = &c; p && p->Kind() != TControlKind::Form; p = p->Parent()) {
      left += p->Left();
      top += p->Top();
    }
    CellSpan cols = tvterm::ColumnsOf(left, c.Width());
    CellSpan rows = tvterm::RowsOf(top, c.Height());
    // One row at least: a caption 17 pixels high still needs a line to be read.
    return {client.row + rows.first, client.column + cols.first, std::max(1, rows.count),
            cols.count};
  }

  // The width the phrase box is drawn with: caret movement must wrap its rows the same way.
  static std::size_t MemoWidth(const TMemo& memo) {
    return static_cast<std::size_t>(std::max(1, ControlCells(Cells{}, memo).columns));
  }

  // --- Drawing ----------------------------------------------------------------------------
  bool PaintWindow(NativeWindow& w) {
    TForm& form = *w.form;
    Cells screen{0, 0, LINES, COLS};
    Cells outer = WindowCells(w);
    Cells client = ClientCells(outer, form).Clip(screen);
    attr_t face = Pair(kPairFace);
    Fill(outer.Clip(screen), face);
    if (form.borderStyle != TBorderStyle::bsNone) {
      Frame(outer, face);
      Cells top{outer.row, outer.column + 1, 1, std::max(0, outer.columns - 2)};
      PutText(top.Clip(screen), outer.row, outer.column + 2, " " + form.Caption() + " ", face);
      // The caption's close button; Esc presses it.
      PutText(top.Clip(screen), outer.row, outer.column + outer.columns - 5, "[x]", face);
    }
    cursorRow_ = cursorColumn_ = -1;
    PaintChildren(w, form, client, face);
    if (cursorRow_ >= 0) {
      move(cursorRow_, cursorColumn_);
      return true;
    }
    return false;
  }

  // The cells a control's drawing takes from its left edge: a caption in cells is wider than in
  // the pixels of a proportional font, so a check box may fill its control to the last cell.
  static int DrawnColumns(const TControl& c, const Cells& cells) {
    switch (c.Kind()) {
      case TControlKind::Label:
        return static_cast<int>(DisplayCaption(c.Caption()).size());
      case TControlKind::CheckBox:
        return 4 + static_cast<int>(DisplayCaption(c.Caption()).size());
      default:
        return cells.columns;
    }
  }

  // Draws the children of `parent` in order. A control that would start where its left
  // neighbour's drawing ends, or inside it, is drawn one cell past it, where the client area has
  // room, so that the two read apart: "[x] Wrap at end of file [ ] Regex", not "file[ ] Regex".
  void PaintChildren(NativeWindow& w, TControl& parent, const Cells& client, attr_t face) {
    bool havePrevious = false;
    Cells previousCells;
    int previousEnd = 0;
    for (auto& child : parent.Children()) {
      if (!child->Visible()) continue;
      Cells cells = ControlCells(client, *child);
      const int drawn = DrawnColumns(*child, cells);
      const bool sameRows = havePrevious && cells.row < previousCells.row + previousCells.rows &&
                            previousCells.row < cells.row + cells.rows;
      const int gap = previousEnd + 1 - cells.column;
      if (sameRows && gap > 0 && cells.column + gap + drawn <= client.column + client.columns)
        cells.column += gap;
      PaintControl(w, *child, cells, client, face);
      previousCells = cells;
      havePrevious = true;
      previousEnd = cells.column + drawn;
    }
  }

  void PaintControl(NativeWindow& w, TControl& c, const Cells& cells, const Cells& client,
                    attr_t face) {
    Cells clip = cells.Clip(client);
    bool focused = w.focus == &c;
    std::string caption = DisplayCaption(c.Caption());
    std::size_t accessAt = std::string::npos;
    if (char key = AccessKey(c.Caption())) {
      for (std::size_t i = 0; i < caption.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(caption[i])) ==
            static_cast<unsigned char>(key)) {
          accessAt = i;
          break;
        }
    }
    NativeControl* n = Native(c);
    switch (c.Kind()) {
      case TControlKind::Label:
        PutText(clip, cells.row, cells.column, caption, face, accessAt);
        break;
      case TControlKind::CheckBox: {
        bool checked = n ? n->checked : static_cast<TCheckBox&>(c).ModelChecked();
        PutText(clip, cells.row, cells.column, checked ? "[x] " : "[ ] ", face);
        PutText(clip, cells.row, cells.column + 4, caption, focused ? face | A_REVERSE : face,
                accessAt);
        if (focused) PlaceCursor(clip, cells.row, cells.column + 1);  // on the mark
        break;
      }
      case TControlKind::Button: {
        std::string text = "[ " + caption + " ]";
        int pad = std::max(0, (cells.columns - static_cast<int>(text.size())) / 2);
        attr_t attr =
            face | (static_cast<TButton&>(c).isDefault ? A_BOLD : 0) | (focused ? A_REVERSE : 0);
        PutText(clip, cells.row, cells.column + pad, text, attr,
                accessAt == std::string::npos ? accessAt : accessAt + 2);
        if (focused) PlaceCursor(clip, cells.row, cells.column + pad + 2);  // on the caption
        break;
      }
      case TControlKind::Memo:
        if (n) PaintMemo(n->memo, cells, clip, focused);
        break;
      default:
        break;
    }
    PaintChildren(w, c, client, face);
  }

  // Where the terminal's cursor stands after the paint: at the focused control, so that the
  // user sees where keys go, a button or a check box as much as the phrase box.
  void PlaceCursor(const Cells& clip, int row, int column) {
    if (!clip.Has(row, column)) return;
    cursorRow_ = row;
    cursorColumn_ = column;
  }

  void PaintMemo(TermMemo& memo, const Cells& cells, const Cells& clip, bool focused) {
    attr_t field = has_colors() ? Pair(kPairField) : A_UNDERLINE;
    Fill(clip, field);
    std::size_t width = static_cast<std::size_t>(std::max(1, cells.columns));
    std::size_t height = static_cast<std::size_t>(std::max(1, cells.rows));
    std::size_t first = memo.ScrollFor(width, height);
    std::vector<TermMemo::Row> rows = memo.Layout(width);
    for (std::size_t i = 0; i < height && first + i < rows.size(); ++i) {
      const TermMemo::Row& r = rows[first + i];
      PutText(clip, cells.row + static_cast<int>(i), cells.column,
              memo.Text().substr(r.start, r.end - r.start), field);
    }
    if (!focused) return;
    std::size_t row = 0, column = 0;
    memo.CaretCell(width, row, column);
    PlaceCursor(clip, cells.row + static_cast<int>(row - first),
                cells.column + static_cast<int>(std::min(column, width - 1)));
  }

  // --- Modal boxes ------------------------------------------------------------------------
  // A message box runs its own loop, as a modal dialog runs a nested message loop: the host's
  // screen and the windows are repainted under it (a resize included) until it is closed.
  void RunModal(const std::string& title, const std::string& text, bool error) {
    if (!attached_ || !host_.readKey) return;
    // While the box is open the host's hints are the box's.
    struct TModal {
      int& depth;
      explicit TModal(int& d) : depth(d) { ++depth; }
      ~TModal() { --depth; }
    } modal(modal_);
    for (;;) {
      if (Terminal()) {
        if (host_.paint) host_.paint(host_.context);
        Paint();
        PaintBox(title, text, error);
        curs_set(0);
        refresh();
      }
      int key = host_.readKey(host_.context);
      if (IsEnter(key) || key == 27 || key == ' ') return;
    }
  }

  void PaintBox(const std::string& title, const std::string& text, bool error) {
    const std::string icon = error ? "(X) " : "";
    int room = std::max(10, std::min(COLS - 6, 64));
    std::vector<std::string> lines =
        tvterm::WrapMessage(text, static_cast<std::size_t>(room - static_cast<int>(icon.size())));
    int inner = static_cast<int>(title.size()) + 2;
    for (auto& l : lines) inner = std::max(inner, static_cast<int>(icon.size() + l.size()));
    inner = std::max(inner, 8);
    Cells box{0, 0, static_cast<int>(lines.size()) + 5, inner + 4};
    box.row = std::max(0, (LINES - box.rows) / 2);
    box.column = std::max(0, (COLS - box.columns) / 2);
    Cells screen{0, 0, LINES, COLS};
    attr_t face = Pair(kPairFace);
    Fill(box.Clip(screen), face);
    Frame(box, face);
    Cells inside = Cells{box.row, box.column + 1, box.rows, box.columns - 2}.Clip(screen);
    if (!title.empty()) PutText(inside, box.row, box.column + 2, " " + title + " ", face);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int row = box.row + 2 + static_cast<int>(i);
      if (i == 0 && error) PutText(inside, row, box.column + 2, icon, Pair(kPairError) | A_BOLD);
      PutText(inside, row, box.column + 2 + static_cast<int>(icon.size()), lines[i], face);
    }
    const std::string ok = "[ OK ]";
    PutText(inside, box.row + box.rows - 2, box.column + (box.columns - 6) / 2, ok,
            face | A_REVERSE | A_BOLD);
  }

  std::map<THandle, std::unique_ptr<NativeControl>> natives_;
  std::vector<THandle> zOrder_;  // back to front
  THandle next_ = 0x20000;
  TvTermHost host_{};
  bool attached_ = false;
  int cursorRow_ = -1, cursorColumn_ = -1;
  int modal_ = 0;  // message boxes open, one inside another's click at most in practice
};

TerminalBackend& Instance() {
  static TerminalBackend backend;
  return backend;
}

}  // namespace

TBackend& Backend() { return Instance(); }

namespace terminal {
TControl* FocusedControl(THandle window) { return Instance().Focus(window); }
}  // namespace terminal

}  // namespace ui

// The hand-over functions run framework code (a click, a close); the framework guards those,
// and these guards catch whatever might still escape, so that nothing unwinds into the host.
TVTERM_EXPORT void tvtermAttach(const TvTermHost* host) {
  try {
    if (host) ui::Instance().Attach(*host);
  } catch (...) {
  }
}

TVTERM_EXPORT int tvtermKey(int key) {
  try {
    return ui::Instance().Key(key) ? 1 : 0;
  } catch (...) {
    return 1;
  }
}

TVTERM_EXPORT int tvtermPaint(void) {
  try {
    return ui::Instance().Paint() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

TVTERM_EXPORT int tvtermFocus(void) {
  try {
    return ui::Instance().FocusKind();
  } catch (...) {
    return TVTERM_FOCUS_NONE;
  }
}

TVTERM_EXPORT int tvtermCovers(int row, int column) {
  try {
    return ui::Instance().Covers(row, column) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
