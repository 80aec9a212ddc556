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
    207,   // Add_Payer
    208,   // Edit_Payer
    209,   // Payer_List
};

// Of those, the screens that open the page and then leave F1 to the dialog's
// default handling.
constexpr int kF1PassedOn[] = {207, 208, 209};

// The screen that `target` (a screen or one of its controls) belongs to.
CDialog* ScreenOf(QObject* target)
{
    auto* widget = qobject_cast<QWidget*>(target);
    return widget ? qobject_cast<CDialog*>(widget->window()) : nullptr;
}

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
        if (!HandleF1(watched))
            return false;
        // the payer-list screens' dialog then has the key as any other key
        return !ScreenPassesF1On(ScreenOf(watched)->ResourceId());
    }
};

}   // namespace

bool ScreenOpensHelpIndexOnF1(int dialogId)
{
    return std::find(std::begin(kF1Screens), std::end(kF1Screens), dialogId) != std::end(kF1Screens);
}

bool ScreenPassesF1On(int dialogId)
{
    return std::find(std::begin(kF1PassedOn), std::end(kF1PassedOn), dialogId) != std::end(kF1PassedOn);
}

bool HandleF1(QObject* target)
{
    CDialog* screen = ScreenOf(target);
    if (!screen || !ScreenOpensHelpIndexOnF1(screen->ResourceId()))
        return false;
    // a key the focused control leaves goes on to its parents and to the
    // screen: a screen that passes F1 on asks for the page once, at the screen
    if (ScreenPassesF1On(screen->ResourceId()) && target != screen)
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
