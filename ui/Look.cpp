/*
 * Converts between CString and Qt: text goes through UTF-8, shown text normalises line breaks, and
 * paths go through Qt's file-name encoding. It also maps Windows face names and COLORREF values to
 * Qt fonts and colours. ApplyProgramLook sets the Fusion style, the default font and a darker
 * disabled-text grey. DialogUnits turns dialog units into pixels from a font's measured letter
 * widths and height.
 */
#include "ui/Look.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

QString ToQt(const CString& text)
{
    return QString::fromStdString(text.ToUtf8());
}

CString FromQt(const QString& text)
{
    return CString::FromUtf8(text.toStdString());
}

QString ToQtShown(const CString& text)
{
    QString shown = ToQt(text);
    // Pairs are replaced before any lone carriage return, so a single break never becomes two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString PathToQt(const CString& path)
{
    return QFile::decodeName(QByteArray(path.View().data(), qsizetype(path.View().size())));
}

CString PathFromQt(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return CString(std::string(bytes.constData(), size_t(bytes.size())));
}

QColor ColorFromColorRef(COLORREF colour)
{
    // For example, 0x000080FF gives red 0xFF, green 0x80 and blue 0.
    return QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
}

QString FamilyFor(const CString& windowsFace)
{
    CString face = windowsFace;
    face.MakeLower();
    if (face == "courier new" || face == "courier")
        return QStringLiteral("Liberation Mono");
    if (face == "times new roman")
        return QStringLiteral("Liberation Serif");
    // Arial, Tahoma, MS Shell Dlg, MS Sans Serif and anything unknown
    return QStringLiteral("Liberation Sans");
}

QFont ProgramFont(const CString& windowsFace, int points, bool bold)
{
    QFont font(FamilyFor(windowsFace));
    // A size of 0 or less falls back to 8 points.
    font.setPointSize(points > 0 ? points : 8);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void ApplyProgramLook(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setFont(ProgramFont("MS Shell Dlg", 8));
    QPalette palette = app.style()->standardPalette();
    // Disabled text in about the grey Windows gives it (GrayText): a disabled note,
    // step button or locked year list stays readable, not pale grey on grey.
    const QColor grayText(0x69, 0x69, 0x69);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, grayText);
    app.setPalette(palette);
}

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    QFontMetrics metrics(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits units;
    // This is half the width of two letters, rounded up. For example, letters totalling 364 pixels
    // give 364/26 = 14, and (14+1)/2 = 7.
    units.baseX = (metrics.horizontalAdvance(letters) / 26 + 1) / 2;
    units.baseY = metrics.height();
    // A font that measures to nothing still gives usable units of 6 by 13.
    if (units.baseX <= 0)
        units.baseX = 6;
    if (units.baseY <= 0)
        units.baseY = 13;
    return units;
}
