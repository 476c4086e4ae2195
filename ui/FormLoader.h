// The form-description loader: builds a form's controls from a readable text description (the
// layout of a Delphi form file) and binds them to the form's registered fields and methods.
//
// The text:
//   object Form1: TForm1           one object per control, nested by "object ... end"
//     Left = 1083                  integers, possibly negative
//     Caption = 'Form1'            strings in single quotes, '' for a quote, #13 for a code
//     BorderStyle = bsSizeToolWin  identifiers (enumerations, colours, True/False)
//     Font.Style = []              sets of identifiers
//     OnClick = bFindClick         an event bound to a registered method by name
//     object Panel1: TPanel ... end
//   end
// The top object's name must be the form's name; its class is the form's class and is not checked
// beyond that. Child classes are TPanel, TLabel, TMemo, TCheckBox and TButton.
#pragma once

#include <stdexcept>
#include <string>

#include "Controls.h"

namespace ui {

// A malformed description, an unknown property or class, a control without a field of its kind,
// or an event naming no registered method. The message names the line.
class EFormDescription : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the description into `form`: sets the form's own properties, creates every child control,
// stores each in the registered field of its name, binds the events, and realigns. Every
// registered field must be filled. Throws EFormDescription; the form is then left partly built
// and should be discarded.
void LoadFormDescription(TForm& form, const std::string& description);

}  // namespace ui
