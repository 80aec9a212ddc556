// A plugin of the kind Qt loads into any of its programs on request (a
// "generic" plugin: QT_PLUGIN_PATH names the folder above its generic/ folder,
// QT_QPA_GENERIC_PLUGINS=quillontypef1 asks for it) that types F1 into the
// first screen the program shows, as a user presses the key there.
// ProgramStartTest loads it into the real program, started through its
// launcher, to make it ask for a web page; the program itself has no hook for
// it.
#include <QApplication>
#include <QDialog>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

class TypeF1OnFirstScreen : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_typed || event->type() != QEvent::Show)
            return false;
        auto* screen = qobject_cast<QDialog*>(watched);
        if (!screen || !screen->isWindow())
            return false;
        m_typed = true;
        // once the screen is on view and takes keys
        QTimer::singleShot(0, this, [screen = QPointer<QDialog>(screen)] {
            if (!screen)
                return;
            QWidget* at = QApplication::focusWidget();
            if (!at || at->window() != screen)
                at = screen;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(at, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
            QApplication::sendEvent(at, &release);
        });
        return false;
    }

private:
    bool m_typed = false;
};

}   // namespace

class TypeF1Plugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "TypeF1Plugin.json")
public:
    QObject* create(const QString& key, const QString&) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (key.compare(QLatin1String("quillontypef1"), Qt::CaseInsensitive) != 0 || !app)
            return nullptr;
        auto* typer = new TypeF1OnFirstScreen(app);
        app->installEventFilter(typer);
        return typer;
    }
};

#include "TypeF1Plugin.moc"
