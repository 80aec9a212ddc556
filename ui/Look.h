// The program's look: one fixed Qt style, the installed fonts standing in for the
// Windows ones, dialog units worked out from the font actually used, and colours
// given as Windows COLORREF values (0x00BBGGRR).
#pragma once

#include "platform/CString.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>

class QApplication;

using COLORREF = std::uint32_t;

// Qt text from the program's Windows-1252 text, and back.
QString ToQt(const CString& text);
CString FromQt(const QString& text);
// Text as a message or progress window shows it: the program's texts break
// lines with "\n", "\r\n" and "\n\r" alike, and a carriage return is never
// drawn (Qt would draw it as a blank at the start of the next line).
QString ToQtShown(const CString& text);

// File-system paths are kept in a CString as the bytes the system itself uses
// for file names (UTF-8 here, the ANSI code page on Windows), so that the file
// functions open exactly the file the user chose, whatever its name holds.
QString PathToQt(const CString& path);
CString PathFromQt(const QString& path);

// The colour of a COLORREF: red in the low byte, blue in the third.
QColor ColorFromColorRef(COLORREF colour);
constexpr COLORREF RGBRef(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}

// The installed family standing in for a Windows face name ("MS Shell Dlg",
// "Arial", "Tahoma", "MS Sans Serif" all become Liberation Sans).
QString FamilyFor(const CString& windowsFace);
// A font of `points` points (as CreatePointFont's tenths / 10) in that family.
QFont ProgramFont(const CString& windowsFace, int points, bool bold = false);

// Fusion style, the default dialog font and the program's palette; call once
// after the QApplication exists.
void ApplyProgramLook(QApplication& app);

// Dialog units of a font as Windows works them out: the horizontal base is the
// average width of the 52 letters, the vertical base the font's height.
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    static DialogUnits ForFont(const QFont& font);
    int X(int dlu) const { return (dlu * baseX + 2) / 4; }
    int Y(int dlu) const { return (dlu * baseY + 4) / 8; }
    QRect Rect(int x, int y, int cx, int cy) const { return QRect(X(x), Y(y), X(cx), Y(cy)); }
};
