// The progress window: Cancel and Escape both reach the operation.
#include "ui/QtServices.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QDialog* OpenProgressDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->findChild<QProgressBar*>())
            return d;
    return nullptr;
}

TEST(QtProgressTest, CancelButtonAndEscapeSetTheCancel)
{
    const Services previous = GetServices();
    InstallQtServices();
    for (bool byEscape : {false, true}) {
        auto view = GetServices().progress->Create("Progress ...");
        view->SetRange(0, 10);
        view->SetPos(3);
        view->SetText("Adding Payees to ATO file ...");
        QDialog* dialog = OpenProgressDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Progress ..."));
        EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 3);
        EXPECT_EQ(dialog->findChild<QLabel*>()->text(), QStringLiteral("Adding Payees to ATO file ..."));
        EXPECT_FALSE(view->Pump());
        if (byEscape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(dialog, &escape);
        } else {
            dialog->findChild<QPushButton*>()->click();
        }
        EXPECT_TRUE(view->Pump());
        view->Close();
        EXPECT_EQ(OpenProgressDialog(), nullptr);
    }
    InstallServices(previous);
}

// Every line of a stage's text can be read: no carriage return drawn as a blank
// before a line, and a text that wraps makes the window tall enough for it.
TEST(QtProgressTest, TheWholeTextShows)
{
    const Services previous = GetServices();
    InstallQtServices();
    auto view = GetServices().progress->Create("Loading");
    view->SetText("Stage 3 of 6 ......\n\n\rLoading data from .myo file...\n\n");
    QDialog* dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    auto* label = dialog->findChild<QLabel*>();
    EXPECT_EQ(label->text(), QStringLiteral("Stage 3 of 6 ......\n\nLoading data from .myo file...\n\n"));

    view->Close();

    // a window opened on one line of text, then given a text that wraps
    view = GetServices().progress->Create("Loading");
    view->SetText("Adding Payees to ATO file ...");
    QCoreApplication::processEvents();
    view->SetText("Reading the company file Smith and Jones Plumbing and Electrical Contracting Pty Ltd 2023 "
                  "final version, copied from the accountant's office on the last day of the financial year ...");
    QCoreApplication::processEvents();
    dialog = OpenProgressDialog();
    ASSERT_NE(dialog, nullptr);
    label = dialog->findChild<QLabel*>();
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_TRUE(dialog->rect().contains(label->geometry()));
    for (QWidget* w : {static_cast<QWidget*>(dialog->findChild<QProgressBar*>()),
                       static_cast<QWidget*>(dialog->findChild<QPushButton*>())}) {
        EXPECT_TRUE(dialog->rect().contains(w->geometry()));
        EXPECT_FALSE(w->geometry().intersects(label->geometry()));
    }
    view->Close();
    InstallServices(previous);
}

}  // namespace
