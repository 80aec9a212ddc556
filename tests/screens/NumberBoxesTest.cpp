// Every box a screen's layout marks NUMBER takes only digits from the user:
// letters typed into it never enter, and a paste that holds a letter is
// refused whole, whatever the box held before (a text the program put there,
// such as a phone number with blanks read from a file, included); the white
// space around a pasted number (a copied spreadsheet cell's line break) is
// left out.  The boxes
// are read from the layouts themselves, so a NUMBER box added later is tested
// too; the screens' own checks on Update are tested with each screen.
#include "ImportScreensSupport.h"

#include "model/report/ReportState.h"
#include "screens/AddNewTrans.h"
#include "screens/Add_Payer.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Edit_Payer.h"
#include "screens/Payee.h"
#include "support/ScreenTest.h"
#include "ui/DialogTemplate.h"
#include "ui/Look.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include <functional>
#include <set>
#include <string>
#include <utility>

using namespace importscreenstest;

namespace {

using Step = std::function<void(CDialog&)>;

template <class Screen> void RunAs(Screen& screen, const Step& step)
{
    testsupport::RunScreen(screen, [&step](Screen& d) { step(d); });
}

// Each screen whose layout has NUMBER boxes, opened as the program opens it.
struct ScreenCase {
    int dialog;
    void (*run)(const Step& step);
};

const ScreenCase kScreens[] = {
    {CPayee::IDD,
     [](const Step& step) {
         g_nLastPayeeId = 7;
         g_nAddPayeesChoice = 4;   // a new payee
         CPayee screen(0);
         RunAs(screen, step);
     }},
    {CAddNewTrans::IDD,
     [](const Step& step) {
         shelltest::AddPayee(5);
         g_nCurrentPayeeId = 5;
         g_nLastTransId = 10;
         CAddNewTrans screen;
         RunAs(screen, step);
     }},
    {CSupplier::IDD,
     [](const Step& step) {
         CSupplier screen;
         RunAs(screen, step);
     }},
    {CPayer3::IDD,
     [](const Step& step) {
         CPayer3 screen;
         RunAs(screen, step);
     }},
    {Add_Payer::IDD,
     [](const Step& step) {
         Add_Payer screen;
         RunAs(screen, step);
     }},
    {Edit_Payer::IDD,
     [](const Step& step) {
         Edit_Payer screen;
         RunAs(screen, step);
     }},
};

// What the user does in a box, and what it then holds.
struct Typing {
    const char* label;
    const char* before;   // the text the program put in the box
    const char* keys;     // typed after Ctrl+A, or pasted with Ctrl+V when `paste`
    bool paste;
    const char* after;   // in a box the user can edit
};

const Typing kTypings[] = {
    {"letters and a digit typed", "", "ext5", false, "5"},
    {"letters between digits typed", "", "a1b2", false, "12"},
    {"typed over a program text with blanks", "x y", "ext5", false, "5"},
    {"typed over a program text of digits", "0889", "a1", false, "1"},
    {"a paste of letters", "", "fax", true, ""},
    {"a paste of letters over a program text", "x y", "fax", true, "x y"},
    {"a paste of digits and a letter", "", "08x9", true, ""},
    {"a paste of digits", "", "0889", true, "0889"},
    // a spreadsheet cell is copied with a line break after it
    {"a paste of digits and a line break", "", "0889\r\n", true, "0889"},
    {"a paste of digits between a tab and a line break", "", "\t0889\n", true, "0889"},
    {"a paste of two lines of digits", "", "0889\n1234", true, ""},
};

class NumberBoxesTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        ImportScreenTest::SetUp();
        g_nYearEnded = 2026;
        g_strYearEnded = "2026";
    }
};

TEST_F(NumberBoxesTest, EveryScreenCaseCoversTheLayoutsWithNumberBoxes)
{
    std::set<int> withNumberBoxes, covered;
    for (int id : RegisteredDialogIds())
        for (const ControlDef& c : GetDialogDef(id).controls)
            if (c.Has("NUMBER"))
                withNumberBoxes.insert(id);
    for (const ScreenCase& s : kScreens)
        covered.insert(s.dialog);
    EXPECT_EQ(covered, withNumberBoxes);
}

TEST_F(NumberBoxesTest, NumberBoxesTakeOnlyDigitsFromTheUser)
{
    for (const ScreenCase& screen : kScreens) {
        for (const Typing& t : kTypings) {
            screen.run([&](CDialog& d) {
                d.show();
                for (const ControlDef& box : GetDialogDef(screen.dialog).controls) {
                    if (!box.Has("NUMBER"))
                        continue;
                    SCOPED_TRACE("dialog " + std::to_string(screen.dialog) + ", box " + std::to_string(box.id) + ": "
                                 + t.label);
                    auto* edit = d.Item<QLineEdit>(box.id);
                    ASSERT_NE(edit, nullptr);
                    d.SetDlgItemText(box.id, t.before);
                    const QString before = edit->text();
                    edit->setFocus();
                    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                    if (t.paste) {
                        QGuiApplication::clipboard()->setText(QString::fromLatin1(t.keys));
                        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
                    } else {
                        QTest::keyClicks(edit, QString::fromLatin1(t.keys));
                    }
                    // a read-only box takes nothing from the user
                    EXPECT_EQ(edit->text().toStdString(),
                              edit->isReadOnly() ? before.toStdString() : std::string(t.after));
                }
            });
        }
    }
}

// A refused key or paste shows why by the box; the context menu's Paste takes
// digits (without the blanks and line break around them) and refuses a text
// with a letter whole, as the keys do.
TEST_F(NumberBoxesTest, RefusalIsExplainedAndTheMenusPasteRefusesLetters)
{
    CSupplier screen;
    testsupport::RunScreen(screen, [](CSupplier& d) {
        d.show();
        auto* phone = d.Item<QLineEdit>(CSupplier::kPhone);
        ASSERT_NE(phone, nullptr);
        phone->setFocus();
        QTest::keyClick(phone, Qt::Key_E);
        EXPECT_EQ(QToolTip::text().toStdString(), "You can only type a number here.");
        QToolTip::hideText();

        d.SetDlgItemText(CSupplier::kPhone, "08 8900");
        for (const auto& [clipboard, after] :
             {std::pair{"fax", "08 8900"}, std::pair{"0889", "08 89000889"}, std::pair{" 12\n", "08 8900088912"}}) {
            SCOPED_TRACE(clipboard);
            QGuiApplication::clipboard()->setText(QString::fromLatin1(clipboard));
            phone->end(false);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), phone->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(phone, &menuEvent);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* paste = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QStringLiteral("&Paste")))
                    paste = a;
            ASSERT_NE(paste, nullptr);
            menu->close();
            paste->trigger();
            EXPECT_EQ(phone->text().toStdString(), std::string(after));
        }
        EXPECT_EQ(QToolTip::text().toStdString(), "You can only type a number here.");
    });
}

}   // namespace
