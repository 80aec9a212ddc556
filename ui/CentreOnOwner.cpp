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
#include <utility>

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

// Puts `window` with a frame of `margins` where `where` says for its frame:
// the frame it is put in.
QRect PlaceWithFrame(QWidget* window, const FramePlace& where, const QMargins& margins)
{
    const std::optional<QPoint> frameAt = where(window->size().grownBy(margins));
    if (!frameAt)
        return window->geometry().marginsAdded(margins);
    // Placed by its inside: a window not framed yet is put where move() is
    // told by its inside on some window systems (X11), by its frame on others.
    const QRect inside(*frameAt + QPoint(margins.left(), margins.top()), window->size());
    if (inside != window->geometry())
        window->setGeometry(inside);
    return inside.marginsAdded(margins);
}

// A window manager frames a window before it maps it, and the frame's size is
// known only then: the window is placed again by its true frame once, when it
// is first on view.  The user cannot have moved it yet, and a later move of
// the user's is left alone.  A window with no frame (no window manager, the
// offscreen platform) stays where it was put.  Until then the window's frame
// is the one it was put in (the window system may tell of the window's place
// inside the frame meanwhile, as the window manager frames it).
class PlaceWhenFramed : public QObject {
public:
    PlaceWhenFramed(QWidget* window, QWindow* handle, FramePlace where, const QRect& frame)
        : QObject(window), m_window(window), m_handle(handle), m_where(std::move(where)), m_frame(frame)
    {
        handle->installEventFilter(this);
    }
    // Shown again before it was on view, and put again.
    void PlaceAgain(FramePlace where, const QRect& frame)
    {
        m_where = std::move(where);
        m_frame = frame;
    }
    bool Waiting() const { return m_waiting; }
    const QRect& Frame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_waiting || watched != m_handle || event->type() != QEvent::Expose || !m_handle->isExposed())
            return false;
        m_waiting = false;
        m_handle->removeEventFilter(this);
        const QMargins margins = m_handle->frameMargins();
        if (!margins.isNull())
            PlaceWithFrame(m_window, m_where, margins);
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    QPointer<QWindow> m_handle;
    FramePlace m_where;
    QRect m_frame;   // the frame the window was put in
    bool m_waiting = true;
};

PlaceWhenFramed* WaitingPlacer(const QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* waiting = dynamic_cast<PlaceWhenFramed*>(child); waiting && waiting->Waiting())
            return waiting;
    return nullptr;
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

void PlaceByFrame(QWidget* window, FramePlace where)
{
    // The window system may not have framed the window yet: its frame is then
    // taken to be as wide as its owner's.
    QMargins margins = FrameMargins(window);
    if (margins.isNull())
        if (const QWidget* owner = DialogOwner(window))
            margins = FrameMargins(owner);
    const QRect frame = PlaceWithFrame(window, where, margins);
    if (QWindow* handle = window->windowHandle(); handle && !handle->isExposed()) {
        if (PlaceWhenFramed* waiting = WaitingPlacer(window))
            waiting->PlaceAgain(std::move(where), frame);
        else
            new PlaceWhenFramed(window, handle, std::move(where), frame);
    }
}

QRect WindowFrame(const QWidget* window)
{
    if (const PlaceWhenFramed* waiting = WaitingPlacer(window))
        return waiting->Frame();
    return FrameGeometry(window);
}

void CentreOnOwner(QWidget* window)
{
    // centred on the owner it has now, or on the screen once that is off view
    const QPointer<QWidget> owner = DialogOwner(window);
    PlaceByFrame(window, [window, owner](const QSize& frame) -> std::optional<QPoint> {
        const QWidget* onView = OnView(owner, window);
        QScreen* screen = onView ? onView->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return std::nullopt;
        const QRect area = screen->availableGeometry();
        return CentredPlace(frame, onView ? FrameGeometry(onView) : area, area);
    });
}
