// A short hint shown by an edit box, in a tooltip's colours: "You can only type
// a number here." after a refused character.  It lies on the box's window just
// below the box (above it where the window ends first), so it is no window of
// its own: it never takes a click, which goes to whatever it covers, nor the
// focus, nor the window's activation.  It goes as soon as the user presses a
// mouse button anywhere or a key (other than Shift, Ctrl, Alt and the like),
// when the box is hidden or its window closes, and after ten seconds; the
// window's focus coming back (after a context menu) leaves it on view.
#pragma once

#include <QBasicTimer>
#include <QLabel>
#include <QPointer>

class CBoxHint : public QLabel {
    Q_OBJECT

public:
    // Shows `text` by `box` (on the box's window; one hint a window).
    static void Show(QWidget* box, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    explicit CBoxHint(QWidget* window);
    void ShowBy(QWidget* box, const QString& text);
    void Place();
    void Dismiss();

    QPointer<QWidget> m_box;
    QBasicTimer m_lifetime;
};
