// The Win32 backend: a form becomes a real tool window with standard controls, for the DLL.
//
// Windows:
//   form     "TvfForm": WS_EX_TOOLWINDOW caption and a sizing border (bsSizeToolWin), hidden
//            until shown; closing it hides it.
//   panel    "TvfPanel": a plain child that docks its children and passes their commands up.
//   label    STATIC; memo EDIT (multi-line); check box and push button BUTTON.
// Every window carries its TControl in GWLP_USERDATA. Children are created in tab order, so
// the z-order that the dialog manager walks for Tab is the description's tab order; panels are
// WS_EX_CONTROLPARENT so that Tab goes into them.
//
// Keyboard: the host's message loop is the host's, and it does not know this window. A
// WH_GETMESSAGE hook on the thread hands keystrokes meant for one of our forms to
// IsDialogMessage (Tab, Enter for the default button, access keys) before the host sees them.
// Hook and dialog manager are both the Unicode ones. A Unicode hook sees a character as the
// queue holds it, in Unicode, whichever loop the host runs: GetMessageA converts it to the code
// page only after the hooks have run. An ANSI hook is not promised the ANSI form (Wine hands it
// the Unicode character too), and IsDialogMessageA then read U+0451 as the byte 0x51 and typed
// "Q" for a Cyrillic yo, "&" for an ellipsis. The memo gets each character from the dialog
// manager as from any loop, converted to the ANSI code page it keeps its text in.
//
// No exception leaves a window procedure or the hook: clicks go through the framework's guarded
// events, and every procedure catches the rest itself.
// The framework's headers come first: they declare names (DEFAULT_CHARSET) that <windows.h>
// turns into macros.
// clang-format off
#include "ui/Backend.h"
#include "ui/Events.h"
#include "ui/Forms.h"

#include <windows.h>
// clang-format on

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace ui {

namespace {

const char kFormClass[] = "TvfForm";
const char kPanelClass[] = "TvfPanel";

// The default button gets IDOK: the dialog manager sends WM_COMMAND IDOK for Enter when it
// cannot find the default button among the form's direct children, and ours sits in a panel.
constexpr int kFirstControlId = 1000;

HWND ToHwnd(THandle h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
THandle ToHandle(HWND h) { return static_cast<THandle>(reinterpret_cast<uintptr_t>(h)); }

TControl* ControlOf(HWND hwnd) {
  return reinterpret_cast<TControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

HINSTANCE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(&ThisModule), &module);
  return module;
}

bool IsFormWindow(HWND hwnd) {
  char name[16] = {};
  return GetClassNameA(hwnd, name, sizeof name) && lstrcmpA(name, kFormClass) == 0;
}

// The form window that hwnd belongs to (hwnd itself, or an ancestor), or nullptr.
HWND FormWindowOf(HWND hwnd) {
  for (HWND h = hwnd; h; h = GetAncestor(h, GA_PARENT)) {
    if (IsFormWindow(h)) return h;
    if (!(GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

DWORD FormStyle(TBorderStyle style) {
  switch (style) {
    case TBorderStyle::bsNone:
      return WS_POPUP;
    case TBorderStyle::bsSingle:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case TBorderStyle::bsSizeable:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case TBorderStyle::bsDialog:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    case TBorderStyle::bsToolWindow:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case TBorderStyle::bsSizeToolWin:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
  }
  return WS_POPUP | WS_CAPTION | WS_SYSMENU;
}

DWORD FormExStyle(TBorderStyle style) {
  DWORD ex = WS_EX_CONTROLPARENT;
  if (style == TBorderStyle::bsToolWindow || style == TBorderStyle::bsSizeToolWin)
    ex |= WS_EX_TOOLWINDOW;
  if (style == TBorderStyle::bsDialog) ex |= WS_EX_DLGMODALFRAME;
  return ex;
}

COLORREF ColorRef(TColor c) {
  if ((c & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  return static_cast<COLORREF>(c & 0x00FFFFFFu);
}

// What one form's native side owns besides its windows.
struct FormNative {
  HFONT font = nullptr;
  HBRUSH background = nullptr;
  bool ownsBackground = false;
  std::map<int, TControl*> controlsById;
  HWND lastFocus = nullptr;
  bool destroying = false;
};

FormNative* NativeOf(TForm& form) { return static_cast<FormNative*>(form.nativeData); }

void ClearNativeHandles(TControl& c) {
  c.SetNativeHandle(0);
  c.nativeData = nullptr;
  for (auto& child : c.Children()) ClearNativeHandles(*child);
}

void FreeFormNative(TForm& form) {
  FormNative* n = NativeOf(form);
  if (!n) return;
  if (n->font) DeleteObject(n->font);
  if (n->ownsBackground && n->background) DeleteObject(n->background);
  delete n;
  form.nativeData = nullptr;
}

HHOOK g_keyboardHook = nullptr;
HWND g_clickingForm = nullptr;  // the form whose click handler is running, for message boxes
int g_formWindows = 0;          // native forms alive; the hook is needed only while there is one

void FormWindowGone() {
  if (g_formWindows > 0 && --g_formWindows == 0 && g_keyboardHook) {
    UnhookWindowsHookEx(g_keyboardHook);
    g_keyboardHook = nullptr;
  }
}

// The control the form's focus goes to: where it was when the form was hidden, or else its
// first enabled tab stop.
void FocusForm(TForm& form) {
  FormNative* n = NativeOf(form);
  HWND target = n && n->lastFocus && IsWindow(n->lastFocus) ? n->lastFocus : nullptr;
  if (!target) {
    for (TControl* t : form.TabOrderList())
      if (t->Handle() && IsWindowEnabled(ToHwnd(t->Handle()))) {
        target = ToHwnd(t->Handle());
        break;
      }
  }
  if (target) SetFocus(target);
}

// A button or check box reported a click (BN_CLICKED) or the dialog manager pressed the
// default button (IDOK): run the control's click through the framework's guard.
void HandleCommand(HWND formWindow, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return;
  TControl* formControl = ControlOf(formWindow);
  if (!formControl || formControl->Kind() != TControlKind::Form) return;
  auto& form = static_cast<TForm&>(*formControl);
  FormNative* n = NativeOf(form);
  if (!n) return;
  auto it = n->controlsById.find(LOWORD(wParam));
  if (it == n->controlsById.end()) return;
  HWND outer = g_clickingForm;
  g_clickingForm = formWindow;
  DispatchClick(*it->second);
  g_clickingForm = outer;
}

LRESULT EraseWith(HWND hwnd, HDC dc, HBRUSH brush) {
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  return 1;
}

HBRUSH BackgroundOf(HWND hwnd) {
  HWND formWindow = FormWindowOf(hwnd);
  TControl* c = formWindow ? ControlOf(formWindow) : nullptr;
  if (!c || c->Kind() != TControlKind::Form) return nullptr;
  FormNative* n = NativeOf(static_cast<TForm&>(*c));
  return n ? n->background : nullptr;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    TControl* c = ControlOf(hwnd);
    if (!c || c->Kind() != TControlKind::Form) return DefWindowProcA(hwnd, msg, wParam, lParam);
    auto& form = static_cast<TForm&>(*c);
    switch (msg) {
      case WM_CLOSE:
        // A secondary window only hides on close; DefWindowProc would destroy it.
        DispatchClose(form);
        return 0;
      case WM_COMMAND:
        HandleCommand(hwnd, wParam);
        return 0;
      case WM_NEXTDLGCTL: {
        // DefWindowProc knows this message only in dialogs; a multi-line edit sends it for Tab.
        HWND next = LOWORD(lParam)
                        ? reinterpret_cast<HWND>(wParam)
                        : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0 ? TRUE : FALSE);
        if (next) {
          SetFocus(next);
          // As the dialog manager does: an edit control entered by Tab has its text selected.
          if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(next, EM_SETSEL, 0, -1);
        }
        return 0;
      }
      case DM_GETDEFID: {
        TButton* def = form.DefaultButton();
        if (def && def->Handle()) return MAKELRESULT(IDOK, DC_HASDEFID);
        return 0;
      }
      case WM_SIZE:
        if (wParam != SIZE_MINIMIZED) {
          RECT r;
          ::GetWindowRect(hwnd, &r);
          DispatchResize(form, r.right - r.left, r.bottom - r.top);
        }
        return 0;
      case WM_MOVE: {
        RECT r;
        ::GetWindowRect(hwnd, &r);
        HWND parent = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
        DispatchMove(form, r.left, r.top);
        return 0;
      }
      case WM_SHOWWINDOW:
        // Follows a ShowWindow from outside the framework too (the host may hide its children);
        // a parent being minimised or restored (lParam set) changes nothing of the window's own.
        if (lParam == 0) form.SetShowing(wParam != 0);
        break;
      case WM_SETFOCUS:
        FocusForm(form);
        return 0;
      case WM_ERASEBKGND: {
        FormNative* n = NativeOf(form);
        return EraseWith(hwnd, reinterpret_cast<HDC>(wParam), n ? n->background : nullptr);
      }
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN: {
        FormNative* n = NativeOf(form);
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, ColorRef(form.color));
        SetTextColor(dc, ColorRef(form.font.color));
        if (n && n->background) return reinterpret_cast<LRESULT>(n->background);
        break;
      }
      case WM_NCDESTROY: {
        // Destroyed from outside (its parent, the host's main window, went first): the model
        // must not keep handles of windows that no longer exist.
        FormNative* n = NativeOf(form);
        bool expected = n && n->destroying;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        if (!expected) {
          FreeFormNative(form);
          ClearNativeHandles(form);
          form.SetShowing(false);
          FormWindowGone();
        }
        break;
      }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    switch (msg) {
      case WM_COMMAND:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
      case WM_NEXTDLGCTL:
      case DM_GETDEFID: {
        // The children's notifications, and the dialog requests that an edit control sends to
        // its parent (Tab, Enter), belong to the form, which knows the controls.
        HWND formWindow = FormWindowOf(hwnd);
        if (formWindow) return SendMessageA(formWindow, msg, wParam, lParam);
        break;
      }
      case WM_CLOSE:
        // A multi-line edit posts this to its parent for Escape; DefWindowProc would destroy the
        // panel and the memo with it.
        return 0;
      case WM_ERASEBKGND:
        return EraseWith(hwnd, reinterpret_cast<HDC>(wParam), BackgroundOf(hwnd));
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        TControl* c = ControlOf(hwnd);
        if (c && c->Kind() == TControlKind::Panel) {
          auto* panel = static_cast<TPanel*>(c);
          RECT r;
          GetClientRect(hwnd, &r);
          auto edge = [&](TBevelCut cut) {
            if (cut == TBevelCut::bvNone || cut == TBevelCut::bvSpace) return;
            DrawEdge(dc, &r, cut == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                     BF_RECT | BF_ADJUST);
          };
          edge(panel->bevelOuter);
          edge(panel->bevelInner);
          if (!panel->Caption().empty()) {
            SetBkMode(dc, TRANSPARENT);
            HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
            HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            std::string text = DisplayCaption(panel->Caption());
            DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            if (old) SelectObject(dc, old);
          }
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      case WM_SETFONT:
        SetPropA(hwnd, "TvfFont", reinterpret_cast<HANDLE>(wParam));
        return 0;
      case WM_GETFONT:
        return reinterpret_cast<LRESULT>(GetPropA(hwnd, "TvfFont"));
      case WM_NCDESTROY:
        RemovePropA(hwnd, "TvfFont");
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  } catch (...) {
    return 0;
  }
}

LRESULT CALLBACK DialogKeysHook(int code, WPARAM wParam, LPARAM lParam) {
  // Only messages being removed from the queue: a peek that leaves the message would otherwise
  // have it handled twice.
  if (code == HC_ACTION && wParam == PM_REMOVE) {
    auto* m = reinterpret_cast<MSG*>(lParam);
    if (m->message >= WM_KEYFIRST && m->message <= WM_KEYLAST && m->hwnd) {
      HWND formWindow = FormWindowOf(m->hwnd);
      if (formWindow && IsDialogMessageW(formWindow, m)) {
        // Handled (and, for keys the control wants, already dispatched): the host's loop gets
        // a message that does nothing.
        m->message = WM_NULL;
        m->wParam = 0;
        m->lParam = 0;
      }
    }
  }
  return CallNextHookEx(g_keyboardHook, code, wParam, lParam);
}

class Win32Backend : public TBackend {
 public:
  ~Win32Backend() override {
    // The library is being unloaded: the hook must not outlive its code.
    if (g_keyboardHook) UnhookWindowsHookEx(g_keyboardHook);
    g_keyboardHook = nullptr;
    // Nor its window classes: the system keeps a DLL's classes after it is unloaded, and a
    // reload (perhaps at another address) would find them registered with a window procedure
    // that is no longer there.
    if (registered_) {
      UnregisterClassA(kFormClass, ThisModule());
      UnregisterClassA(kPanelClass, ThisModule());
    }
  }

  THandle CreateNativeWindow(TForm& form) override {
    if (!RegisterClasses()) return 0;
    auto* native = new FormNative;
    form.nativeData = native;
    native->font = CreateFontA(
        form.font.height, 0, 0, 0, (form.font.style & fsBold) ? FW_BOLD : FW_NORMAL,
        (form.font.style & fsItalic) != 0, (form.font.style & fsUnderline) != 0,
        (form.font.style & fsStrikeOut) != 0, form.font.charset, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, form.font.name.c_str());
    if ((form.color & 0xFF000000u) == 0xFF000000u) {
      native->background = GetSysColorBrush(static_cast<int>(form.color & 0xFF));
    } else {
      native->background = CreateSolidBrush(ColorRef(form.color));
      native->ownsBackground = true;
    }

    HWND hwnd =
        CreateWindowExA(FormExStyle(form.borderStyle), kFormClass, form.Caption().c_str(),
                        FormStyle(form.borderStyle) | WS_CLIPCHILDREN, form.Left(), form.Top(),
                        form.Width(), form.Height(), nullptr, nullptr, ThisModule(), &form);
    if (!hwnd) {
      FreeFormNative(form);
      return 0;
    }
    form.SetNativeHandle(ToHandle(hwnd));
    // Counted from here, so that destroying a half-built form below evens it out.
    ++g_formWindows;
    if (native->font) SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native->font), FALSE);
    int nextId = kFirstControlId;
    if (!CreateChildren(form, form, hwnd, nextId)) {
      DestroyNativeWindow(form);
      ClearNativeHandles(form);
      return 0;
    }
    if (!g_keyboardHook)
      g_keyboardHook =
          SetWindowsHookExW(WH_GETMESSAGE, DialogKeysHook, nullptr, GetCurrentThreadId());
    return ToHandle(hwnd);
  }

  void DestroyNativeWindow(TForm& form) override {
    HWND hwnd = ToHwnd(form.TControl::Handle());
    FormNative* n = NativeOf(form);
    if (n) n->destroying = true;
    bool alive = IsWindow(hwnd);
    if (alive) DestroyWindow(hwnd);
    FreeFormNative(form);
    if (alive) FormWindowGone();
  }

  void ShowNativeWindow(TForm& form) override {
    HWND hwnd = ToHwnd(form.TControl::Handle());
    ShowWindow(hwnd, SW_SHOW);
    BringWindowToTop(hwnd);
    // As a shown form takes the focus: back to where it was, or its first tab stop.
    HWND focus = GetFocus();
    if (!focus || FormWindowOf(focus) != hwnd) FocusForm(form);
  }

  void HideNativeWindow(TForm& form) override {
    HWND hwnd = ToHwnd(form.TControl::Handle());
    HWND focus = GetFocus();
    if (FormNative* n = NativeOf(form); n && focus && FormWindowOf(focus) == hwnd)
      n->lastFocus = focus;
    ShowWindow(hwnd, SW_HIDE);
  }

  bool MoveWindow(THandle window, int32_t x, int32_t y, int32_t width, int32_t height,
                  bool repaint) override {
    HWND hwnd = ToHwnd(window);
    if (!IsWindow(hwnd)) return false;
    return ::MoveWindow(hwnd, x, y, width, height, repaint ? TRUE : FALSE) != 0;
  }

  TRect GetWindowRect(THandle window) override {
    HWND hwnd = ToHwnd(window);
    RECT r;
    if (!IsWindow(hwnd) || !::GetWindowRect(hwnd, &r)) return {};
    // In the coordinates MoveWindow takes: the parent's client area for a child window.
    HWND parent = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
  }

  TFrameExtents FrameExtents(TBorderStyle style) override {
    RECT r = {0, 0, 0, 0};
    AdjustWindowRectEx(&r, FormStyle(style), FALSE, FormExStyle(style));
    return {-r.left, -r.top, r.right, r.bottom};
  }

  void ControlBoundsChanged(TControl& control) override {
    HWND hwnd = ToHwnd(control.Handle());
    if (IsWindow(hwnd))
      ::MoveWindow(hwnd, control.Left(), control.Top(), control.Width(), control.Height(), TRUE);
  }

  std::string ReadMemoText(const TMemo& memo) override { return WindowText(ToHwnd(memo.Handle())); }
  void WriteMemoText(TMemo& memo, const std::string& text) override {
    SetWindowTextA(ToHwnd(memo.Handle()), text.c_str());
  }
  bool ReadChecked(const TCheckBox& box) override {
    return SendMessageA(ToHwnd(box.Handle()), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void WriteChecked(TCheckBox& box, bool checked) override {
    SendMessageA(ToHwnd(box.Handle()), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }

  void ShowMessageDialog(const std::string& text) override {
    ModalBox(text, ApplicationTitle(), MB_OK);
  }
  void ShowErrorBox(const std::string& title, const std::string& message) override {
    ModalBox(message, title, MB_OK | MB_ICONERROR);
  }

 private:
  static std::string WindowText(HWND hwnd) {
    int n = GetWindowTextLengthA(hwnd);
    if (n <= 0) return std::string();
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd, &s[0], n + 1);
    s.resize(static_cast<size_t>(std::max(n, 0)));
    return s;
  }

  // The owner, which the box disables while it is open, is this thread's active window (the
  // host's main window when the search window is its child), else the top-level window of the
  // form being clicked; never another thread's window. Closing the box reactivates the owner,
  // which would hand the focus to the host's editor; it goes back to where it was instead, so
  // that Enter presses Find again.
  static void ModalBox(const std::string& text, const std::string& title, UINT type) {
    HWND focus = GetFocus();
    HWND owner = GetActiveWindow();
    if (!owner && g_clickingForm && IsWindow(g_clickingForm))
      owner = GetAncestor(g_clickingForm, GA_ROOT);
    MessageBoxA(owner, text.c_str(), title.c_str(), type);
    if (focus && IsWindow(focus) && IsWindowVisible(focus)) SetFocus(focus);
  }

  bool RegisterClasses() {
    if (registered_) return true;
    HINSTANCE module = ThisModule();
    WNDCLASSA wc = {};
    wc.hInstance = module;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = FormProc;
    wc.lpszClassName = kFormClass;
    wc.style = CS_DBLCLKS;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    wc.lpfnWndProc = PanelProc;
    wc.lpszClassName = kPanelClass;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    registered_ = true;
    return true;
  }

  // Creates parent's children, each with its own children, in tab order.
  bool CreateChildren(TForm& form, TControl& parent, HWND parentWindow, int& nextId) {
    std::vector<TControl*> kids;
    for (auto& child : parent.Children()) kids.push_back(child.get());
    std::stable_sort(kids.begin(), kids.end(), [](TControl* x, TControl* y) {
      auto key = [](TControl* k) { return k->TabOrder() < 0 ? INT32_MAX : k->TabOrder(); };
      return key(x) < key(y);
    });
    FormNative* native = NativeOf(form);
    for (TControl* c : kids) {
      int id = nextId++;
      if (c->Kind() == TControlKind::Button && static_cast<TButton*>(c) == form.DefaultButton())
        id = IDOK;
      HWND hwnd = CreateControlWindow(*c, parentWindow, id);
      if (!hwnd) return false;
      SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(c));
      c->SetNativeHandle(ToHandle(hwnd));
      native->controlsById[id] = c;
      if (native->font)
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(native->font), FALSE);
      if (!CreateChildren(form, *c, hwnd, nextId)) return false;
    }
    return true;
  }

  static HWND CreateControlWindow(TControl& c, HWND parent, int id) {
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (c.Visible() ? WS_VISIBLE : 0);
    DWORD ex = 0;
    const char* cls = nullptr;
    std::string text = c.Caption();
    switch (c.Kind()) {
      case TControlKind::Panel:
        cls = kPanelClass;
        style |= WS_CLIPCHILDREN;
        ex |= WS_EX_CONTROLPARENT;
        break;
      case TControlKind::Label:
        cls = "STATIC";
        style |= SS_LEFT;
        break;
      case TControlKind::Memo: {
        auto& memo = static_cast<TMemo&>(c);
        cls = "EDIT";
        ex |= WS_EX_CLIENTEDGE;
        style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
        if (memo.wantReturns) style |= ES_WANTRETURN;
        // An edit control wraps words exactly when it may not scroll sideways.
        if (!memo.wordWrap) style |= ES_AUTOHSCROLL;
        if (memo.scrollBars == TScrollStyle::ssVertical || memo.scrollBars == TScrollStyle::ssBoth)
          style |= WS_VSCROLL;
        if (memo.scrollBars == TScrollStyle::ssHorizontal ||
            memo.scrollBars == TScrollStyle::ssBoth)
          style |= WS_HSCROLL;
        text = memo.ModelText();
        break;
      }
      case TControlKind::CheckBox:
        cls = "BUTTON";
        style |= WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
      case TControlKind::Button:
        cls = "BUTTON";
        style |=
            WS_TABSTOP | (static_cast<TButton&>(c).isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        break;
      case TControlKind::Form:
        return nullptr;
    }
    HWND hwnd = CreateWindowExA(
        ex, cls, text.c_str(), style, c.Left(), c.Top(), c.Width(), c.Height(), parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
    if (hwnd && c.Kind() == TControlKind::CheckBox)
      SendMessageA(hwnd, BM_SETCHECK,
                   static_cast<TCheckBox&>(c).ModelChecked() ? BST_CHECKED : BST_UNCHECKED, 0);
    if (hwnd && c.Kind() == TControlKind::Memo) SendMessageA(hwnd, EM_SETLIMITTEXT, 0, 0);
    return hwnd;
  }

  bool registered_ = false;
};

}  // namespace

TBackend& Backend() {
  static Win32Backend backend;
  return backend;
}

}  // namespace ui
