#include "app/HelpKey.h"

#include "model/program/HelpPages.h"
#include "ui/Dialog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <iterator>

namespace {

// The screens whose WM_HELP opened the index page.
constexpr int kF1Screens[] = {
    100,   // CAboutDLG1
    130,   // dialogmfc2
    132,   // CPayee
    134,   // CUnselected1
    137,   // CManualReview
    138,   // CUnselTrans
    139,   // cAmalgamate
    140,   // CEditTrans
    141,   // CAddNewTrans
    142,   // CChoose
    144,   // CCDF
    153,   // CUpdateFields
    158,   // CPayeesInc
    172,   // cNewFileType
    173,   // CStartingFile
    177,   // CUnique2
    178,   // CMyobNote
    179,   // CGenerate
    180,   // CImportCSV
    182,   // CUserPref
    196,   // CNoGST
    203,   // CGenSingleAdvice
    204,   // CSupplier
    205,   // CPayer3
    206,   // CDateSet
};

class F1Filter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        return HandleF1(watched);
    }
};

}   // namespace

bool ScreenOpensHelpIndexOnF1(int dialogId)
{
    return std::find(std::begin(kF1Screens), std::end(kF1Screens), dialogId) != std::end(kF1Screens);
}

bool HandleF1(QObject* target)
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return false;
    auto* screen = qobject_cast<CDialog*>(widget->window());
    if (!screen || !ScreenOpensHelpIndexOnF1(screen->ResourceId()))
        return false;
    OnHelpInfo();
    return true;
}

void InstallF1Help(QCoreApplication* app)
{
    if (!app || app->property("quillonF1Help").toBool())
        return;
    app->setProperty("quillonF1Help", true);
    app->installEventFilter(new F1Filter(app));
}
