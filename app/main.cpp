#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle("untitled - Quillon");
    window.setCentralWidget(new QLabel("Quillon"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
