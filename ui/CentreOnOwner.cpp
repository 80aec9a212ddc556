#include "ui/CentreOnOwner.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

// A window on view that `window` may belong to (never itself).
QWidget* OnView(QWidget* candidate, const QWidget* window)
{
    if (!candidate)
        return nullptr;
    candidate = candidate->window();
    if (candidate == window || !candidate->isVisible() || candidate->isMinimized())
        return nullptr;
    return candidate;
}

QMargins FrameMargins(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// The top left corner of a frame of `size` centred on `centreOn` and then moved
// as little as needed to lie on `area` (a frame larger than the area keeps its
// top left corner on it).
QPoint CentredPlace(const QSize& size, const QRect& centreOn, const QRect& area)
{
    int x = centreOn.x() + (centreOn.width() - size.width()) / 2;
    int y = centreOn.y() + (centreOn.height() - size.height()) / 2;
    x = std::max(area.left(), std::min(x, area.x() + area.width() - size.width()));
    y = std::max(area.top(), std::min(y, area.y() + area.height() - size.height()));
    return QPoint(x, y);
}

}   // namespace

QWidget* DialogOwner(const QWidget* window)
{
    if (window && window->parentWidget())
        return OnView(window->parentWidget(), window);
    if (QWidget* modal = OnView(QApplication::activeModalWidget(), window))
        return modal;
    if (QWidget* active = OnView(QApplication::activeWindow(), window))
        return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top))
            if (QWidget* main = OnView(top, window))
                return main;
    return nullptr;
}

void CentreOnOwner(QWidget* window)
{
    QWidget* owner = DialogOwner(window);
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window system may not have framed the window yet: its frame is then
    // taken to be as wide as its owner's.
    QMargins margins = FrameMargins(window);
    if (margins.isNull() && owner)
        margins = FrameMargins(owner);
    const QSize frame = window->size().grownBy(margins);
    const QPoint frameAt = CentredPlace(frame, owner ? owner->frameGeometry() : area, area);
    // Placed by its inside: a window not framed yet is put where move() is
    // told by its inside on some window systems (X11), by its frame on others.
    window->setGeometry(QRect(frameAt + QPoint(margins.left(), margins.top()), window->size()));
}
