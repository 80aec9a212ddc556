// The payee advice writer: one A4 page with the payee's form (AdviceTemplates.h)
// and the advice fields (AdviceFields.h) printed on it in an embedded subset of a
// TrueType font.  The whole advice is made in memory and saved in one step
// (WriteFileAtomically), so a failed advice leaves no file and no other file
// behind.
#pragma once

#include "platform/CString.h"

#include <vector>

// The configured fonts folder (setting "Fonts Folder" of "User Preferences"),
// with a trailing "/", or empty when none is set.
extern CString g_strFontsFolder;
void FindFontsFolder();

// Font files tried after the fonts folder: Liberation Sans (Arial's metrics),
// then DejaVu Sans.  Tests put their own list in place.
std::vector<CString>& AdviceFallbackFonts();
// The font the next advice would use: in the fonts folder the first of
// "Arial.ttf", "helr45w.ttf", "tahoma.ttf", "verdana.ttf" (names compared without
// case), then the fallbacks; empty when none exists.
CString FindAdviceFont();

// Writes the advice of the payee in the advice fields.  1 written; 0 not written
// (in the all-payee run after "Failed to create PDF for <name>." and with
// g_bAdviceFailed set; in the single-payee run the caller reports it); 2 no font
// (its message shown; the caller ends its run).
//   single-payee run (g_strAdviceSingle "Yes"): to g_strAdvicePath;
//   all-payee run: to the first free name of g_strAdviceFileName + ".pdf",
//   "_00.pdf" ... "_06.pdf" in g_strChosenFolder.
int WriteAdvicePdf();

// The file of the all-payee run for the next advice; empty when all eight names exist.
CString FreeAdvicePath(const CString& folder, const CString& name);
