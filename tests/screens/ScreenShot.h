// A picture of a screen for a look by eye: saved as `fileName` in the folder
// QUILLON_SCREENSHOTS names, and nothing at all when it names none.
#pragma once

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

}   // namespace screenstest
