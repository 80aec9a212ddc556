// Where modal windows open: screens, message boxes and file dialogs centred on
// the window they belong to (with two program windows on the screen, on the
// one the user works in), kept on the screen, and centred on the screen when
// no window of the program is on view.
#include "support/QtServicesInstalled.h"
#include "ui/Dialog.h"
#include "ui/QtServices.h"

#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

QRect Area()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Once the event loop runs: the frame of the modal window then on view, a
// picture of the screen when QUILLON_SCREENSHOTS names a folder, and Escape.
void TakeFrameWhenShown(QRect& frame, const std::string& picture)
{
    QTimer::singleShot(0, [&frame, picture] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal window on view";
            return;
        }
        frame = modal->frameGeometry();
        if (const char* folder = std::getenv("QUILLON_SCREENSHOTS"); folder && *folder && !picture.empty()) {
            // the windows drawn where they stand, the last opened on top
            QPixmap screen(QGuiApplication::primaryScreen()->geometry().size());
            screen.fill(QColor(58, 110, 165));
            QPainter painter(&screen);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w != modal) {
                    painter.drawPixmap(w->geometry().topLeft(), w->grab());
                    painter.setPen(Qt::black);
                    painter.drawRect(w->frameGeometry().adjusted(0, 0, -1, -1));
                }
            painter.drawPixmap(modal->geometry().topLeft(), modal->grab());
            painter.setPen(Qt::red);
            painter.drawRect(modal->frameGeometry().adjusted(0, 0, -1, -1));
            screen.save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromStdString(picture));
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    });
}

using testsupport::QtServicesInstalled;

// Two main windows, as two copies of the program stand on one screen: the
// first near the top left corner, the second lower down to the right.
class DialogPlaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QRect area = Area();
        first.setWindowTitle(QStringLiteral("first"));
        second.setWindowTitle(QStringLiteral("second"));
        first.setGeometry(area.x() + 40, area.y() + 40, 300, 200);
        second.setGeometry(area.x() + area.width() * 9 / 16 - 200, area.y() + area.height() * 5 / 8 - 150, 400, 300);
        first.show();
        second.show();
    }
    static void Activate(QWidget& window)
    {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QMainWindow first;
    QMainWindow second;
};

// Within a pixel or two (halves round either way).
void ExpectCentredOn(const QRect& frame, const QPoint& centre)
{
    EXPECT_LE(std::abs(frame.center().x() - centre.x()), 2) << frame.center().x() << " " << centre.x();
    EXPECT_LE(std::abs(frame.center().y() - centre.y()), 2) << frame.center().y() << " " << centre.y();
}

TEST_F(DialogPlaceTest, ModalWindowsOpenCentredOnTheWindowTheyBelongTo)
{
    QtServicesInstalled qt;
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QWidget* active;   // the window the user works in
        std::function<void()> open;
        const char* picture;
    };
    const Case cases[] = {
        {"a screen opened from the second window", &second,
         [] {
             CDialog screen(206);
             screen.DoModal();
         },
         "centre-screen.png"},
        {"a screen whose parent is the second window, the first being active", &first,
         [this] {
             CDialog screen(206, &second);
             screen.DoModal();
         },
         ""},
        {"a message box", &second, [] { AfxMessageBox("The file is read-only."); }, "centre-message.png"},
        {"the save dialog", &second,
         [&dir] {
             FileDialogRequest request;
             request.open = false;
             request.fileName = "report1";
             request.initialFolder = PathFromQt(dir.path());
             CString path;
             GetServices().files->Run(request, path);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Activate(*c.active);
        QRect frame;
        TakeFrameWhenShown(frame, c.picture);
        c.open();
        ASSERT_FALSE(frame.isNull());
        // the case means something only where the window fits beside its owner
        QRect centred = frame;
        centred.moveCenter(second.frameGeometry().center());
        ASSERT_TRUE(Area().contains(centred)) << frame.width() << "x" << frame.height() << " too large here";
        ExpectCentredOn(frame, second.frameGeometry().center());
    }
}

// A screen larger than the room beside its owner, in the screen's corner,
// stays on the screen as near to centred as it can be: against the corner.
TEST_F(DialogPlaceTest, AScreenByACornerStaysOnTheScreen)
{
    const QRect area = Area();
    second.setGeometry(area.right() - 200, area.bottom() - 120, 180, 100);
    Activate(second);
    QRect frame;
    TakeFrameWhenShown(frame, "centre-corner.png");
    CDialog screen(206);
    screen.DoModal();
    ASSERT_FALSE(frame.isNull());
    ASSERT_GT(frame.width() / 2, area.right() - second.frameGeometry().center().x());
    EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(frame.right(), area.right());
    EXPECT_EQ(frame.bottom(), area.bottom());
}

// With no window of the program on view a screen opens in the middle of the screen.
TEST_F(DialogPlaceTest, AScreenWithoutAnOwnerOnViewIsCentredOnTheScreen)
{
    first.hide();
    second.hide();
    QRect frame;
    TakeFrameWhenShown(frame, "");
    CDialog screen(206);
    screen.DoModal();
    ASSERT_FALSE(frame.isNull());
    ExpectCentredOn(frame, Area().center());
}

}   // namespace
