// The main view's step buttons, the year chooser and the close confirmation.
#include "ShellTestSupport.h"

#include "app/DateSet.h"
#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "model/program/RecentFiles.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "platform/DateTime.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

using namespace shelltest;

namespace {

class ShellScreensTest : public ShellTest {};

// Each row sets the payer and sender step values, whether the data came from a file and whether
// the included list was viewed, then clicks control 1117. The expected result is either exactly
// one message or dialog 142 opening with no message. An empty payer string gets the same payer
// message as "0". The viewed flag only matters when fromFile is 1: the last row passes with both
// flags at 0.
TEST_F(ShellScreensTest, ReviewGateMessagesInOrder)
{
    CMainFrame frame;
    CQuillonView* view = frame.View();
    struct Case {
        const char* payer;
        const char* sender;
        int fromFile;
        int viewed;
        // The first row expects one combined message for both steps, not two separate ones.
        const char* message;   // empty: the review hub opens
    };
    const Case cases[] = {
        {"0", "0", 0, 0, "You must Update the Sender and the Payer before Reviewing"},
        {"", "2", 0, 0, "You must Update the Payer before Reviewing"},
        {"2", "0", 0, 0, "You Must Update the Sender before Reviewing"},
        {"2", "2", 1, 0, "You need to press View the Payees Included List at least once before Reviewing"},
        {"2", "2", 1, 1, ""},
        {"2", "2", 0, 0, ""},
    };
    // Messages and the modal script are reset on every pass, so Texts() and opened hold only what
    // this one click produced.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        g_strStepPayer = c.payer;
        g_strStepSender = c.sender;
        g_bDataFromFile = c.fromFile;
        g_bIncludedListViewed = c.viewed;
        svc.messages.shown.clear();
        ScopedModalScript script;
        view->Click(1117);
        // A non-empty expected text means the gate must stop with that message and open nothing.
        if (*c.message) {
            ASSERT_EQ(svc.messages.Texts().size(), 1u);
            EXPECT_EQ(svc.messages.Texts()[0], c.message);
            EXPECT_TRUE(script.opened.empty());
        } else {
            EXPECT_TRUE(svc.messages.Texts().empty());
            EXPECT_EQ(script.opened, std::vector<int>{142});
        }
    }
}

// Clicking 1116 without a year shows a message and opens nothing. Once a year is set, it opens
// dialog 158 and sets g_bIncludedListViewed to 1, the flag the review gate above needs for data
// from a file.
TEST_F(ShellScreensTest, PayeesStepNeedsAYearAndViewingCountsForReview)
{
    CMainFrame frame;
    {
        ScopedModalScript script;
        frame.View()->Click(1116);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"You must specify the Year Ended before adding Payees."});
        EXPECT_TRUE(script.opened.empty());
    }
    // The number and the string form of the year are both set, since the code reads both.
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    ScopedModalScript script;
    frame.View()->Click(1116);
    EXPECT_EQ(script.opened, std::vector<int>{158});
    EXPECT_EQ(g_bIncludedListViewed, 1);
}

// From these cases, 13 Dec 2026 and 1 Jul 2026 both give 2026, while 30 Jun 2026 gives 2025. So a
// year ending 30 June counts as ended from 1 July.
TEST_F(ShellScreensTest, YearsRunToTheLastEndedFinancialYear)
{
    EXPECT_EQ(LastEndedFinancialYear(2026, 12, 13), 2026);
    EXPECT_EQ(LastEndedFinancialYear(2026, 6, 30), 2025);
    EXPECT_EQ(LastEndedFinancialYear(2026, 7, 1), 2026);
    // The clock is fixed so the choices are fixed: 2012 to 2026 inclusive is 2026 − 2012 + 1 = 15
    // entries, with the latest last.
    ScopedFixedNow now(2026, 12, 13);
    const std::vector<CString> years = ReportYearChoices();
    ASSERT_EQ(years.size(), 15u);
    EXPECT_EQ(years.front(), "2012");
    EXPECT_EQ(years.back(), "2026");
}

// With no year set, the combo is enabled and empty. OK with nothing chosen keeps the dialog open
// and shows a message. Choosing 2018 then sets the year, the previous year 2017 and the document's
// modified flag.
TEST_F(ShellScreensTest, YearChooserOnANewReport)
{
    ScopedFixedNow now(2026, 12, 13);
    ScopedModalScript script;
    // The handler runs when dialog 206 is shown modally, and it acts as the user inside it.
    script.Then(206, [&](CDialog& d) {
        EXPECT_TRUE(d.IsItemEnabled(1000));
        EXPECT_EQ(d.GetDlgItemText(1000), "");
        EXPECT_EQ(d.GetComboItems(1000).back(), "2026");
        d.Click(IDOK);   // nothing chosen
        EXPECT_TRUE(d.IsRunning());
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"You must select a year from the drop down list."});
        ASSERT_TRUE(d.SelectComboText(1000, "2018"));
        d.Click(IDOK);
    });
    CDateSet dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_nYearEnded, 2018);
    EXPECT_EQ(g_strYearEnded, "2018");
    EXPECT_EQ(g_strYearPrevious, "2017");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

// Once a year is set, the combo is locked on it, and OK keeps the values but still marks the
// document modified. Cancel after picking another year changes nothing.
TEST_F(ShellScreensTest, YearChooserWithAYearSetAndCancel)
{
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_strYearPrevious = "2019";
    {
        ScopedModalScript script;
        script.Then(206, [](CDialog& d) {
            EXPECT_FALSE(d.IsItemEnabled(1000));
            EXPECT_EQ(d.GetDlgItemText(1000), "2020");
            d.Click(IDOK);
        });
        CDateSet dlg;
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(g_nYearEnded, 2020);
        EXPECT_EQ(g_strYearPrevious, "2019");
        EXPECT_TRUE(GetActiveDocument()->IsModified());
    }
    // The flag is cleared first, so the final check shows that Cancel itself does not set it.
    GetActiveDocument()->SetModifiedFlag(false);
    ScopedModalScript script;
    script.Then(206, [](CDialog& d) {
        d.SelectComboText(1000, "2015");
        d.Click(IDCANCEL);
    });
    CDateSet dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(g_nYearEnded, 2020);
    EXPECT_EQ(g_strYearEnded, "2020");
    EXPECT_EQ(g_strYearPrevious, "2019");
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

// g_bC01YearChange unlocks the combo even though a year is set. Cancel makes RunYearChooser return
// false, clears that flag and leaves the year as it was.
TEST_F(ShellScreensTest, YearChooserForAChangeOfAFilesYear)
{
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_bC01YearChange = 1;
    ScopedModalScript script;
    script.Then(206, [](CDialog& d) {
        EXPECT_TRUE(d.IsItemEnabled(1000));
        d.Click(IDCANCEL);
    });
    CYearChooserScreen chooser;
    EXPECT_FALSE(chooser.RunYearChooser());
    EXPECT_EQ(g_bC01YearChange, 0);
    EXPECT_EQ(g_nYearEnded, 2020);
}

TEST_F(ShellScreensTest, YearStepOpensTheChooserOnlyWithoutAYear)
{
    CMainFrame frame;
    CQuillonView* view = frame.View();
    // The view is refreshed first, so control 1127's enabled state reflects that no year is set.
    view->RefreshMainView();
    ScopedModalScript script;
    script.Then(206, [](CDialog& d) {
        d.SelectComboText(1000, "2019");
        d.Click(IDOK);
    });
    view->Click(1127);
    EXPECT_EQ(g_nYearEnded, 2019);
    EXPECT_FALSE(view->IsItemEnabled(1127));
    EXPECT_EQ(view->GetDlgItemText(1001), "2019");
    // The year step is disabled once a year exists, so this click must not open the chooser again.
    view->Click(1127);   // disabled now
    EXPECT_EQ(script.opened.size(), 1u);
}

// With preference "2", the close question comes first and only IDYES goes on. A modified document
// then gets the save prompt, where IDCANCEL keeps the window open and IDNO closes it. Preference
// "1" closes silently. An empty preference skips the question but still asks about unsaved
// changes.
TEST_F(ShellScreensTest, CloseConfirmation)
{
    CMainFrame frame;
    struct Case {
        const char* pref;
        bool modified;
        std::vector<int> answers;
        bool closes;
        std::vector<CString> texts;
    };
    const CString question = "Do you want to close this program?";
    const CString unsaved = "Save changes to untitled?";
    const Case cases[] = {
        {"2", false, {IDNO}, false, {question}},
        {"2", false, {IDCANCEL}, false, {question}},
        {"2", false, {IDYES}, true, {question}},
        {"2", true, {IDYES, IDCANCEL}, false, {question, unsaved}},
        {"2", true, {IDYES, IDNO}, true, {question, unsaved}},
        {"1", false, {}, true, {}},
        {"", true, {IDNO}, true, {unsaved}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pref) + (c.modified ? " modified" : ""));
        g_strPrefConfirmExit = c.pref;
        // Making the document untitled fixes the name that appears in the save prompt.
        GetActiveDocument()->MakeUntitled();
        GetActiveDocument()->SetModifiedFlag(c.modified);
        svc.messages.shown.clear();
        // Answers are used in the order the boxes appear, one per box.
        svc.messages.answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(frame.QueryClose(), c.closes);
        EXPECT_EQ(svc.messages.Texts(), c.texts);
    }
}

// The entry added last gets mnemonic &1, so "A & B" comes before "R&D" in the menu. The texts are
// sorted only so the comparison does not depend on child order.
TEST_F(ShellScreensTest, RecentFileEntriesShowAmpersandsAsTyped)
{
    CMainFrame frame;
    TheApp().RecentFiles().AddToRecentFileList("/home/u/R&D/plain.quillon");
    TheApp().RecentFiles().AddToRecentFileList("/home/u/A & B.quillon");
    frame.RebuildRecentFiles();
    std::vector<QString> texts;
    // Only actions whose text starts with "&" followed by a digit are recent-file entries.
    for (QAction* a : frame.findChildren<QAction*>())
        if (a->text().startsWith(QLatin1Char('&')) && a->text().size() > 1 && a->text()[1].isDigit())
            texts.push_back(a->text());
    std::sort(texts.begin(), texts.end());
    // "&1" is the entry's mnemonic; a "&" of the path is doubled so that it shows
    EXPECT_EQ(texts, (std::vector<QString>{QStringLiteral("&1 /home/u/A && B.quillon"),
                                           QStringLiteral("&2 /home/u/R&&D/plain.quillon")}));
}

// The long path is cut to "/.../" plus its file name. The shorter one keeps its parent folders,
// and both still double their "&". GetEntry(1) is the menu's &2, so the index counts from zero,
// and it returns the full path.
TEST_F(ShellScreensTest, LongRecentFileEntriesAreShortenedKeepingTheFileName)
{
    CMainFrame frame;
    TheApp().RecentFiles().AddToRecentFileList("/home/u/Documents/Quillon/Client & Co/2024 report.quillon");
    TheApp().RecentFiles().AddToRecentFileList("/home/u/Clients/A & B/old.quillon");
    frame.RebuildRecentFiles();
    QStringList texts;
    for (QAction* a : frame.findChildren<QAction*>())
        if (a->text().startsWith(QStringLiteral("&1 ")) || a->text().startsWith(QStringLiteral("&2 ")))
            texts << a->text();
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("&1 /.../Clients/A && B/old.quillon"),
                                  QStringLiteral("&2 /.../2024 report.quillon")}));
    // the entry still opens the whole path
    EXPECT_EQ(TheApp().RecentFiles().GetEntry(1), "/home/u/Documents/Quillon/Client & Co/2024 report.quillon");
}

// The status bar must show no CAP, NUM or SCRL label, and its idle message is the F1 hint.
TEST_F(ShellScreensTest, StatusBarShowsNoLockKeyIndicatorsItCannotKeep)
{
    CMainFrame frame;
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>()) {
        const QString text = label->text();
        EXPECT_TRUE(text != QStringLiteral("CAP") && text != QStringLiteral("NUM") && text != QStringLiteral("SCRL"))
            << text.toStdString();
    }
    EXPECT_EQ(frame.statusBar()->currentMessage(), QStringLiteral("For Help, press F1"));
}

TEST_F(ShellScreensTest, MainViewTextsFitTheirBoxesInTheFontUsed)
{
    CMainFrame frame;
    frame.resize(900, 760);
    frame.show();
    CQuillonView* view = frame.View();
    // 20000 payees, all included, one of them paid 1,500,000,000
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_nDataSource = 2;
    g_strPayerName = "Payer Pty Ltd";
    g_strPayerAbn = "53004085616";
    g_strStepPayer = "2";
    for (int id = 1; id <= 20000; ++id)
        AddPayee(id).AddTransaction(Transaction(id, id, id == 1 ? 1500000000.0 : 0.0, 0, 0));
    view->RefreshMainView();
    EXPECT_EQ(view->GetDlgItemText(1121), "20000 of 20000");
    EXPECT_EQ(view->GetDlgItemText(1122), "1500000000");

    // Room is the contents width, less the label margin on both sides. For a line edit, it is less
    // the text margins plus 8 px. Any other widget gets its whole contents width. Needed is the
    // text's advance in the widget's own font, and a failure reports the id, the text and both
    // widths.
    auto fits = [view](int id) {
        QWidget* w = view->GetDlgItem(id);
        if (!w)
            return testing::AssertionFailure() << "no control " << id;
        QString text;
        int room = w->contentsRect().width();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            text = label->text();
            room -= 2 * label->margin() + label->indent() * 0;
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            text = edit->text();
            const QMargins m = edit->textMargins();
            room -= m.left() + m.right() + 8;   // the frame's own padding
        }
        const int needed = QFontMetrics(w->font()).horizontalAdvance(text);
        if (needed <= room)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << id << " \"" << text.toStdString() << "\" needs " << needed << " px, has " << room;
    };
    const int ids[] = {1121, 1122, 1123, 1124, 1125, 1126, 1140, 1001, 1003, 1002, 1146, 1150, 1269};
    for (int id : ids)
        EXPECT_TRUE(fits(id));
    // The screenshot is written to the working directory for inspection by eye.
    view->grab().save(QStringLiteral("main-view-large-report.png"));

    // a report whose gross passes the int range is shown whole
    g_mapPayees.at(2).AddTransaction(Transaction(20001, 2, 1500009461.0, 0, 0));
    view->RefreshMainView();
    EXPECT_EQ(view->GetDlgItemText(1122), "3000009461");
    for (int id : {1121, 1122, 1123, 1124})
        EXPECT_TRUE(fits(id));
    // and one payee's own total that does not fit
    g_mapPayees.at(3).AddTransaction(Transaction(20002, 3, 0, 0, 2147483648.0));
    view->RefreshMainView();
    EXPECT_EQ(view->GetDlgItemText(1124), kTotalTooLarge);
    EXPECT_TRUE(fits(1124));

    // the widest texts each box can be given: counts of payees with nine-digit
    // ids, and report totals of as many payee totals (no wider than 64 bits)
    struct Widest {
        int id;
        const char* text;
    };
    // Each text is put into its box directly, without building data. The 64-bit rows are the
    // largest and smallest signed 64-bit values.
    const Widest widest[] = {
        {1121, "1627657 of 1627657"},
        {1121, "999999999 of 999999999"},
        {1122, kTotalTooLarge},
        {1123, kTotalTooLarge},
        {1124, kTotalTooLarge},
        {1122, "9223372036854775807"},
        {1122, "-9223372036854775808"},
        {1123, "-9223372036854775808"},
        {1124, "-9223372036854775808"},
        {1003, "999999999"},
        {1140, "Data Imported from Tab-Delimited File"},
        {1140, "Data Loaded from TPAR.C01 File"},
        {1126, "53 004 085 616"},
        {1001, "9999"},
        {1002, "Yes"},
    };
    for (const Widest& w : widest) {
        SCOPED_TRACE(w.text);
        view->SetDlgItemText(w.id, w.text);
        EXPECT_TRUE(fits(w.id));
    }
    // every fixed text of the view too
    for (QLabel* label : view->findChildren<QLabel*>()) {
        const int room = label->contentsRect().width();
        const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        if (label->wordWrap())
            continue;
        EXPECT_LE(needed, room) << label->text().toStdString();
    }
    view->grab().save(QStringLiteral("main-view-widest.png"));
}

// The View menu check must track the toolbar even when the bar is hidden through its own
// toggleViewAction, and triggering the menu action again must show the bar.
TEST_F(ShellScreensTest, ViewMenuChecksFollowTheBars)
{
    CMainFrame frame;
    frame.show();
    QAction* toolbar = frame.Action(59392);
    ASSERT_NE(toolbar, nullptr);
    auto* bar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(bar, nullptr);
    toolbar->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_TRUE(bar->isVisible());
    // hidden through the window's own toolbar menu
    bar->toggleViewAction()->trigger();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(toolbar->isChecked());
}

// This pins one minimum size for each resolution. 192 and -1 both get 355×900, while 196 gets its
// own size.
TEST_F(ShellScreensTest, MinimumSizeByResolution)
{
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(96), QSize(355, 680));
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(120), QSize(720, 820));
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(144), QSize(365, 1000));
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(196), QSize(370, 1100));
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(192), QSize(355, 900));
    EXPECT_EQ(CMainFrame::MinimumSizeForDpi(-1), QSize(355, 900));
}

}   // namespace
