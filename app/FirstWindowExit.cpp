#include "app/FirstWindowExit.h"

#include "app/MainFrame.h"
#include "app/QuillonApp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Waits for the first paint of the main window; the program ends once that
// paint is done (the next turn of the event loop).
class FirstWindowWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || seen_)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        CMainFrame* frame = TheApp().MainFrame();
        if (!widget || !frame || widget->window() != frame)
            return false;
        seen_ = true;
        QTimer::singleShot(0, [] {
            std::fputs("first-window\n", stdout);
            std::fflush(stdout);
            _exit(0);
        });
        return false;
    }

private:
    bool seen_ = false;
};

}   // namespace

void ExitAtFirstWindowWhenAsked(QCoreApplication* app)
{
    if (app && std::getenv(kExitAtFirstWindowVariable))
        app->installEventFilter(new FirstWindowWatch(app));
}
