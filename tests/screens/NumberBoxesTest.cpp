// Every box a screen's layout marks NUMBER takes only digits from the user:
// letters typed into it never enter, and a paste that holds a letter is
// refused whole, whatever the box held before (a text the program put there,
// such as a phone number with blanks read from a file, included); the white
// space around a pasted number (a copied spreadsheet cell's line break) is
// left out.  A refusal shows a hint by the box, which lets the user's next
// click through to what it covers and goes when the user clicks or types.  The
// boxes are read from the layouts themselves, so a NUMBER box added later is
// tested too; the screens' own checks on Update are tested with each screen.
#include "ImportScreensSupport.h"
#include "ScreenShot.h"

#include "model/report/ReportState.h"
#include "screens/AddNewTrans.h"
#include "screens/Add_Payer.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Edit_Payer.h"
#include "screens/Payee.h"
#include "support/ScreenTest.h"
#include "support/UserInput.h"
#include "support/VirtualX.h"
#include "ui/DialogTemplate.h"
#include "ui/DigitsValidator.h"
#include "ui/Look.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <functional>
#include <set>
#include <string>
#include <utility>

using namespace importscreenstest;

using namespace usertest;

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

const ScreenCase kAddNewTrans = {CAddNewTrans::IDD, [](const Step& step) {
                                     shelltest::AddPayee(5);
                                     g_nCurrentPayeeId = 5;
                                     g_nLastTransId = 10;
                                     CAddNewTrans screen;
                                     RunAs(screen, step);
                                 }};

const ScreenCase kScreens[] = {
    {CPayee::IDD,
     [](const Step& step) {
         g_nLastPayeeId = 7;
         g_nAddPayeesChoice = 4;   // a new payee
         CPayee screen(0);
         RunAs(screen, step);
     }},
    kAddNewTrans,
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

// The hint on view, as a label showing it (on the screen or in a window of its
// own); nothing when none is on view.
QLabel* HintOnView()
{
    for (QWidget* w : QApplication::allWidgets()) {
        auto* label = qobject_cast<QLabel*>(w);
        if (label && label->isVisible() && label->text() == QLatin1String(kOnlyDigitsHint))
            return label;
    }
    return nullptr;
}

// The Paste of a box's context menu; null when it has none.
QAction* PasteActionOf(const QMenu& menu)
{
    for (QAction* a : menu.actions())
        if (a->text().startsWith(QStringLiteral("&Paste")))
            return a;
    return nullptr;
}

// A click on the screen's margin, where no control lies.
void ClickOnTheMargin(const QWidget& screen)
{
    ClickAt(screen.mapToGlobal(QPoint(2, 2)));
}

// The context menu's Paste as the user picks it: a click with the right
// button on the box, a click on Paste in the menu; then the window system
// gives the screen its focus back, as it does once a menu has gone.
void PasteFromTheMenu(QLineEdit& box, const QString& clipboard)
{
    QGuiApplication::clipboard()->setText(clipboard);
    ClickOn(box, Qt::RightButton);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = PasteActionOf(*menu);
    ASSERT_NE(paste, nullptr);
    ClickAt(menu->mapToGlobal(menu->actionGeometry(paste).center()));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QWindow* screen = box.window()->windowHandle();
    screen->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(screen, 30000));
}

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
        EXPECT_NE(HintOnView(), nullptr);
        ClickOnTheMargin(d);
        EXPECT_EQ(HintOnView(), nullptr);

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
            QAction* paste = PasteActionOf(*menu);
            ASSERT_NE(paste, nullptr);
            menu->close();
            paste->trigger();
            EXPECT_EQ(phone->text().toStdString(), std::string(after));
            if (clipboard == std::string("fax")) {
                EXPECT_NE(HintOnView(), nullptr);
            }
        }
    });
}

// The reported case: a letter typed in the Trans ID box shows the hint over the
// date box below it; the user then clicks the date box and types a date.  The
// click reaches the date box and so does the date: the Trans ID keeps its
// number, and the hint has gone with the click.
TEST_F(NumberBoxesTest, TheClickAfterARefusalReachesTheBoxTheHintCovers)
{
    kAddNewTrans.run([](CDialog& d) {
        d.show();
        auto* id = d.Item<QLineEdit>(CAddNewTrans::kTransId);
        auto* date = d.Item<QLineEdit>(CAddNewTrans::kDate);
        ASSERT_TRUE(id && date);
        const QString freshId = id->text();
        ClickOn(*id);
        TypeAsUser(QStringLiteral("x"));
        const QLabel* hint = HintOnView();
        ASSERT_NE(hint, nullptr);
        screenstest::SnapScreenArea(d, "NumberHint141.png");
        const QRect covered = GlobalRect(*hint) & GlobalRect(*date);
        ASSERT_FALSE(covered.isEmpty()) << "the hint lies over the date box";

        ClickAt(covered.center());
        EXPECT_EQ(QApplication::focusWidget(), date);
        EXPECT_EQ(HintOnView(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        TypeAsUser(QStringLiteral("31/02/2026"));
        EXPECT_EQ(date->text().toStdString(), "31/02/2026");
        EXPECT_EQ(id->text().toStdString(), freshId.toStdString());
    });
}

// Whatever box a refusal's hint lies over on any screen takes the user's next
// click and what the user types then.
TEST_F(NumberBoxesTest, EveryHintLetsTheNextClickThroughToTheBoxItCovers)
{
    int covering = 0;
    for (const ScreenCase& screen : kScreens) {
        screen.run([&](CDialog& d) {
            d.show();
            const std::vector<ControlDef>& controls = GetDialogDef(screen.dialog).controls;
            for (const ControlDef& box : controls) {
                auto* edit = box.Has("NUMBER") ? d.Item<QLineEdit>(box.id) : nullptr;
                if (!edit || !edit->isEnabled() || edit->isReadOnly())
                    continue;
                for (const ControlDef& below : controls) {
                    auto* other = below.id > 0 ? d.Item<QLineEdit>(below.id) : nullptr;
                    if (!other || other == edit || !other->isVisible() || !other->isEnabled() || other->isReadOnly())
                        continue;
                    ClickOn(*edit);
                    TypeAsUser(QStringLiteral("x"));
                    const QLabel* hint = HintOnView();
                    ASSERT_NE(hint, nullptr);
                    const QRect covered = GlobalRect(*hint) & GlobalRect(*other);
                    if (covered.isEmpty())
                        continue;
                    SCOPED_TRACE("dialog " + std::to_string(screen.dialog) + ": the hint of box "
                                 + std::to_string(box.id) + " over box " + std::to_string(below.id));
                    ++covering;
                    const QString before = other->text();
                    ClickAt(covered.center());
                    EXPECT_EQ(QApplication::focusWidget(), other);
                    other->end(false);
                    TypeAsUser(QStringLiteral("7"));
                    EXPECT_EQ(other->text().toStdString(), (before + "7").toStdString());
                }
            }
        });
    }
    EXPECT_GT(covering, 0);
}

// The hint goes as soon as the user clicks or types, and with its screen; a key
// that types nothing (Shift) leaves it.
TEST_F(NumberBoxesTest, TheHintGoesWhenTheUserClicksOrTypesOrTheScreenCloses)
{
    const std::pair<const char*, std::function<void(CDialog&)>> kActions[] = {
        {"a click on another box", [](CDialog& d) { ClickOn(*d.GetDlgItem(CAddNewTrans::kMemo)); }},
        {"a click on the box itself", [](CDialog& d) { ClickOn(*d.GetDlgItem(CAddNewTrans::kTransId)); }},
        {"Tab", [](CDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"a digit", [](CDialog&) { TypeAsUser(QStringLiteral("4")); }},
        {"Cancel", [](CDialog& d) { ClickOn(*d.GetDlgItem(IDCANCEL)); }},
    };
    for (const auto& [label, action] : kActions) {
        SCOPED_TRACE(label);
        kAddNewTrans.run([&action = action](CDialog& d) {
            d.show();
            ClickOn(*d.GetDlgItem(CAddNewTrans::kTransId));
            TypeAsUser(QStringLiteral("x"));
            ASSERT_NE(HintOnView(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Shift);   // a key that types nothing
            ASSERT_NE(HintOnView(), nullptr);
            action(d);
            EXPECT_EQ(HintOnView(), nullptr);
        });
        EXPECT_EQ(HintOnView(), nullptr);
    }
}

// The context menu's Paste of a text with a letter is refused with the hint,
// as the user picks it from the menu, in every box.
TEST_F(NumberBoxesTest, TheMenusPasteOfALetterShowsTheHint)
{
    for (const ScreenCase& screen : kScreens) {
        screen.run([&](CDialog& d) {
            d.show();
            for (const ControlDef& box : GetDialogDef(screen.dialog).controls) {
                if (!box.Has("NUMBER") || box.Has("READONLY") || box.Has("DISABLED"))
                    continue;
                SCOPED_TRACE("dialog " + std::to_string(screen.dialog) + ", box " + std::to_string(box.id));
                auto* edit = d.Item<QLineEdit>(box.id);
                ASSERT_NE(edit, nullptr);
                const QString before = edit->text();
                ClickOnTheMargin(d);
                ASSERT_EQ(HintOnView(), nullptr);
                PasteFromTheMenu(*edit, QStringLiteral("08 8x00"));
                EXPECT_EQ(edit->text().toStdString(), before.toStdString());
                EXPECT_NE(HintOnView(), nullptr);
            }
        });
    }
}

// The middle button pastes the selection on X11 as Ctrl+V pastes: a number goes
// in without the white space around it; a text with a letter is refused with
// the hint.  The offscreen platform has no selection, so the case runs on X11.
TEST_F(NumberBoxesTest, TheMiddleButtonsPasteIsTrimmedOrRefusedAsCtrlV)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        testsupport::RunOnVirtualX(QStringLiteral("NumberBoxesTest.TheMiddleButtonsPasteIsTrimmedOrRefusedAsCtrlV"));
        return;
    }
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    const std::pair<const char*, const char*> kPastes[] = {
        {"0889\n", "0889"}, {"\t0889\r\n", "0889"}, {"0889", "0889"}, {"08x9", ""}, {"0889\n1234", ""}};
    CSupplier screen;
    RunAs(screen, [&kPastes](CDialog& d) {
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d, 30000));
        auto* postcode = d.Item<QLineEdit>(CSupplier::kStreetPostcode);
        ASSERT_NE(postcode, nullptr);
        for (const auto& [selection, after] : kPastes) {
            SCOPED_TRACE(selection);
            d.SetDlgItemText(CSupplier::kStreetPostcode, "");
            QGuiApplication::clipboard()->setText(QString::fromLatin1(selection), QClipboard::Selection);
            ASSERT_EQ(QGuiApplication::clipboard()->text(QClipboard::Selection).toStdString(), selection);
            ClickOn(*postcode, Qt::MiddleButton);
            EXPECT_EQ(postcode->text().toStdString(), after);
            EXPECT_EQ(HintOnView() != nullptr, *after == '\0');
        }
    });
}

}   // namespace
