// The scripted driver's view of the windows: the controls of the search window as a person
// would name them, their places and captions, and the message boxes it answers.
#include <string>
#include <vector>

#include "Host.h"
#include "Script.h"

std::string HandleName(HWND h) {
  if (!h) return "0";
  auto it = g_driver.handleNames.find(h);
  if (it == g_driver.handleNames.end()) {
    int n = static_cast<int>(g_driver.handleNames.size()) + 1;
    it = g_driver.handleNames.emplace(h, n).first;
  }
  return "h" + std::to_string(it->second);
}

std::string ClassOf(HWND h) {
  char name[64] = {};
  GetClassNameA(h, name, sizeof name);
  return name;
}

std::string TextOf(HWND h) {
  int n = GetWindowTextLengthA(h);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = GetWindowTextA(h, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

std::string KindOf(HWND h) {
  std::string cls = ClassOf(h);
  LONG style = GetWindowLongA(h, GWL_STYLE);
  if (lstrcmpiA(cls.c_str(), "Button") == 0) {
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        return "check";
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return "button";
      default:
        return "button-other";
    }
  }
  if (lstrcmpiA(cls.c_str(), "Edit") == 0) return (style & ES_MULTILINE) ? "memo" : "edit";
  if (lstrcmpiA(cls.c_str(), "Static") == 0) return "label";
  return "panel";
}

std::string Describe(HWND h) {
  if (!h) return "none";
  if (h == g_host.editor) return "editor";
  std::string kind = KindOf(h);
  if (kind == "panel" || kind == "memo") return kind;
  return kind + " " + Quote(TextOf(h));
}

HWND SearchWindow() {
  if (!g_host.plugin.module) return nullptr;
  return HandleFromValue(g_host.plugin.plgGetWinHandle());
}

namespace {

void CollectDescendants(HWND parent, std::vector<HWND>& out) {
  // GW_CHILD/GW_HWNDNEXT walk the z-order, which for dialog navigation is the tab order.
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out.push_back(c);
    CollectDescendants(c, out);
  }
}

}  // namespace

HWND FindControl(const std::string& kind, const std::string& caption) {
  HWND form = SearchWindow();
  if (!form) return nullptr;
  std::vector<HWND> all;
  CollectDescendants(form, all);
  for (HWND h : all) {
    if (KindOf(h) != kind) continue;
    if (kind == "memo" || TextOf(h) == caption) return h;
  }
  return nullptr;
}

namespace {

RECT RectInParent(HWND h) {
  RECT r = {};
  GetWindowRect(h, &r);
  HWND parent = (GetWindowLongA(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr;
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top);
}

}  // namespace

void ReportControls(HWND parent, int depth) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    std::string kind = KindOf(c);
    LONG style = GetWindowLongA(c, GWL_STYLE);
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += kind;
    if (kind != "panel") line += " " + Quote(TextOf(c));
    line += " " + RectText(RectInParent(c));
    if (style & WS_TABSTOP) line += " tabstop";
    if (kind == "check")
      line += SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? " checked" : " unchecked";
    if (kind == "button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) line += " default";
    if (kind == "memo") {
      if (style & ES_WANTRETURN) line += " wantreturn";
      // An edit control wraps words exactly when it may not scroll horizontally.
      if (!(style & (ES_AUTOHSCROLL | WS_HSCROLL))) line += " wordwrap";
      if (!(style & (WS_HSCROLL | WS_VSCROLL))) line += " noscrollbars";
    }
    Report(line);
    ReportControls(c, depth + 1);
  }
}

namespace {

// The caption as drawn: "&&" is one ampersand, a single "&" only underlines the next letter.
std::string DrawnCaption(const std::string& caption) {
  std::string drawn;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;
    drawn += caption[i];
  }
  return drawn;
}

}  // namespace

// Whether each caption of the search window fits its control at the control's font: the text's
// extent against the room the control leaves it (a check box keeps its box and a gap on the
// left, as the system's button draws it; a push button its edges).
void ReportCaptionFit() {
  HWND form = SearchWindow();
  std::vector<HWND> all;
  if (form) CollectDescendants(form, all);
  for (HWND h : all) {
    const std::string kind = KindOf(h);
    if (kind != "label" && kind != "check" && kind != "button") continue;
    // Blanks at the end are drawn as nothing: "Search: " fits where "Search:" does.
    std::string text = DrawnCaption(TextOf(h));
    text.erase(text.find_last_not_of(' ') + 1);
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)));
    SIZE extent = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SIZE digit = {};
    GetTextExtentPoint32A(dc, "0", 1, &digit);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    RECT client = {};
    GetClientRect(h, &client);
    int room = client.right;
    if (kind == "check") room -= 13 + digit.cx / 2;
    if (kind == "button") room -= 2 * GetSystemMetrics(SM_CXEDGE) + 2;
    Report("fit " + kind + " " + Quote(TextOf(h)) + " needs " + std::to_string(extent.cx) +
           " has " + std::to_string(room) + (extent.cx <= room ? " whole" : " clipped"));
  }
}

void ReportWindow() {
  HWND form = SearchWindow();
  if (!form) {
    Report("window none");
    return;
  }
  RECT client = {};
  GetClientRect(form, &client);
  LONG style = GetWindowLongA(form, GWL_STYLE);
  LONG exStyle = GetWindowLongA(form, GWL_EXSTYLE);
  HWND parent = GetParent(form);
  std::string line = "window " + RectText(RectInParent(form));
  line += " client " + std::to_string(client.right) + " " + std::to_string(client.bottom);
  line += IsWindowVisible(form) ? " visible" : " hidden";
  line += parent == g_host.mainWindow ? " child-of-main" : " not-child-of-main";
  if (parent && GetWindow(parent, GW_CHILD) == form) line += " front";
  if (exStyle & WS_EX_TOOLWINDOW) line += " toolwindow";
  if ((style & WS_THICKFRAME) && (style & WS_CAPTION) == WS_CAPTION) line += " sizeable";
  Report(line + " caption " + Quote(TextOf(form)));
}

namespace {

bool IsMessageBox(HWND h) { return ClassOf(h) == "#32770" && IsWindowVisible(h); }

std::string IconOf(HWND box) {
  struct Known {
    LPCSTR id;
    const char* name;
  };
  static const Known known[] = {{IDI_HAND, "error"},
                                {IDI_EXCLAMATION, "warning"},
                                {IDI_ASTERISK, "information"},
                                {IDI_QUESTION, "question"}};
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) != "Static" || !IsWindowVisible(c)) continue;
    if ((GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) continue;
    HICON icon = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0));
    if (!icon) continue;
    for (const Known& k : known)
      if (icon == LoadIconA(nullptr, k.id)) return k.name;
    return "other";
  }
  return "none";
}

std::string MessageTextOf(HWND box) {
  // The message's static control has the id 0xFFFF in the system's message boxes.
  HWND text = GetDlgItem(box, 0xFFFF);
  if (text) return TextOf(text);
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (ClassOf(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
        !TextOf(c).empty())
      return TextOf(c);
  return "";
}

BOOL CALLBACK FindDialog(HWND h, LPARAM found) {
  if (ClassOf(h) != "#32770") return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

}  // namespace

BOOL CALLBACK AnswerMessageBox(HWND h, LPARAM) {
  if (h == g_driver.lastAnswered || !IsMessageBox(h)) return TRUE;
  g_driver.lastAnswered = h;
  std::string buttons;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (KindOf(c) == "button" && IsWindowVisible(c))
      buttons += (buttons.empty() ? "" : ",") + TextOf(c);
  Report("dialog title " + Quote(TextOf(h)) + " icon " + IconOf(h) + " buttons " + Quote(buttons) +
         " text " + Quote(MessageTextOf(h)));
  // In the call log too, so that it shows what the plug-in did before and after the box, and
  // when (the bench's phases line places it in the press).
  if (g_host.logCalls) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_host.calls.push_back({"message-box", nullptr, now.QuadPart});
  }
  HWND ok = GetDlgItem(h, IDOK);
  if (ok)
    SendMessageA(ok, BM_CLICK, 0, 0);
  else
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// While a box is open, the script's steps arrive through the box's own message loop, inside
// the click that opened it, and must wait for the click to finish.
bool MessageBoxOpen() {
  bool found = false;
  EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}
