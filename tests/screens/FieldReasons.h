// Typing into a field as the user does, and what a field in error says: its
// tooltip and the screen's reason line.
#pragma once

#include "ui/Dialog.h"
#include "ui/Look.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QWidget>

namespace screenstest {

// Clicks into the field `id`, selects what it holds and types `keys` over it.
inline void TypeOver(CDialog& screen, int id, const char* keys)
{
    QWidget* field = screen.GetDlgItem(id);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
    QWidget* typed = QApplication::focusWidget() ? QApplication::focusWidget() : field;
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(typed, Qt::Key_Backspace);
    QTest::keyClicks(typed, QString::fromLatin1(keys));
}

// The tooltip of the field `id`, as the program's text.
inline CString TipOf(CDialog& screen, int id)
{
    return FromQt(screen.GetDlgItem(id)->toolTip());
}

// What the reason line `id` shows.
inline CString ReasonLine(CDialog& screen, int id)
{
    return FromQt(screen.Item<QLabel>(id)->text());
}

// Shows the tooltip of the field `id` as a pointer resting on it would.
inline void ShowTipOf(CDialog& screen, int id)
{
    screen.show();
    QCoreApplication::processEvents();
    QWidget* field = screen.GetDlgItem(id);
    QToolTip::showText(field->mapToGlobal(QPoint(8, field->height())), field->toolTip(), field);
}

}   // namespace screenstest
