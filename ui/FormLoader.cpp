// Reads a form description (the text layout of a Delphi form file) into a form's control tree.
#include "FormLoader.h"

#include <cctype>
#include <map>
#include <set>
#include <vector>

namespace ui {

namespace {

// Turns the text of a form description into live controls in one pass, with a lexer that cuts
// tokens on demand and a recursive-descent loader that holds one token of lookahead. Each property
// is applied as soon as its value is read, and each child is created, handed to its parent and
// bound to its field before its own body is read. Nothing is rolled back: a failure throws at once
// and leaves whatever was already applied. Field coverage and the final realignment wait until the
// whole tree has been read, because both depend on the complete set of controls.
enum class TokKind { Ident, Int, String, Symbol, End };

// The default kind is End, so a token returned before anything is recognised already marks the end
// of the text.
struct Token {
  TokKind kind = TokKind::End;
  std::string text;  // identifier, decoded string, or the symbol
  int64_t number = 0;
  int line = 0;
};

// Produces tokens one at a time and counts lines as it goes, so an error can be given a line
// without a second pass. It works on bytes, and the casts to unsigned char keep bytes above 127
// within the range the cctype functions accept.
class Lexer {
 public:
  explicit Lexer(const std::string& s) : src_(s) {}

  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    // At the end of the text the position no longer moves, so further calls keep returning End.
    if (pos_ >= src_.size()) return t;
    char c = src_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      t.kind = TokKind::Ident;
      // Dots belong to an identifier, so Font.Name arrives as one token and can be compared as a
      // whole property name. ExpectName refuses dots where a plain name is needed.
      while (pos_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[pos_])) ||
                                    src_[pos_] == '_' || src_[pos_] == '.'))
        t.text += src_[pos_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      t.kind = TokKind::Int;
      bool negative = c == '-';
      if (negative) ++pos_;
      // This can fail only after a minus sign, since otherwise the current character is already
      // known to be a digit.
      if (pos_ >= src_.size() || !std::isdigit(static_cast<unsigned char>(src_[pos_])))
        Fail("a number expected after '-'");
      while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) {
        t.number = t.number * 10 + (src_[pos_++] - '0');
        // Testing after each digit stops the loop long before the 64-bit number could overflow.
        // The test is on the magnitude, before the sign is applied, so 2147483647 and -2147483647
        // pass and 2147483648 fails.
        if (t.number > INT32_MAX) Fail("number out of range");
      }
      if (negative) t.number = -t.number;
      return t;
    }
    if (c == '\'' || c == '#') {
      t.kind = TokKind::String;
      t.text = ReadString();
      return t;
    }
    // Any other character becomes a symbol of its own, known or not; the loader rejects the ones
    // it does not expect.
    t.kind = TokKind::Symbol;
    t.text = std::string(1, c);
    ++pos_;
    return t;
  }

  // Since it never returns, value-returning functions may end with a call to it and need no return
  // statement after it.
  [[noreturn]] void Fail(const std::string& what) const {
    throw EFormDescription("form description, line " + std::to_string(line_) + ": " + what);
  }

 private:
  void SkipBlanks() {
    while (pos_ < src_.size()) {
      char c = src_[pos_];
      if (c == '\n') {
        // Counting newlines here alone is enough: a string may not run over a line end, and a
        // comment stops before its newline, which the next round of this loop then counts.
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < src_.size() && src_[pos_ + 1] == '/') {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  // A string is a run of quoted parts ('it''s') and character codes (#13#10), with no blanks
  // between them.
  std::string ReadString() {
    // Parts are joined until something other than a quote or # follows. For example 'a'#13'b'
    // gives three characters, '' gives an empty string and '''' gives a single quote.
    std::string out;
    for (;;) {
      if (pos_ < src_.size() && src_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= src_.size() || src_[pos_] == '\n') Fail("unterminated string");
          if (src_[pos_] == '\'') {
            // Two quotes in a row stand for one quote inside the string, so this test must come
            // before a quote is taken as the closing one.
            if (pos_ + 1 < src_.size() && src_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += src_[pos_++];
        }
      } else if (pos_ < src_.size() && src_[pos_] == '#') {
        ++pos_;
        int code = 0, digits = 0;
        while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) {
          code = code * 10 + (src_[pos_++] - '0');
          // Checked per digit, so code stays small: #255 passes, #256 fails on its value, and
          // #0013 fails at its fourth digit although its value is small.
          if (++digits > 3 || code > 255) Fail("character code out of range");
        }
        if (digits == 0) Fail("a character code expected after '#'");
        out += static_cast<char>(code);
      } else {
        return out;
      }
    }
  }

  // A reference, not a copy: the text must outlive the lexer. LoadFormDescription meets this
  // because its loader is gone before the call returns.
  const std::string& src_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// A parsed value not yet matched to a property. The kind tells which of the other members is
// filled; SetProperty and its helpers check it before they use one.
struct Value {
  TokKind kind = TokKind::End;  // Ident, Int, String, or Symbol "[" for a set
  std::string text;
  int64_t number = 0;
  std::vector<std::string> set;
};

// The parser and the builder in one. Between calls tok_ is the first token not yet consumed, and
// every reading method leaves it just past what it has read.
class Loader {
 public:
  Loader(TForm& form, const std::string& text) : form_(form), lex_(text) { Advance(); }

  void Run() {
    ExpectIdent("object");
    std::string name = ExpectName();
    ExpectSymbol(":");
    ExpectName();  // the form's class: the object being loaded is already of it
    // Checked before the body is read, so a description of another form changes nothing in this
    // one.
    if (name != form_.Name()) lex_.Fail("the form is " + form_.Name() + ", not " + name);
    ReadBody(form_);
    if (tok_.kind != TokKind::End) lex_.Fail("text after the form's end");
    // Runs after the whole tree is read, since a field may belong to a control at any depth.
    // Without it a field could stay unassigned and fail only when the form's code used it.
    for (auto& f : form_.Fields())
      if (!bound_.count(f.name)) lex_.Fail("no control for the field " + f.name);
    // Must come last: bounds and alignments are stored in the order they were written, and a
    // control's siblings may not exist yet when its own properties are set.
    form_.Realign();
  }

 private:
  void Advance() { tok_ = lex_.Next(); }

  bool IsIdent(const char* word) const { return tok_.kind == TokKind::Ident && tok_.text == word; }

  void ExpectIdent(const char* word) {
    if (!IsIdent(word)) lex_.Fail(std::string("'") + word + "' expected");
    Advance();
  }

  // Consumes a name and returns it. The text is copied before Advance, which overwrites the token.
  std::string ExpectName() {
    if (tok_.kind != TokKind::Ident || tok_.text.find('.') != std::string::npos)
      lex_.Fail("a name expected");
    std::string s = tok_.text;
    Advance();
    return s;
  }

  void ExpectSymbol(const char* sym) {
    if (tok_.kind != TokKind::Symbol || tok_.text != sym)
      lex_.Fail(std::string("'") + sym + "' expected");
    Advance();
  }

  // Reads one value of whatever kind stands next, without knowing the property; whether the kind
  // fits is decided later in SetProperty.
  Value ReadValue() {
    Value v;
    v.kind = tok_.kind;
    if (tok_.kind == TokKind::Ident || tok_.kind == TokKind::String) {
      v.text = tok_.text;
      Advance();
    } else if (tok_.kind == TokKind::Int) {
      v.number = tok_.number;
      Advance();
    } else if (tok_.kind == TokKind::Symbol && tok_.text == "[") {
      Advance();
      while (!(tok_.kind == TokKind::Symbol && tok_.text == "]")) {
        // A comma is required before every element but the first. So [] and [fsBold, fsItalic] are
        // accepted, while [fsBold fsItalic] fails for want of the comma and [fsBold,] fails
        // because a name must follow it.
        if (!v.set.empty()) ExpectSymbol(",");
        v.set.push_back(ExpectName());
      }
      Advance();
      v.text = "[";
    } else {
      lex_.Fail("a value expected");
    }
    return v;
  }

  // Properties first, then child objects, then "end".
  void ReadBody(TControl& control) {
    // The words object and end close the property list, so neither can be a property name. A
    // property written after a child object ends the second loop and fails at the final check for
    // end.
    while (tok_.kind == TokKind::Ident && !IsIdent("object") && !IsIdent("end")) {
      std::string prop = tok_.text;
      Advance();
      ExpectSymbol("=");
      Value v = ReadValue();
      SetProperty(control, prop, v);
    }
    while (IsIdent("object")) {
      Advance();
      std::string name = ExpectName();
      ExpectSymbol(":");
      std::string cls = ExpectName();
      // Names are unique over the whole form, not just among siblings, because fields are bound by
      // name alone. The form's own name is never put in names_, so it is compared separately.
      if (!names_.insert(name).second || name == form_.Name())
        lex_.Fail("a second control named " + name);
      std::unique_ptr<TControl> child = MakeControl(cls, name);
      // Ownership passes to the parent here, and the work goes on through the reference AddChild
      // returns, as child is empty after the move.
      TControl& added = control.AddChild(std::move(child));
      Bind(added);
      // Recursion follows the nesting of the text, and the inner call consumes the child's own
      // end, so the loop resumes at the next sibling or at this control's end.
      ReadBody(added);
    }
    ExpectIdent("end");
  }

  // Class names are matched exactly, including case. The control starts with only its name; its
  // properties are applied once it is in the tree.
  std::unique_ptr<TControl> MakeControl(const std::string& cls, const std::string& name) {
    if (cls == "TPanel") return std::make_unique<TPanel>(name);
    if (cls == "TLabel") return std::make_unique<TLabel>(name);
    if (cls == "TMemo") return std::make_unique<TMemo>(name);
    if (cls == "TCheckBox") return std::make_unique<TCheckBox>(name);
    if (cls == "TButton") return std::make_unique<TButton>(name);
    lex_.Fail("unknown control class " + cls);
  }

  // A control the form class has no field for is still created (it just cannot be reached by
  // name from code); a field of another kind is an error, since the code would misuse it.
  void Bind(TControl& c) {
    for (auto& f : form_.Fields()) {
      if (f.name != c.Name()) continue;
      // The kind is compared before assign receives the pointer, so a TButton in the text cannot
      // land in a field registered for a TMemo.
      if (f.kind != c.Kind()) lex_.Fail("the field " + f.name + " is of another kind of control");
      f.assign(&c);
      bound_.insert(f.name);
    }
  }

  // The narrowing loses nothing, since the lexer has already limited the magnitude to INT32_MAX.
  int32_t Int(const Value& v, const std::string& prop) {
    if (v.kind != TokKind::Int) lex_.Fail(prop + " takes a number");
    return static_cast<int32_t>(v.number);
  }
  std::string Str(const Value& v, const std::string& prop) {
    if (v.kind != TokKind::String) lex_.Fail(prop + " takes a string");
    return v.text;
  }
  bool Bool(const Value& v, const std::string& prop) {
    if (v.kind == TokKind::Ident && v.text == "True") return true;
    if (v.kind == TokKind::Ident && v.text == "False") return false;
    lex_.Fail(prop + " takes True or False");
  }
  // Looks an identifier up in a property's own table. A value of another kind and an unlisted name
  // end in the same error, and the match is case-sensitive.
  template <class E>
  E Enum(const Value& v, const std::string& prop, const std::map<std::string, E>& names) {
    if (v.kind == TokKind::Ident) {
      auto it = names.find(v.text);
      if (it != names.end()) return it->second;
    }
    lex_.Fail("unknown value for " + prop);
  }
  // Accepts a number, taken as the colour value itself, or one of the listed names.
  TColor Color(const Value& v, const std::string& prop) {
    static const std::map<std::string, TColor> colors = {{"clBtnFace", clBtnFace},
                                                         {"clWindow", clWindow},
                                                         {"clWindowText", clWindowText},
                                                         {"clBlack", clBlack},
                                                         {"clWhite", clWhite}};
    if (v.kind == TokKind::Int) return static_cast<TColor>(v.number);
    return Enum(v, prop, colors);
  }

  // Applies one property by its name. Properties common to all controls are tried first, then
  // those of the control's kind. A name that matches no branch, or belongs to another kind,
  // reaches the error at the end, so nothing is silently ignored.
  void SetProperty(TControl& c, const std::string& prop, const Value& v) {
    // Bounds are taken as written; the form's realignment at the end of loading corrects aligned
    // controls, so a description whose numbers disagree with its alignment still lays out right.
    if (prop == "Left") return c.TControl::SetBounds(Int(v, prop), c.Top(), c.Width(), c.Height());
    // Each of these replaces one number and passes the other three back as they stand, so the four
    // may come in any order. The qualified call runs the base class's version even where a derived
    // class overrides it.
    if (prop == "Top") return c.TControl::SetBounds(c.Left(), Int(v, prop), c.Width(), c.Height());
    if (prop == "Width") return c.TControl::SetBounds(c.Left(), c.Top(), Int(v, prop), c.Height());
    if (prop == "Height") return c.TControl::SetBounds(c.Left(), c.Top(), c.Width(), Int(v, prop));
    if (prop == "Caption") return c.SetCaption(Str(v, prop));
    if (prop == "TabOrder") return c.SetTabOrder(Int(v, prop));
    if (prop == "Visible") return c.SetVisible(Bool(v, prop));
    if (prop == "Align") {
      static const std::map<std::string, TAlign> aligns = {
          {"alNone", TAlign::alNone}, {"alTop", TAlign::alTop},     {"alBottom", TAlign::alBottom},
          {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}};
      return c.SetAlign(Enum(v, prop, aligns));
    }
    // The kind is what makes each static_cast below valid, so a cast must stay behind the test of
    // its own kind.
    if (c.Kind() == TControlKind::Form) {
      TForm& f = static_cast<TForm&>(c);
      if (prop == "BorderStyle") {
        static const std::map<std::string, TBorderStyle> styles = {
            {"bsNone", TBorderStyle::bsNone},
            {"bsSingle", TBorderStyle::bsSingle},
            {"bsSizeable", TBorderStyle::bsSizeable},
            {"bsDialog", TBorderStyle::bsDialog},
            {"bsToolWindow", TBorderStyle::bsToolWindow},
            {"bsSizeToolWin", TBorderStyle::bsSizeToolWin}};
        f.borderStyle = Enum(v, prop, styles);
        return;
      }
      if (prop == "Color") return void(f.color = Color(v, prop));
      if (prop == "Font.Name") return void(f.font.name = Str(v, prop));
      if (prop == "Font.Height") return void(f.font.height = Int(v, prop));
      if (prop == "Font.Color") return void(f.font.color = Color(v, prop));
      if (prop == "Font.Charset") {
        static const std::map<std::string, uint8_t> sets = {
            {"ANSI_CHARSET", 0}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"SYMBOL_CHARSET", 2}};
        f.font.charset = Enum(v, prop, sets);
        return;
      }
      if (prop == "Font.Style") {
        // Symbol is the kind ReadValue gives to a bracketed set and to nothing else.
        if (v.kind != TokKind::Symbol) lex_.Fail(prop + " takes a set");
        static const std::map<std::string, uint32_t> styles = {{"fsBold", fsBold},
                                                               {"fsItalic", fsItalic},
                                                               {"fsUnderline", fsUnderline},
                                                               {"fsStrikeOut", fsStrikeOut}};
        // Cleared first, so the set replaces the earlier style: [] leaves 0, and [fsBold,
        // fsItalic] leaves fsBold | fsItalic. A name given twice changes nothing.
        f.font.style = 0;
        for (auto& s : v.set) {
          Value one;
          // Each element is wrapped as an identifier value so that Enum can look it up and report
          // an unknown name like any other.
          one.kind = TokKind::Ident;
          one.text = s;
          f.font.style |= Enum(one, prop, styles);
        }
        return;
      }
      if (prop == "PixelsPerInch") return void(f.pixelsPerInch = Int(v, prop));
      if (prop == "TextHeight") return void(f.textHeight = Int(v, prop));
    }
    if (c.Kind() == TControlKind::Panel && (prop == "BevelOuter" || prop == "BevelInner")) {
      static const std::map<std::string, TBevelCut> bevels = {{"bvNone", TBevelCut::bvNone},
                                                              {"bvLowered", TBevelCut::bvLowered},
                                                              {"bvRaised", TBevelCut::bvRaised},
                                                              {"bvSpace", TBevelCut::bvSpace}};
      auto& p = static_cast<TPanel&>(c);
      (prop == "BevelOuter" ? p.bevelOuter : p.bevelInner) = Enum(v, prop, bevels);
      return;
    }
    if (c.Kind() == TControlKind::Memo) {
      auto& m = static_cast<TMemo&>(c);
      if (prop == "WordWrap") return void(m.wordWrap = Bool(v, prop));
      if (prop == "WantReturns") return void(m.wantReturns = Bool(v, prop));
      if (prop == "ScrollBars") {
        static const std::map<std::string, TScrollStyle> bars = {
            {"ssNone", TScrollStyle::ssNone},
            {"ssHorizontal", TScrollStyle::ssHorizontal},
            {"ssVertical", TScrollStyle::ssVertical},
            {"ssBoth", TScrollStyle::ssBoth}};
        m.scrollBars = Enum(v, prop, bars);
        return;
      }
      if (prop == "Text") return m.SetModelText(Str(v, prop));
    }
    if (c.Kind() == TControlKind::CheckBox && prop == "Checked")
      return static_cast<TCheckBox&>(c).SetModelChecked(Bool(v, prop));
    if (c.Kind() == TControlKind::Button && prop == "Default")
      return void(static_cast<TButton&>(c).isDefault = Bool(v, prop));
    // A form is excluded, so OnClick written on the form itself is reported as an unknown
    // property.
    if (prop == "OnClick" && c.Kind() != TControlKind::Form) {
      if (v.kind != TokKind::Ident) lex_.Fail(prop + " takes a method name");
      // The name is resolved while loading, so the form's methods must be registered beforehand,
      // and a misspelt handler fails here rather than at the first click.
      const TNotifyEvent* m = form_.FindMethod(v.text);
      if (!m) lex_.Fail("no method " + v.text);
      c.onClick = *m;
      return;
    }
    lex_.Fail("unknown property " + prop + " of " + c.Name());
  }

  TForm& form_;
  Lexer lex_;
  Token tok_;
  // names_ holds every child name read so far, to detect duplicates; bound_ holds the field names
  // that got a control, for the check at the end of Run.
  std::set<std::string> names_;
  std::set<std::string> bound_;
};

}  // namespace

void LoadFormDescription(TForm& form, const std::string& description) {
  Loader(form, description).Run();
}

}  // namespace ui
