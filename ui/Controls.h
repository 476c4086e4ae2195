// The controls of the window framework: form, panel, label, memo, check box and push button.
//
// A control is a model object: its name, bounds, alignment, caption and state live here, and a
// backend (ui/Backend.h) gives it a native window once its form's handle is created. Bounds are
// pixels at 96 dpi, relative to the parent's client area. The form owns every control of its tree
// and destroys its native windows with it.
//
// State that the user can change in a native control (a memo's text, a check box's state) is read
// back from the backend while the handle exists, so the model never has to be kept in step by
// hand; before the handle exists, and after it is gone, the model's value is the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// A native window handle as a 32-bit value (an HWND in the 32-bit DLL; synthetic elsewhere).
// 0 means "no window".
using THandle = uint32_t;

// Colours as the framework stores them: 0x00BBGGRR for a plain colour, or 0xFF0000nn for the
// system colour with index nn (the user's theme decides what it looks like).
using TColor = uint32_t;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindow = 0xFF000005;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum class TControlKind { Form, Panel, Label, Memo, CheckBox, Button };

// Font style bits.
enum : uint32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
constexpr uint8_t DEFAULT_CHARSET = 1;

struct TFont {
  std::string name = "MS Shell Dlg 2";
  int32_t height = -11;  // negative: the character height in pixels, as Windows' LOGFONT has it
  uint8_t charset = DEFAULT_CHARSET;
  TColor color = clWindowText;
  uint32_t style = 0;
};

// A rectangle as Windows gives one: right and bottom are just past the last pixel.
struct TRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const TRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

class TForm;
class TControl;

// A click handler; the argument is the control clicked (the sender).
using TNotifyEvent = std::function<void(TControl& sender)>;

class TControl {
 public:
  TControl(TControlKind kind, std::string name);
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TControlKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }

  // Bounds relative to the parent's client area. SetBounds on an aligned control is overridden
  // by the next realignment, as in any docking layout.
  int32_t Left() const { return left_; }
  int32_t Top() const { return top_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);

  // Takes effect at the parent's next Realign.
  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);
  int32_t TabOrder() const { return tabOrder_; }
  void SetTabOrder(int32_t t) { tabOrder_ = t; }
  // Whether Tab stops here: memos, check boxes and buttons do; forms, panels and labels don't.
  bool TabStop() const;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c) { caption_ = c; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }

  // The tree. A control's children are kept in creation order, which is also the order in which
  // the description lists them.
  TControl* Parent() const { return parent_; }
  const std::vector<std::unique_ptr<TControl>>& Children() const { return children_; }
  TControl& AddChild(std::unique_ptr<TControl> child);
  TForm* OwnerForm();
  // The child (at any depth) of that name, or nullptr.
  TControl* FindControl(const std::string& name);

  // The native window, 0 while the form's handle is not created. Set by the backend only.
  THandle Handle() const { return handle_; }
  void SetNativeHandle(THandle h) { handle_ = h; }
  // Room for the backend's own per-control data; the framework never reads it.
  void* nativeData = nullptr;

  // Run by DispatchClick (ui/Events.h); bound by the description loader for buttons.
  TNotifyEvent onClick;

  // Lays the children out by their alignment in the current client area, recursively, and tells
  // the backend of every control whose bounds changed. Top bars stack down from the top in the
  // order of their Top, bottom bars up from the bottom, and the client control takes what is left,
  // so on a resize the bars keep their heights and only the client control changes.
  void Realign();
  // The client area's size: a control's own size, except a form's (less its frame).
  virtual int32_t ClientWidth() const { return width_; }
  virtual int32_t ClientHeight() const { return height_; }

 protected:
  void NotifyBoundsChanged();

 private:
  TControlKind kind_;
  std::string name_;
  int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = TAlign::alNone;
  int32_t tabOrder_ = -1;
  std::string caption_;
  bool visible_ = true;
  TControl* parent_ = nullptr;
  std::vector<std::unique_ptr<TControl>> children_;
  THandle handle_ = 0;
};

class TPanel : public TControl {
 public:
  static constexpr TControlKind kKind = TControlKind::Panel;
  explicit TPanel(std::string name) : TControl(TControlKind::Panel, std::move(name)) {}
  TBevelCut bevelOuter = TBevelCut::bvRaised;
  TBevelCut bevelInner = TBevelCut::bvNone;
};

class TLabel : public TControl {
 public:
  static constexpr TControlKind kKind = TControlKind::Label;
  explicit TLabel(std::string name) : TControl(TControlKind::Label, std::move(name)) {}
};

// A multi-line text box. Its text is its lines joined by CR LF, as a Windows edit control
// delivers it.
class TMemo : public TControl {
 public:
  static constexpr TControlKind kKind = TControlKind::Memo;
  explicit TMemo(std::string name) : TControl(TControlKind::Memo, std::move(name)) {}
  std::string Text() const;
  void SetText(const std::string& text);
  std::vector<std::string> Lines() const;
  void SetLines(const std::vector<std::string>& lines);
  // The model's text, without asking the backend (for backends).
  const std::string& ModelText() const { return text_; }
  void SetModelText(const std::string& t) { text_ = t; }

  bool wordWrap = true;
  bool wantReturns = true;  // Enter inserts a line break instead of pressing the default button
  TScrollStyle scrollBars = TScrollStyle::ssNone;

 private:
  std::string text_;
};

class TCheckBox : public TControl {
 public:
  static constexpr TControlKind kKind = TControlKind::CheckBox;
  explicit TCheckBox(std::string name) : TControl(TControlKind::CheckBox, std::move(name)) {}
  bool Checked() const;
  void SetChecked(bool c);
  bool ModelChecked() const { return checked_; }
  void SetModelChecked(bool c) { checked_ = c; }

 private:
  bool checked_ = false;
};

class TButton : public TControl {
 public:
  static constexpr TControlKind kKind = TControlKind::Button;
  explicit TButton(std::string name) : TControl(TControlKind::Button, std::move(name)) {}
  bool isDefault = false;  // Enter anywhere in the form presses it (unless a memo wants returns)
};

// The access key of a caption: the character after a single "&", upper-cased ("&Find" gives
// 'F'); 0 when there is none ("&&" is a literal ampersand).
char AccessKey(const std::string& caption);
// The caption as displayed: "&" markers removed, "&&" shown as "&".
std::string DisplayCaption(const std::string& caption);

// The top-level window. Creating the object creates no native window: Handle() does that, through
// the backend, hidden. Close() hides it (a secondary window survives its close); only the
// destructor destroys the native windows.
class TForm : public TControl {
 public:
  explicit TForm(std::string name);
  ~TForm() override;

  // The native handle, created (hidden, with every control) on the first call.
  THandle Handle();
  bool HandleAllocated() const { return TControl::Handle() != 0; }

  void Show();  // visible and brought to the front
  void Hide();
  void Close();  // what the caption's close button does: hides
  bool Showing() const { return showing_; }

  // The outer size; the client area is the outer size less the frame that the backend reports
  // for the border style.
  int32_t ClientWidth() const override;
  int32_t ClientHeight() const override;
  void SetClientSize(int32_t width, int32_t height);
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

  // The default button (the first button with isDefault), or nullptr.
  TButton* DefaultButton();
  // The control whose caption has this access key (case-insensitive), or nullptr.
  TControl* FindAccessKey(char key);
  // Every tab stop of the form in focus order: by tab order within each parent, parents visited
  // in their own tab order.
  std::vector<TControl*> TabOrderList();

  TBorderStyle borderStyle = TBorderStyle::bsSizeable;
  TColor color = clBtnFace;
  TFont font;
  // The resolution and text height the layout was designed at; a backend that scales (to another
  // dpi, or to character cells) scales from these.
  int32_t pixelsPerInch = 96;
  int32_t textHeight = 13;

  // Description loading binds controls to fields and events to methods by name. A form class
  // registers them, in its field order, before it loads its description.
  struct FieldBinding {
    std::string name;
    TControlKind kind;
    std::function<void(TControl*)> assign;
  };
  template <class T>
  void RegisterField(const std::string& name, T*& field) {
    RegisterFieldBinding(name, T::kKind, [&field](TControl* c) { field = static_cast<T*>(c); });
  }
  void RegisterFieldBinding(const std::string& name, TControlKind kind,
                            std::function<void(TControl*)> assign);
  void RegisterMethod(const std::string& name, TNotifyEvent method);
  const std::vector<FieldBinding>& Fields() const { return fields_; }
  const TNotifyEvent* FindMethod(const std::string& name) const;

  // Set by the backend while it handles the native window's show and hide, so the model's state
  // follows a window hidden from outside.
  void SetShowing(bool s) { showing_ = s; }

 private:
  bool showing_ = false;
  std::vector<FieldBinding> fields_;
  std::vector<std::pair<std::string, TNotifyEvent>> methods_;
};

}  // namespace ui
