#pragma once

// The cursor the program shows over its windows, as the tests name it:
// "none" (each window's own), "busy", "wait", "arrow" or another shape's
// number.

#include <QApplication>
#include <QCursor>

#include <string>

inline std::string ShownCursor()
{
    const QCursor* cursor = QApplication::overrideCursor();
    if (!cursor)
        return "none";
    switch (cursor->shape()) {
    case Qt::BusyCursor:
        return "busy";
    case Qt::WaitCursor:
        return "wait";
    case Qt::ArrowCursor:
        return "arrow";
    default:
        return std::to_string(int(cursor->shape()));
    }
}
