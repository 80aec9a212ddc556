// Layout of the About box (dialog 100), in the dialog-table form of
// ui/DialogTemplate.h.
#pragma once

// Each control line reads type, id, text, x, y, width, height; -1 marks a text that no code
// addresses. The ids match the enum in AboutDlg.h: CUSTOM 1206 is the placeholder that the logo
// replaces, and the 1201 text is overwritten with the version.
inline constexpr const char* kAboutLayout = R"DLG(
# About Quillon.
DIALOG 100 "About Quillon" 364 303 "MS Shell Dlg" 8
CUSTOM 1206 "" 7 7 64 48
CTEXT 1202 "Quillon" 82 18 200 18
CTEXT 1201 "Version: " 82 42 200 10
PUSHBUTTON 1002 "Check for Update" 37 72 90 14
PUSHBUTTON 1046 "Download Update" 137 72 90 14
PUSHBUTTON 1019 "Visit our website" 237 72 90 14
LTEXT -1 "Complies with the following ATO Electronic Reporting Specifications:" 30 108 304 8
LTEXT -1 "- Taxable Payments Annual Report Version 2.0.0" 40 121 294 8
LTEXT -1 "Copyright (C) Borsley.  All rights reserved." 30 150 304 8
LTEXT -1 "This program uses software by other authors, each under its own licence:" 30 170 304 8
LTEXT -1 "Qt 6 (The Qt Company), libcurl (Daniel Stenberg and contributors), OpenSSL (The OpenSSL Project), PoDoFo (the PoDoFo authors), pugixml (Arseny Kapoulkine) and the Liberation Sans font (Red Hat)." 40 182 294 36
DEFPUSHBUTTON 1 "OK" 157 282 50 14
)DLG";
