// What the backends whose top-level windows are records of their own (headless, terminal)
// share: the table of windows and what is done with it alike. A native platform keeps these
// in its window manager instead.
#pragma once

#include <map>

#include "ui/Backend.h"
#include "ui/Events.h"

namespace ui {

// Window: a record with at least `TForm* form`, `TRect rect` and `bool visible`.
template <class Window>
class TRecordedWindowsBackend : public TBackend {
 public:
  void HideNativeWindow(TForm& form) override {
    auto it = windows_.find(form.TControl::Handle());
    if (it != windows_.end()) it->second.visible = false;
  }

  bool MoveWindow(THandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    const TRect old = it->second.rect;
    it->second.rect = {x, y, x + width, y + height};
    TForm& form = *it->second.form;
    // As a native window reports WM_MOVE and WM_SIZE back to its owner.
    if (old.left != x || old.top != y) DispatchMove(form, x, y);
    if (old.Width() != width || old.Height() != height) DispatchResize(form, width, height);
    return true;
  }

  TRect GetWindowRect(THandle window) override {
    auto it = windows_.find(window);
    return it == windows_.end() ? TRect{} : it->second.rect;
  }

  std::map<THandle, Window> windows_;

 protected:
  // The record of a new, hidden window for `form`, at the form's bounds.
  Window& AddWindow(THandle h, TForm& form) {
    Window& w = windows_[h];
    w.form = &form;
    w.rect = {form.Left(), form.Top(), form.Left() + form.Width(), form.Top() + form.Height()};
    w.visible = false;
    return w;
  }
};

}  // namespace ui
