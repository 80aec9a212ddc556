// A screen's layout as data: the dialog's size and font and, for every control,
// its id, kind, text, position and size in dialog units.  The layouts live in
// res/*.dlg.inc as text in a small resource-script form, one line per item:
//
//   DIALOG 206 "Quillon - Choose a Year" 361 179 "MS Shell Dlg" 8
//   CTEXT 1266 "Select a Year ended 30 June for this Report" 47 29 262 52
//   COMBOBOX 1000 "" 143 86 61 104 DROPDOWNLIST SORT
//   DEFPUSHBUTTON 1 "OK" 250 158 50 14
//
// Ids are numbers; -1 (or "none") for a control that nothing looks up.  Texts are
// in double quotes with \" \\ \n \t escapes, in the program's Windows-1252 text.
// Words after the rectangle are flags (DISABLED, HIDDEN, READONLY, CENTER, RIGHT,
// MULTILINE, VSCROLL, HSCROLL, NUMBER (digits only), SORT, DROPDOWN, DROPDOWNLIST,
// WRAP ...); FONT:face:points gives a control its own font (a screen's title:
// FONT:Arial:14).  '#' starts a comment line.  Every layout is a file
// res/Dialog<id>.dlg.inc listed in ui/DialogTemplate.cpp.
#pragma once

#include "platform/CString.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

enum class ControlKind {
    PushButton,
    DefPushButton,
    LeftText,
    CenterText,
    RightText,
    Edit,
    GroupBox,
    Radio,
    CheckBox,
    ComboBox,
    ListBox,
    DatePicker,
    Custom,   // a place holder that the screen fills with its own widget
};

struct ControlDef {
    ControlKind kind = ControlKind::LeftText;
    int id = -1;
    CString text;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::set<std::string> flags;
    CString fontFace;   // FONT:face:points; empty: the dialog's font
    int fontPoints = 0;
    bool Has(const char* flag) const { return flags.count(flag) != 0; }
};

struct DialogDef {
    int id = 0;
    CString caption;
    int cx = 0, cy = 0;
    CString fontFace = "MS Shell Dlg";
    int fontPoints = 8;
    std::vector<ControlDef> controls;
    const ControlDef* Find(int id) const;
};

class DialogParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses one DIALOG and its controls; throws DialogParseError naming the line.
DialogDef ParseDialogDef(const std::string& text);

// A label's text as the user should read it: "&&" (doubled so that Windows would
// not take it for a mnemonic) shows one "&"; a lone "&" is shown as it is.  So
// both "A && B" and "A & B" read "A & B".
CString MnemonicTextToPlain(const CString& text);
