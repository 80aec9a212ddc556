#include "ui/BoxHint.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kLifetimeMs = 10000;   // as long as a tooltip of its length stays

}   // namespace

// A label on the window rather than a tooltip window of its own: a tooltip
// window takes the click that lands on it (it hides, and the click is spent),
// so the box it covered never got that click and its focus, and it closes when
// the window takes the focus back after a context menu, just after the menu's
// Paste showed it.
CBoxHint::CBoxHint(QWidget* window) : QLabel(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFont(QToolTip::font());
    setPalette(QToolTip::palette());
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(1 + style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this));
    hide();
    // every event of the program passes here first; nothing is done with them
    // while the hint is hidden
    qApp->installEventFilter(this);
}

void CBoxHint::Show(QWidget* box, const QString& text)
{
    if (!box)
        return;
    QWidget* window = box->window();
    auto* hint = window->findChild<CBoxHint*>(QString(), Qt::FindDirectChildrenOnly);
    if (!hint)
        hint = new CBoxHint(window);
    hint->ShowBy(box, text);
}

void CBoxHint::ShowBy(QWidget* box, const QString& text)
{
    m_box = box;
    setText(text);
    adjustSize();
    Place();
    raise();
    show();
    m_lifetime.start(kLifetimeMs, this);
}

void CBoxHint::Place()
{
    QWidget* window = parentWidget();
    QPoint at = m_box->mapTo(window, QPoint(0, m_box->height()));
    if (at.y() + height() > window->height())
        at.setY(m_box->mapTo(window, QPoint(0, 0)).y() - height());
    at.setX(std::clamp(at.x(), 0, std::max(0, window->width() - width())));
    at.setY(std::max(0, at.y()));
    move(at);
}

void CBoxHint::Dismiss()
{
    m_lifetime.stop();
    hide();
}

bool CBoxHint::eventFilter(QObject* watched, QEvent* event)
{
    if (isHidden())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        Dismiss();
        break;
    case QEvent::KeyPress: {
        // any key but Shift, Ctrl, Alt, Meta, Caps Lock, Num Lock and Scroll Lock
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
            Dismiss();
        break;
    }
    case QEvent::Hide:
        // the box, or the window (which only hides the hint for as long as it is hidden itself)
        if (!m_box || watched == m_box || watched == parentWidget())
            Dismiss();
        break;
    default:
        if (!m_box)
            Dismiss();
        break;
    }
    return false;
}

void CBoxHint::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_lifetime.timerId())
        Dismiss();
    else
        QLabel::timerEvent(event);
}
