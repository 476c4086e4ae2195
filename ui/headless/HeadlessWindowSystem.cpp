// The headless window system's C functions: each catches at its boundary, since the caller is C.
#include "ui/headless/HeadlessWindowSystem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ui/headless/HeadlessBackend.h"

using namespace ui;

namespace {

// Exposes the headless backend to C callers as flat functions over handles, plain integers and
// caller-owned buffers. Each call resolves its handle afresh, so no pointer to a control is ever
// handed out, and an exception becomes the function's failure value instead of crossing into C.
// Text goes out through one copying helper that returns the full length whatever fits. The dialog
// callback is the one path in the other direction: it is kept in a static slot and called while a
// dialog is being recorded.
int32_t CopyOut(const std::string& s, char* buffer, int32_t size) {
  if (buffer && size > 0) {
    // One byte is kept for the terminator. With "hello" and a size of 4, the buffer gets "hel" and
    // the result is still 5, so a caller can detect the cut. A null buffer or a size of 0 writes
    // nothing and only asks for the length.
    std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<int32_t>(s.size());
}

// Runs fn and turns any exception into the given failure value. Callers pass -1 where 0 is a valid
// answer, such as an empty text, an unchecked box or a dialog of kind 0.
template <class Fn>
auto Boundary(int32_t failed, Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (...) {
    return failed;
  }
}

// The context is not owned: it is kept as given and passed back on each call, so it must stay
// valid while the callback is set.
struct CallbackSlot {
  hwsDialogCallback callback = nullptr;
  void* context = nullptr;
};
CallbackSlot& Slot() {
  static CallbackSlot slot;
  return slot;
}

}  // namespace

extern "C" {

uint32_t hwsFindControl(uint32_t window, const char* name) {
  try {
    if (!name) return 0;
    TControl* c = headless::FindControl(window, name);
    // No control has the handle 0, so 0 can stand for not found, for a null name and for a failure
    // alike.
    return c ? c->Handle() : 0;
  } catch (...) {
    return 0;
  }
}

int32_t hwsSetMemoText(uint32_t memo, const char* text) {
  // A null text is taken as an empty one, because building a std::string from a null pointer is
  // undefined.
  return Boundary(0, [&] { return int32_t(headless::SetMemoText(memo, text ? text : "")); });
}

int32_t hwsGetText(uint32_t control, char* buffer, int32_t size) {
  return Boundary(-1, [&]() -> int32_t {
    TControl* c = headless::ControlOfHandle(control);
    if (!c) return -1;
    // A memo's content is its text; every other kind, forms included, answers with its caption.
    if (c->Kind() == TControlKind::Memo)
      return CopyOut(static_cast<TMemo*>(c)->Text(), buffer, size);
    return CopyOut(c->Caption(), buffer, size);
  });
}

int32_t hwsSetChecked(uint32_t checkBox, int32_t checked) {
  return Boundary(0, [&] { return int32_t(headless::SetChecked(checkBox, checked != 0)); });
}

int32_t hwsGetChecked(uint32_t checkBox) {
  return Boundary(-1, [&]() -> int32_t {
    TControl* c = headless::ControlOfHandle(checkBox);
    // A handle of another kind gives -1, which keeps it apart from an unchecked box.
    if (!c || c->Kind() != TControlKind::CheckBox) return -1;
    return static_cast<TCheckBox*>(c)->Checked() ? 1 : 0;
  });
}

int32_t hwsClick(uint32_t control) {
  return Boundary(0, [&] { return int32_t(headless::Click(control)); });
}

int32_t hwsPressClose(uint32_t window) {
  return Boundary(0, [&] { return int32_t(headless::PressClose(window)); });
}

int32_t hwsResize(uint32_t window, int32_t width, int32_t height) {
  return Boundary(0, [&] { return int32_t(headless::Resize(window, width, height)); });
}

int32_t hwsIsVisible(uint32_t window) {
  return Boundary(0, [&] { return int32_t(headless::IsVisible(window)); });
}

int32_t hwsGetWindowRect(uint32_t window, int32_t rect[4]) {
  return Boundary(0, [&]() -> int32_t {
    TControl* c = headless::ControlOfHandle(window);
    // Testing the kind first lets 0 mean that there is no such window, rather than returning its
    // all-zero rectangle as a result. The array is left untouched in that case.
    if (!rect || !c || c->Kind() != TControlKind::Form) return 0;
    TRect r = headless::WindowRect(window);
    // These are edges, not a size: the width is rect[2] - rect[0].
    rect[0] = r.left, rect[1] = r.top, rect[2] = r.right, rect[3] = r.bottom;
    return 1;
  });
}

int32_t hwsGetControlBounds(uint32_t control, int32_t bounds[4]) {
  return Boundary(0, [&]() -> int32_t {
    TControl* c = headless::ControlOfHandle(control);
    if (!c || !bounds) return 0;
    // A form answers with its client area, whose origin is 0, 0. Other controls give their
    // position and size, so here the last two numbers are a width and a height.
    if (c->Kind() == TControlKind::Form) {
      bounds[0] = 0, bounds[1] = 0, bounds[2] = c->ClientWidth(), bounds[3] = c->ClientHeight();
    } else {
      bounds[0] = c->Left(), bounds[1] = c->Top(), bounds[2] = c->Width(), bounds[3] = c->Height();
    }
    return 1;
  });
}

int32_t hwsDialogCount(void) {
  return Boundary(0, [] { return int32_t(headless::Dialogs().size()); });
}

int32_t hwsGetDialog(int32_t index, char* title, int32_t titleSize, char* text, int32_t textSize) {
  return Boundary(-1, [&]() -> int32_t {
    const auto& d = headless::Dialogs();
    // Index 0 is the oldest dialog since the last clearing. The sign is tested first, as a
    // negative index would turn into a huge unsigned number in the cast.
    if (index < 0 || static_cast<std::size_t>(index) >= d.size()) return -1;
    // Each buffer is optional: passing null or a size of 0 skips that part.
    CopyOut(d[index].title, title, titleSize);
    CopyOut(d[index].text, text, textSize);
    return static_cast<int32_t>(d[index].kind);
  });
}

void hwsClearDialogs(void) {
  try {
    headless::ClearDialogs();
  } catch (...) {
  }
}

void hwsSetDialogCallback(hwsDialogCallback callback, void* context) {
  try {
    // Filled before the responder is installed, so the responder cannot run with an empty slot. A
    // later call replaces both callback and context, as there is one slot for the process.
    Slot() = {callback, context};
    if (!callback) {
      headless::SetDialogResponder(nullptr);
      return;
    }
    // The lambda captures nothing and reads the slot when a dialog opens. The two strings belong
    // to the dialog record and are lent only for the call, so a callback that needs them later
    // must copy them.
    headless::SetDialogResponder([](const headless::TDialogRecord& d) {
      // A C callback cannot throw; nothing to guard beyond the call itself.
      Slot().callback(static_cast<int32_t>(d.kind), d.title.c_str(), d.text.c_str(),
                      Slot().context);
    });
  } catch (...) {
  }
}

}  // extern "C"
