#include "ui/ProgramCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <vector>

namespace {

// The shapes asked for, the last one on top, and the background work running.
// Qt's own list holds one cursor for each shape asked for, or the busy cursor
// alone while work runs in the background and nothing is asked for; its top is
// the cursor shown.
std::vector<Qt::CursorShape> g_asked;
int g_background = 0;

Qt::CursorShape Shown(Qt::CursorShape asked)
{
    return g_background > 0 && asked == Qt::ArrowCursor ? Qt::BusyCursor : asked;
}

// The cursor on top of Qt's list shows what the top of the asked ones is now.
void ShowTop()
{
    if (!g_asked.empty())
        QGuiApplication::changeOverrideCursor(QCursor(Shown(g_asked.back())));
}

}   // namespace

void PushProgramCursor(Qt::CursorShape shape)
{
    const bool busyAlone = g_asked.empty() && g_background > 0;
    g_asked.push_back(shape);
    if (busyAlone)
        ShowTop();   // in the busy cursor's place
    else
        QGuiApplication::setOverrideCursor(QCursor(Shown(shape)));
}

void PopProgramCursor()
{
    if (g_asked.empty())
        return;
    g_asked.pop_back();
    if (g_asked.empty() && g_background > 0) {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::BusyCursor));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    ShowTop();   // the one below may have been set before the work began or ended
}

void BackgroundWorkBegan()
{
    if (++g_background > 1)
        return;
    if (g_asked.empty())
        QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    else
        ShowTop();
}

void BackgroundWorkEnded()
{
    if (g_background == 0 || --g_background > 0)
        return;
    if (g_asked.empty())
        QGuiApplication::restoreOverrideCursor();
    else
        ShowTop();
}
