#include "ui/CentreOnOwner.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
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

// The frame of `window` as the window system has it now (the widget's own
// frameGeometry() keeps the frame it last saw moved, which may be from before
// the window manager framed the window).
QRect FrameGeometry(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameGeometry() : window->frameGeometry();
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

// Puts `window` with a frame of `margins` centred on `owner` (null: on the
// primary screen), on the available area of the owner's screen.
void PlaceWithFrame(QWidget* window, const QWidget* owner, const QMargins& margins)
{
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = window->size().grownBy(margins);
    const QPoint frameAt = CentredPlace(frame, owner ? FrameGeometry(owner) : area, area);
    // Placed by its inside: a window not framed yet is put where move() is
    // told by its inside on some window systems (X11), by its frame on others.
    const QRect inside(frameAt + QPoint(margins.left(), margins.top()), window->size());
    if (inside != window->geometry())
        window->setGeometry(inside);
}

// A window manager frames a window before it maps it, and the frame's size is
// known only then: the window is placed again by its true frame once, when it
// is first on view.  The user cannot have moved it yet, and a later move of
// the user's is left alone.  A window with no frame (no window manager, the
// offscreen platform) stays where it was put.
class PlaceWhenFramed : public QObject {
public:
    PlaceWhenFramed(QWidget* window, QWindow* handle, QWidget* owner)
        : QObject(window), m_window(window), m_handle(handle), m_owner(owner)
    {
        handle->installEventFilter(this);
    }
    void SetOwner(QWidget* owner) { m_owner = owner; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_handle || event->type() != QEvent::Expose || !m_handle->isExposed())
            return false;
        m_handle->removeEventFilter(this);
        const QMargins margins = m_handle->frameMargins();
        if (!margins.isNull())
            PlaceWithFrame(m_window, OnView(m_owner, m_window), margins);
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    QPointer<QWindow> m_handle;
    QPointer<QWidget> m_owner;   // the owner the window was first placed on
};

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
    // The window system may not have framed the window yet: its frame is then
    // taken to be as wide as its owner's.
    QMargins margins = FrameMargins(window);
    if (margins.isNull() && owner)
        margins = FrameMargins(owner);
    PlaceWithFrame(window, owner, margins);
    if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) {
        for (QObject* child : window->children())
            if (auto* waiting = dynamic_cast<PlaceWhenFramed*>(child)) {
                waiting->SetOwner(owner);   // shown again before it was on view
                return;
            }
        new PlaceWhenFramed(window, handle, owner);
    }
}
