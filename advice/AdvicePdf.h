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
// (its message shown; the caller ends its run); 3 the folder itself failed (the
// disk is full, the folder is gone, no permission): nothing shown, g_bAdviceFailed
// set in the all-payee run, AdviceFolderFailure() says why, and the caller ends
// its run, since every further advice there would fail the same way.  A target
// file that is read-only, or that the user may not write, or one written but not
// confirmed on disk or left incomplete, gives 3 in the single-payee run,
// AdviceFolderFailure() naming the file; in the all-payee run 0, after "Failed
// to create PDF for <name>." and the same sentence.
//   single-payee run (g_strAdviceSingle "Yes"): to g_strAdvicePath;
//   all-payee run: to the first free name of g_strAdviceFileName + ".pdf",
//   "_00.pdf" ... "_06.pdf" in g_strChosenFolder.
int WriteAdvicePdf();

// The file of the all-payee run for the next advice; empty when all eight names exist.
// A name too long for the file system is shortened to fit with its ending.
CString FreeAdvicePath(const CString& folder, const CString& name);

// Why the last WriteAdvicePdf that returned 3 failed: a sentence such as "The disk is full.".
CString AdviceFolderFailure();

// `stem` (the system's bytes, UTF-8) cut at a character's boundary so that it and
// `endingBytes` more fit in one file name of `folder` (the system's limit, 255
// bytes where it gives none).
CString FitFileNameStem(const CString& folder, const CString& stem, int endingBytes);
