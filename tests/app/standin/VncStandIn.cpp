// A small windowed program that ServeVncTest serves in place of Quillon:
//   vnc_stand_in REPORT STOP
// Once its window is shown it writes to REPORT (whole, through a rename)
//   <Qt platform> <DISPLAY>
//   XAUTHORITY=<its value>
//   XDG_RUNTIME_DIR=<its value>
//   WINDOW=<its window's X id, in decimal>
//   UMASK=<its umask, as /proc/self/status says it>
// and it ends when the file STOP exists.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const QString report = QString::fromLocal8Bit(argv[1]);
    const QString stop = QString::fromLocal8Bit(argv[2]);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Stand-in");
    window.resize(320, 200);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        QFile part(report + ".part");
        if (!part.open(QIODevice::WriteOnly))
            QApplication::exit(3);
        part.write(QGuiApplication::platformName().toLocal8Bit() + ' ' + qgetenv("DISPLAY") + '\n');
        for (const char* name : {"XAUTHORITY", "XDG_RUNTIME_DIR"})
            part.write(QByteArray(name) + '=' + qgetenv(name) + '\n');
        part.write("WINDOW=" + QByteArray::number(quint64(window.winId())) + '\n');
        QFile status("/proc/self/status");
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("Umask:"))
                    part.write("UMASK=" + line.mid(6).trimmed() + '\n');
            }
        }
        part.close();
        if (!QFile::rename(report + ".part", report))
            QApplication::exit(3);
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QFileInfo::exists(stop))
            QApplication::quit();
    });
    poll.start(50);
    return app.exec();
}
