// A user's clicks and keys in the window tests, as the window system hands
// them out: a click goes to the top window at its point and from there, by Qt,
// to the widget under it (a tooltip or a note that takes no click lets it
// through); keys go to the widget that has the focus.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace usertest {

// Where a widget lies on the screen.
inline QRect GlobalRect(const QWidget& w)
{
    return {w.mapToGlobal(QPoint(0, 0)), w.size()};
}

// A click at a point of the screen (tooltips and menus lie above the other
// windows, the modal screen above the windows it blocks).
inline void ClickAt(const QPoint& global, Qt::MouseButton button = Qt::LeftButton)
{
    QWindow* target = nullptr;
    int targetLevel = -1;
    for (QWindow* w : QGuiApplication::topLevelWindows()) {
        if (!w->isVisible() || !w->geometry().contains(global) || w->flags().testFlag(Qt::WindowTransparentForInput))
            continue;
        const int level = w->type() == Qt::ToolTip || w->type() == Qt::Popup ? 2
                          : w == QGuiApplication::modalWindow()              ? 1
                                                                             : 0;
        if (level > targetLevel) {
            target = w;
            targetLevel = level;
        }
    }
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, button, {}, target->mapFromGlobal(global));
}

// A click on the middle of a widget.
inline void ClickOn(const QWidget& w, Qt::MouseButton button = Qt::LeftButton)
{
    ClickAt(GlobalRect(w).center(), button);
}

// Keys as the user types them: each to the widget that has the focus.
inline void TypeAsUser(const QString& keys)
{
    for (QChar c : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QString(c));
    }
}

}   // namespace usertest
