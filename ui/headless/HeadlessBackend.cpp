// The headless backend: synthetic windows with recorded rectangles, visibility and dialogs.
#include "ui/headless/HeadlessBackend.h"

#include <map>

#include "ui/Backend.h"
#include "ui/Events.h"
#include "ui/RecordedWindows.h"

namespace ui {

namespace {

// Stands in for a window system by keeping everything in maps: windows by handle, every control by
// handle, and the dialogs in order. Creating a window numbers the form and its descendants, and
// destroying it removes those entries, so a handle resolves only while its window exists. The
// functions in the headless namespace act as the user: they look a handle up in the single backend
// instance, change the model where needed, and send clicks, closing and resizing through the
// guarded dispatchers. Dialogs do not block; they are recorded and passed to the responder, if one
// is set.
struct WindowState {
  TForm* form = nullptr;
  TRect rect;
  bool visible = false;
};

class HeadlessBackend : public TRecordedWindowsBackend<WindowState> {
 public:
  // Handles come first because the window's record is keyed by the form's new handle. Only the
  // children present at this moment get one.
  THandle CreateNativeWindow(TForm& form) override {
    THandle h = Assign(form);
    AddWindow(h, form);
    return h;
  }

  void DestroyNativeWindow(TForm& form) override {
    // Forget drops the map entries but leaves the handles in the controls, so the form's handle
    // can still be read in the lines below.
    Forget(form);
    windows_.erase(form.TControl::Handle());
    // No other window is promoted to the front; the value stays 0 until the next one is shown.
    if (front_ == form.TControl::Handle()) front_ = 0;
  }

  void ShowNativeWindow(TForm& form) override {
    auto it = windows_.find(form.TControl::Handle());
    if (it == windows_.end()) return;
    it->second.visible = true;
    front_ = it->first;
  }

  TFrameExtents FrameExtents(TBorderStyle style) override {
    // Windows' classic metrics at 96 dpi: a 4-pixel sizing border, a 3-pixel fixed one, a caption
    // of 26 pixels (tool windows) or 30 (others) above the client area, counted with its border.
    switch (style) {
      case TBorderStyle::bsNone:
        return {0, 0, 0, 0};
      // The second number is the caption plus the border: 4 + 26 = 30 and 3 + 26 = 29 for the tool
      // windows, 4 + 30 = 34 and 3 + 30 = 33 for the others.
      case TBorderStyle::bsSizeToolWin:
        return {4, 30, 4, 4};
      case TBorderStyle::bsToolWindow:
        return {3, 29, 3, 3};
      case TBorderStyle::bsSizeable:
        return {4, 34, 4, 4};
      case TBorderStyle::bsSingle:
      case TBorderStyle::bsDialog:
        return {3, 33, 3, 3};
    }
    return {};
  }

  void ControlBoundsChanged(TControl&) override {}  // the model's bounds are the only ones

  // There is no native control holding a second copy of the state, so these four read and write
  // the model directly.
  std::string ReadMemoText(const TMemo& memo) override { return memo.ModelText(); }
  void WriteMemoText(TMemo& memo, const std::string& text) override { memo.SetModelText(text); }
  bool ReadChecked(const TCheckBox& box) override { return box.ModelChecked(); }
  void WriteChecked(TCheckBox& box, bool checked) override { box.SetModelChecked(checked); }

  void ShowMessageDialog(const std::string& text) override {
    Record({headless::TDialogKind::Message, "", text});
  }
  void ShowErrorBox(const std::string& title, const std::string& message) override {
    Record({headless::TDialogKind::Error, title, message});
  }

  // --- State for the headless API ---
  std::map<THandle, TControl*> controls_;
  // The window last shown. Hiding a window does not change it; destroying that window resets it to
  // 0.
  THandle front_ = 0;
  std::vector<headless::TDialogRecord> dialogs_;
  std::function<void(const headless::TDialogRecord&)> responder_;

 private:
  // Numbers a control before its children, depth first. On a fresh backend, a form with two
  // childless controls gets 0x10004, 0x10008 and 0x1000C.
  THandle Assign(TControl& c) {
    // Multiples of 4 from 0x10000, as real window handles look; never reused.
    next_ += 4;
    c.SetNativeHandle(next_);
    controls_[next_] = &c;
    for (auto& child : c.Children()) Assign(*child);
    return c.TControl::Handle();
  }

  void Forget(TControl& c) {
    controls_.erase(c.TControl::Handle());
    for (auto& child : c.Children()) Forget(*child);
  }

  // The dialog is stored before the responder runs, so the responder already finds it in the list.
  // The responder is given the local copy, which stays valid even if it clears the list or causes
  // another dialog that makes the vector grow.
  void Record(headless::TDialogRecord d) {
    dialogs_.push_back(d);
    if (responder_) responder_(d);
  }

  THandle next_ = 0x10000;
};

// The one backend of the process, built on first use, so it does not depend on the initialisation
// order of other static objects.
HeadlessBackend& Instance() {
  static HeadlessBackend backend;
  return backend;
}

}  // namespace

TBackend& Backend() { return Instance(); }

namespace headless {

// This is the live list, not a snapshot: later dialogs appear in it, and ClearDialogs empties it.
const std::vector<TDialogRecord>& Dialogs() { return Instance().dialogs_; }
void ClearDialogs() { Instance().dialogs_.clear(); }
void SetDialogResponder(std::function<void(const TDialogRecord&)> responder) {
  Instance().responder_ = std::move(responder);
}

TControl* ControlOfHandle(THandle h) {
  auto& c = Instance().controls_;
  auto it = c.find(h);
  return it == c.end() ? nullptr : it->second;
}

TControl* FindControl(THandle window, const std::string& name) {
  auto& w = Instance().windows_;
  auto it = w.find(window);
  if (it == w.end()) return nullptr;
  // The form's own name is tried first, so the window itself can be found by name as well as its
  // controls.
  if (it->second.form->Name() == name) return it->second.form;
  return it->second.form->FindControl(name);
}

bool IsVisible(THandle window) {
  auto& w = Instance().windows_;
  auto it = w.find(window);
  return it != w.end() && it->second.visible;
}

TRect WindowRect(THandle window) { return Instance().GetWindowRect(window); }
THandle FrontWindow() { return Instance().front_; }
int WindowCount() { return static_cast<int>(Instance().windows_.size()); }

bool SetMemoText(THandle memo, const std::string& text) {
  TControl* c = ControlOfHandle(memo);
  // The kind must be tested before the cast, since the table holds controls of every kind.
  if (!c || c->Kind() != TControlKind::Memo) return false;
  static_cast<TMemo*>(c)->SetModelText(text);
  return true;
}

bool SetChecked(THandle checkBox, bool checked) {
  TControl* c = ControlOfHandle(checkBox);
  if (!c || c->Kind() != TControlKind::CheckBox) return false;
  static_cast<TCheckBox*>(c)->SetModelChecked(checked);
  return true;
}

bool Click(THandle control) {
  TControl* c = ControlOfHandle(control);
  if (!c) return false;
  if (c->Kind() == TControlKind::CheckBox) {
    auto* box = static_cast<TCheckBox*>(c);
    // Toggled before the event is sent, so the click handler sees the new state.
    box->SetModelChecked(!box->ModelChecked());
  }
  DispatchClick(*c);
  // True means the click was delivered. It is also returned when the control has no handler, or
  // when the handler threw and the guard showed the error box.
  return true;
}

bool PressClose(THandle window) {
  auto& w = Instance().windows_;
  // Looked up among the windows, so the handle of a control inside a form gives false.
  auto it = w.find(window);
  if (it == w.end()) return false;
  DispatchClose(*it->second.form);
  return true;
}

bool Resize(THandle window, int32_t width, int32_t height) {
  TRect r = WindowRect(window);
  // WindowRect gives zeros for an unknown handle, which a real window could also have, so
  // existence is tested separately.
  if (!Instance().windows_.count(window)) return false;
  // The position is passed back unchanged, so only a size event can result. A window at 10, 20 of
  // 300 by 200 resized to 400 by 200 gets the rectangle 10, 20, 410, 220 and one DispatchResize
  // with 400 and 200.
  return Instance().MoveWindow(window, r.left, r.top, width, height, true);
}

}  // namespace headless

}  // namespace ui
