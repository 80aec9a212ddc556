#include "app/FirstWindowExit.h"
#include "app/QuillonApp.h"
#include "platform/LargePageHeap.h"
#include "platform/ProgramVersion.h"
#include "ui/Look.h"
#include "ui/QtProfile.h"
#include "ui/QtServices.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// The program's icon: a white "Q" on the title colour.
QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ColorFromColorRef(0x003433A5));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(Qt::white);
    painter.setFont(ProgramFont("Arial", 16, true));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pixmap);
}

}   // namespace

int main(int argc, char** argv)
{
    // The launcher may have started the program with the heap in large pages
    // (large working files open fast so); the programs this one starts get the
    // user's own C library settings.
    PutBackUserTunables();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Borsley"));
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    QApplication::setApplicationVersion(QString::fromLatin1(ProgramVersionText()));
    ApplyProgramLook(app);
    app.setWindowIcon(ProgramIcon());
    InstallQtServices();
    QtSettingsProfile profile;
    InstallProfile(&profile);
    ExitAtFirstWindowWhenAsked(&app);

    StartupOptions options;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    options.documentsFolder = PathFromQt(documents);
    // what Qt left of the command line (its own options taken out), as bytes
    ReadCommandLine(argc, argv, options);

    if (!TheApp().InitInstance(options)) {
        TheApp().ExitInstance();
        InstallProfile(nullptr);
        return 1;
    }
    const int result = app.exec();
    TheApp().ExitInstance();
    InstallProfile(nullptr);
    return result;
}
