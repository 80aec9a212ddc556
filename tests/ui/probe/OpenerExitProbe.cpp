// A program that ends, as Quillon ends when its window is closed, while the
// opener of a page it asked for is still awaited: argv[1] is the opener
// program, argv[2] a file whose appearance tells that the opener runs.  Ends
// with status 0, or 3 when the opener was no longer awaited at the end.
#include "model/program/HelpPages.h"
#include "platform/Profile.h"
#include "ui/QtServices.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ScopedMemoryProfile profile;
    WriteProfileString(kWebSection, "Browser Opener", argv[1]);
    InstallQtServices();
    OnHelpInfo();   // the index page, as F1 asks for it
    const QString started = QFile::decodeName(argv[2]);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (QFile::exists(started))
            QApplication::quit();
    });
    poll.start(20);
    const int result = QApplication::exec();
    return BrowserOpenerAwaited() ? result : 3;
}
