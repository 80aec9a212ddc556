// A picture of a screen for a look by eye: saved as `fileName` in the folder
// QUILLON_SCREENSHOTS names, and nothing at all when it names none.
#pragma once

#include <QCoreApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <cstdlib>

namespace screenstest {

inline void Snap(QWidget& screen, const char* fileName)
{
    const char* folder = std::getenv("QUILLON_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    screen.show();
    screen.grab().save(QString::fromUtf8(folder) + "/" + fileName);
}

// The part of the screen the window `screen` covers, with whatever lies over it
// there (a window of a tooltip too).
inline void SnapScreenArea(QWidget& screen, const char* fileName)
{
    const char* folder = std::getenv("QUILLON_SCREENSHOTS");
    if (!folder || !*folder)
        return;
    QCoreApplication::processEvents();   // the windows painted as they stand
    const QRect area = screen.frameGeometry();
    screen.screen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(QString::fromUtf8(folder) + "/" + fileName);
}

}   // namespace screenstest
