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

}  // namespace
