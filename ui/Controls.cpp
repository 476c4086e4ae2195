// The control tree, its alignment layout, and the form's handle and visibility.
#include "Controls.h"

#include <algorithm>
#include <cctype>

#include "Backend.h"

namespace ui {

TControl::TControl(TControlKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

TControl::~TControl() = default;

bool TControl::TabStop() const {
  return kind_ == TControlKind::Memo || kind_ == TControlKind::CheckBox ||
         kind_ == TControlKind::Button;
}

// The new bounds are stored before anything is told of them, because the backend and Realign read
// them from the model. A mere move skips Realign, since children are placed relative to this
// control.
void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  bool changed = left != left_ || top != top_ || width != width_ || height != height_;
  bool resized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (changed) NotifyBoundsChanged();
  if (resized) Realign();
}

void TControl::SetAlign(TAlign a) { align_ = a; }

// Takes ownership and sets the parent link. The returned reference stays good when more children
// are added, because the vector moves only the pointers. No layout happens here; an aligned child
// gets its place at the next Realign.
TControl& TControl::AddChild(std::unique_ptr<TControl> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  return *children_.back();
}

// Climbs to the root of the tree, and gives nullptr while that root is not a form, as for a panel
// not yet added to one.
TForm* TControl::OwnerForm() {
  TControl* c = this;
  while (c->parent_) c = c->parent_;
  return c->kind_ == TControlKind::Form ? static_cast<TForm*>(c) : nullptr;
}

// Searches depth first, each child's whole subtree before the next sibling, so of two controls
// with the same name the first in that order wins. The control itself is not tested.
TControl* TControl::FindControl(const std::string& name) {
  for (auto& child : children_) {
    if (child->name_ == name) return child.get();
    if (TControl* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

void TControl::NotifyBoundsChanged() {
  // The form's own rectangle goes to the backend through MoveWindow; only children are reported
  // here, and only once their native windows exist.
  if (kind_ == TControlKind::Form || handle_ == 0) return;
  Backend().ControlBoundsChanged(*this);
}

void TControl::Realign() {
  // l, t, r and b bound the space still free, and each docked bar moves one edge inwards. In a 200
  // by 100 area, a top bar 20 high, a bottom bar 10 high and a left bar 50 wide leave the client
  // control at 50, 20 with size 150 by 70. Top and bottom bars come first and so span the full
  // width; side bars fit between them.
  int32_t l = 0, t = 0, r = ClientWidth(), b = ClientHeight();
  auto aligned = [this](TAlign a) {
    // Hidden controls are left out: they take up no space and keep their old bounds.
    std::vector<TControl*> list;
    for (auto& c : children_)
      if (c->align_ == a && c->visible_) list.push_back(c.get());
    return list;
  };
  // Bars dock in the order of their current places, so a description's layout survives a
  // realignment: the topmost top bar first, the lowest bottom bar first.
  auto tops = aligned(TAlign::alTop);
  std::stable_sort(tops.begin(), tops.end(),
                   [](TControl* x, TControl* y) { return x->top_ < y->top_; });
  for (TControl* c : tops) {
    // The width is clamped so that bars wider than the parent can't produce a negative size; the
    // heights and widths below are clamped for the same reason.
    c->SetBounds(l, t, std::max(r - l, 0), c->height_);
    t += c->height_;
  }
  auto bottoms = aligned(TAlign::alBottom);
  std::stable_sort(bottoms.begin(), bottoms.end(), [](TControl* x, TControl* y) {
    // Compares lower edges, not tops, so that bars of different heights keep their order. Equal
    // edges keep creation order through the stable sort.
    return x->top_ + x->height_ > y->top_ + y->height_;
  });
  for (TControl* c : bottoms) {
    b -= c->height_;
    c->SetBounds(l, b, std::max(r - l, 0), c->height_);
  }
  auto lefts = aligned(TAlign::alLeft);
  std::stable_sort(lefts.begin(), lefts.end(),
                   [](TControl* x, TControl* y) { return x->left_ < y->left_; });
  for (TControl* c : lefts) {
    c->SetBounds(l, t, c->width_, std::max(b - t, 0));
    l += c->width_;
  }
  auto rights = aligned(TAlign::alRight);
  std::stable_sort(rights.begin(), rights.end(), [](TControl* x, TControl* y) {
    return x->left_ + x->width_ > y->left_ + y->width_;
  });
  for (TControl* c : rights) {
    // The edge moves before the bar is placed, since SetBounds wants the left side: with r at 200,
    // a bar 30 wide goes to 170.
    r -= c->width_;
    c->SetBounds(r, t, c->width_, std::max(b - t, 0));
  }
  for (TControl* c : aligned(TAlign::alClient))
    c->SetBounds(l, t, std::max(r - l, 0), std::max(b - t, 0));
  // Children whose own size did not change still lay out their children (a first realignment
  // after loading starts from the description's bounds).
  for (auto& c : children_) c->Realign();
}

std::string TMemo::Text() const {
  if (Handle() != 0) return Backend().ReadMemoText(*this);
  return text_;
}

void TMemo::SetText(const std::string& text) {
  // The model is written even when a native window exists, so the value is there for Text() to
  // return once the handle is gone.
  text_ = text;
  if (Handle() != 0) Backend().WriteMemoText(*this, text);
}

std::vector<std::string> TMemo::Lines() const {
  std::vector<std::string> lines;
  std::string text = Text();
  // Without this, empty text would come out of the loop as one empty line instead of none.
  if (text.empty()) return lines;
  std::size_t from = 0;
  for (;;) {
    std::size_t at = text.find("\r\n", from);
    if (at == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    // "a\r\nb" is cut at 1 and the search goes on at 3. A break at the very end yields a last
    // empty line, and a lone CR or LF stays inside its line.
    lines.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return lines;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The break goes between lines only, so Lines() doesn't read back an extra empty one at the
    // end.
    if (i) text += "\r\n";
    text += lines[i];
  }
  SetText(text);
}

bool TCheckBox::Checked() const {
  if (Handle() != 0) return Backend().ReadChecked(*this);
  return checked_;
}

void TCheckBox::SetChecked(bool c) {
  checked_ = c;
  if (Handle() != 0) Backend().WriteChecked(*this, c);
}

char AccessKey(const std::string& caption) {
  // Written as i + 1 < size() because size() - 1 would wrap round for an empty caption. A lone "&"
  // at the end marks nothing.
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      // Steps over both characters of the pair, so that its second "&" isn't taken for a marker:
      // "A&&B &c" gives 'C'.
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

std::string DisplayCaption(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // "&X" shows X (underlined by a native backend), "&&" shows one "&".
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    out += caption[i];
  }
  return out;
}

TForm::TForm(std::string name) : TControl(TControlKind::Form, std::move(name)) {}

namespace {
void ClearHandles(TControl& c) {
  c.SetNativeHandle(0);
  // Only drops the pointer; whatever it pointed to is not freed here.
  c.nativeData = nullptr;
  for (auto& child : c.Children()) ClearHandles(*child);
}
}  // namespace

TForm::~TForm() {
  // Asks HandleAllocated rather than Handle(), which would create a window just to destroy it. The
  // children are still alive at this point, so the backend can walk the whole tree.
  if (!HandleAllocated()) return;
  // A destructor must not throw: a failing backend leaves the native window behind rather than
  // taking the host down.
  try {
    Backend().DestroyNativeWindow(*this);
  } catch (...) {
  }
  ClearHandles(*this);
}

THandle TForm::Handle() {
  if (!HandleAllocated()) {
    THandle h = Backend().CreateNativeWindow(*this);
    // A backend that gave up halfway may have set handles on some controls already; these are
    // wiped so that no control seems to have a window. The next call tries again.
    if (h == 0) ClearHandles(*this);
  }
  return TControl::Handle();
}

void TForm::Show() {
  // Handle() creates the window on first use. If the platform refuses, the form doesn't count as
  // showing.
  if (Handle() == 0) return;
  Backend().ShowNativeWindow(*this);
  showing_ = true;
}

void TForm::Hide() {
  if (HandleAllocated()) Backend().HideNativeWindow(*this);
  showing_ = false;
}

void TForm::Close() { Hide(); }

int32_t TForm::ClientWidth() const {
  TFrameExtents f = Backend().FrameExtents(borderStyle);
  // With a 4-pixel border on each side, an outer width of 300 gives 292. A form smaller than its
  // frame has a client area of 0, not a negative one.
  return std::max(Width() - f.left - f.right, 0);
}

int32_t TForm::ClientHeight() const {
  TFrameExtents f = Backend().FrameExtents(borderStyle);
  return std::max(Height() - f.top - f.bottom, 0);
}

void TForm::SetClientSize(int32_t width, int32_t height) {
  TFrameExtents f = Backend().FrameExtents(borderStyle);
  // Adds the frame that ClientWidth and ClientHeight take off, and goes through the form's own
  // SetBounds so that an existing native window follows.
  SetBounds(Left(), Top(), width + f.left + f.right, height + f.top + f.bottom);
}

void TForm::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  TControl::SetBounds(left, top, width, height);
  // Runs after the model has its new bounds and the children are realigned. Without a handle
  // nothing more is needed, as creation uses the model's bounds.
  if (HandleAllocated()) Backend().MoveWindow(TControl::Handle(), left, top, width, height, true);
}

TButton* TForm::DefaultButton() {
  TButton* found = nullptr;
  // A std::function rather than a plain lambda, because the walk has to call itself by name.
  std::function<void(TControl&)> walk = [&](TControl& c) {
    for (auto& child : c.Children()) {
      if (found) return;
      if (child->Kind() == TControlKind::Button && static_cast<TButton&>(*child).isDefault)
        found = static_cast<TButton*>(child.get());
      else
        walk(*child);
    }
  };
  walk(*this);
  return found;
}

TControl* TForm::FindAccessKey(char key) {
  char want = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  // AccessKey returns 0 for a caption without a marker, so a key of 0 would otherwise match the
  // first such control.
  if (want == 0) return nullptr;
  // Searches visible tab stops only, so a label's marker is never found; when two captions share a
  // key, the first in focus order wins.
  for (TControl* c : TabOrderList())
    if (AccessKey(c->Caption()) == want) return c;
  return nullptr;
}

std::vector<TControl*> TForm::TabOrderList() {
  std::vector<TControl*> list;
  std::function<void(TControl&)> walk = [&](TControl& c) {
    std::vector<TControl*> kids;
    for (auto& child : c.Children()) kids.push_back(child.get());
    // Controls without a tab order come after the numbered ones, in creation order.
    std::stable_sort(kids.begin(), kids.end(), [](TControl* x, TControl* y) {
      // A negative tab order sorts as the largest number: orders 2, -1, 0 come out as 0, 2, -1.
      auto key = [](TControl* k) { return k->TabOrder() < 0 ? INT32_MAX : k->TabOrder(); };
      return key(x) < key(y);
    });
    for (TControl* k : kids) {
      // Skips the whole subtree, so a button inside a hidden panel is no tab stop even if its own
      // Visible is true.
      if (!k->Visible()) continue;
      if (k->TabStop()) list.push_back(k);
      // A panel isn't a stop itself, but its tab order decides when the controls inside it get
      // their turn.
      walk(*k);
    }
  };
  walk(*this);
  return list;
}

void TForm::RegisterFieldBinding(const std::string& name, TControlKind kind,
                                 std::function<void(TControl*)> assign) {
  fields_.push_back({name, kind, std::move(assign)});
}

void TForm::RegisterMethod(const std::string& name, TNotifyEvent method) {
  methods_.emplace_back(name, std::move(method));
}

// Returns the first method registered under the name. The pointer leads into the vector, so a
// later RegisterMethod may leave it dangling; copy the handler to keep it.
const TNotifyEvent* TForm::FindMethod(const std::string& name) const {
  for (auto& m : methods_)
    if (m.first == name) return &m.second;
  return nullptr;
}

}  // namespace ui
