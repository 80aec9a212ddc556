// Layout of the Preferences screen (dialog 182), in the dialog-table form of
// ui/DialogTemplate.h.
#pragma once

// A raw string whose first line gives the dialog's id, title, four size numbers and font, and each
// later line one control: its kind, id, text, four numbers placing it, and any flags. The ids are
// those CUserPref names; labels take -1, and Save and Cancel take 1 and 2. Each read-only folder
// box has its Browse button on the same row, and the tool-tip box is HIDDEN.
inline constexpr const char* kUserPrefLayout = R"DLG(
# User Preferences.
DIALOG 182 "Quillon - User Preferences" 399 321 "MS Shell Dlg" 8
CTEXT 1199 "Preferences" 58 14 282 18
LTEXT -1 "Default Folder for Saved Quillon files" 30 50 280 8
EDITTEXT 1207 "" 30 61 282 14 READONLY
PUSHBUTTON 1002 "Browse" 320 61 50 14
LTEXT -1 "Default Folder for Saved TPAR.C01 files" 30 88 280 8
EDITTEXT 1214 "" 30 99 282 14 READONLY
PUSHBUTTON 1003 "Browse" 320 99 50 14
LTEXT -1 "Default Folder for PDF Advice" 30 126 280 8
EDITTEXT 1208 "" 30 137 282 14 READONLY
PUSHBUTTON 1019 "Browse" 320 137 50 14
LTEXT -1 "Folder for QLPayerList.mpl file" 30 164 280 8
EDITTEXT 1211 "" 30 175 282 14 READONLY
PUSHBUTTON 1020 "Browse" 320 175 50 14
CHECKBOX 1196 "Turn off Balloon Tool Tips" 30 206 200 10 HIDDEN
CHECKBOX 1060 "Confirm Exit" 30 222 200 10
CHECKBOX 1209 "Check for updates on startup" 30 240 200 10
PUSHBUTTON 1213 "Help" 233 300 50 14
DEFPUSHBUTTON 1 "Save" 287 300 50 14
PUSHBUTTON 2 "Cancel" 341 300 50 14
)DLG";
