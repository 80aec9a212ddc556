// The included-payees screen driven as the user would: its rows, counts and
// totals, the ticks, Remove, Un-Check All, Check All, Edit, Copy and when the
// document counts as modified.
#include "screens/PayeesInc.h"
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "screens/Payee.h"
#include "screens/dialogmfc2.h"
#include "support/ScreenTest.h"
#include "ui/SortListCtrl.h"

using namespace shelltest;
using modeltest::FillValidPayee;
using modeltest::MakeTran;
using screenstest::Snap;
using testsupport::PressEscape;
using testsupport::RunScreen;

namespace {

class PayeesIncTest : public ShellTest {
protected:
    // Every case starts from year 2019 and the other-list sort at column 0, ascending, because the
    // Add case checks that the screen moves that column to 1.
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
        g_nSortColumnOther = 0;
        g_bSortAscendingOther = 1;
    }
    // Creates or overwrites the payee under that id with valid defaults, then sets the name and
    // ABN. It also raises g_nLastPayeeId, so a fresh id handed out by the screen comes after every
    // payee made here.
    CCards& Entity(int id, const char* name, const char* abn = "51824753556")
    {
        CCards& c = g_mapPayees[id];
        FillValidPayee(c, id);
        c.m_strEntityName = name;
        c.m_strAbn = abn;
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
    // Adds one transaction, included by default, and keeps g_nLastTransId at or above every
    // transaction id used.
    static void Pay(CCards& c, int transId, double gross, double gst = 0.0, double tax = 0.0, const char* include = "1")
    {
        c.AddTransaction(MakeTran(transId, c.m_nPayeeId, gross, gst, tax, include));
        g_nLastTransId = std::max(g_nLastTransId, transId);
    }
    // The small report most cases use: two payees of 10.6 each (total 20, not
    // 21), one of 0.99 (Gross "0"), an individual, one not included.
    void Report()
    {
        Pay(Entity(1, "Alpha Pty Ltd"), 1, 10.6, 1.06, 0.0);
        Pay(Entity(2, "Beta Pty Ltd", "5182475355"), 2, 10.6, 1.06, 0.0);
        CCards& zero = Entity(3, "Gamma Pty Ltd", "00000000000");
        Pay(zero, 3, 0.99, 0.09, 0.0);
        // Check status "4" is what makes this row read "Done" in the last column.
        zero.m_strCheckStatus = "4";
        CCards& person = Entity(4, "");
        person.m_strIndividual = "yes";
        person.m_strSurname = "Smith";
        person.m_strFirstName = "";
        Pay(person, 4, -5.5, 0.0, 0.0);
        // Payee 5 is not included, so the screen lists four rows and counts it under Not Included.
        CCards& out = Entity(5, "Out Pty Ltd");
        out.m_strInclude = "0";
        out.m_strCheckStatus = "3";
        Pay(out, 5, 100.0);
    }
    std::vector<CString> Shown() const { return svc.messages.Texts(); }
    // Reads the first ten columns of row r, so a whole row can be compared in one assertion.
    static std::vector<CString> Row(CPayeesInc& d, int r)
    {
        std::vector<CString> texts;
        for (int c = 0; c < 10; ++c)
            texts.push_back(d.List().GetItemText(r, c));
        return texts;
    }
};

TEST_F(PayeesIncTest, ShowsTheIncludedPayeesWithCountsAndTotals)
{
    Report();
    CPayeesInc dlg;
    RunScreen(dlg, [](CPayeesInc& d) {
        Snap(d, "payees-included.png");
        ASSERT_EQ(d.List().GetItemCount(), 4);
        EXPECT_EQ(Row(d, 0), (std::vector<CString>{"1", "", "Alpha Pty Ltd", "51 824 753 556", "Entity", "PAYMENT",
                                                   "10", "1", "0", "No"}));
        EXPECT_EQ(d.List().GetItemText(1, 3), "5182475355");   // ten characters: not grouped
        EXPECT_EQ(d.List().GetItemText(2, 3), "00 000 000 000");
        EXPECT_EQ(d.List().GetItemText(2, 6), "0");
        EXPECT_EQ(d.List().GetItemText(2, 9), "Done");
        EXPECT_EQ(d.List().GetItemText(3, 2), "Smith");   // no first name, no comma
        EXPECT_EQ(d.List().GetItemText(3, 4), "Individual");
        EXPECT_EQ(d.List().GetItemText(3, 6), "-5");             // cut toward zero
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kGross), "15");   // 10 + 10 + 0 - 5
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kGst), "2");
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kTax), "0");
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kChecked), "1");
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kIncluded), "4");
        // The one payee with include "0" is counted here even though it has no row.
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kNotIncluded), "1");

        // "Where TPAR Gross = 0" ticks the "0" rows and keeps other ticks; cleared, unticks all
        d.List().SetCheck(0, true);
        d.Click(CPayeesInc::kGrossZero);
        EXPECT_TRUE(d.List().GetCheck(0));
        EXPECT_FALSE(d.List().GetCheck(1));
        EXPECT_TRUE(d.List().GetCheck(2));
        d.Click(CPayeesInc::kGrossZero);
        for (int r = 0; r < 4; ++r)
            EXPECT_FALSE(d.List().GetCheck(r)) << r;
        // kAll ticks every row, whatever was ticked before.
        d.Click(CPayeesInc::kAll);
        for (int r = 0; r < 4; ++r)
            EXPECT_TRUE(d.List().GetCheck(r)) << r;
    });
    // These flags are read after the screen has closed: the list was viewed and four payees were
    // listed, matching the row count.
    EXPECT_EQ(g_bIncludedListViewed, 1);
    EXPECT_EQ(g_nPayeesListed, 4);
}

// The first opening updates the stored marks that Report left stale, which marks the document. A
// second opening finds nothing to change, so it does not.
TEST_F(PayeesIncTest, OpeningMarksTheDocumentOnlyWhenAStoredValueChanges)
{
    Report();
    {
        CPayeesInc first;
        RunScreen(first, [](CPayeesInc& d) { d.Click(CPayeesInc::kClose); });
    }
    EXPECT_TRUE(GetActiveDocument()->IsModified());   // the marks were brought up to date
    // Cleared here so the second run is judged only by what it changes itself.
    GetActiveDocument()->SetModifiedFlag(false);
    CPayeesInc second;
    RunScreen(second, [](CPayeesInc& d) { d.Click(CPayeesInc::kClose); });
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

// With ids 1 to 5 in use, the payee at id 0 is moved to 5 + 1 = 6 and keeps its transaction. Gross
// becomes 15 + 7 = 22, and the map still holds six payees.
TEST_F(PayeesIncTest, PayeesBelowIdOneGetFreshIdsInsteadOfBeingErased)
{
    Report();
    Pay(Entity(0, "Zero Pty Ltd"), 9, 7.0);
    CPayeesInc dlg;
    RunScreen(dlg, [](CPayeesInc& d) {
        EXPECT_EQ(d.List().GetItemCount(), 5);
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kGross), "22");
        EXPECT_EQ(d.List().GetItemText(4, 0), "6");
    });
    EXPECT_EQ(g_mapPayees.count(0), 0u);
    ASSERT_EQ(g_mapPayees.size(), 6u);
    EXPECT_EQ(g_mapPayees.at(6).GetTransactions().size(), 1u);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

// Remove with no tick shows a message. With two ticks it asks first: No leaves all four rows, and
// Yes takes both out.
TEST_F(PayeesIncTest, RemoveAsksThenTakesTheTickedPayeesOut)
{
    Report();
    g_mapPayees.at(1).m_nHasGross = 1;
    CPayeesInc dlg;
    RunScreen(dlg, [this](CPayeesInc& d) {
        d.Click(CPayeesInc::kRemove);
        EXPECT_EQ(Shown().back(), kRemoveNoTick);
        d.List().SetCheck(0, true);
        d.List().SetCheck(1, true);
        svc.messages.answers = {IDNO};
        d.Click(CPayeesInc::kRemove);
        EXPECT_EQ(Shown().back(), RemoveQuestion(2));
        EXPECT_EQ(d.List().GetItemCount(), 4);
        // Cleared after the declined Remove, so the final IsModified check shows that the
        // confirmed Remove marked the document.
        GetActiveDocument()->SetModifiedFlag(false);
        svc.messages.answers = {IDYES};
        d.Click(CPayeesInc::kRemove);
        EXPECT_EQ(d.List().GetItemCount(), 2);
        // Not Included is 1 + 2 = 3, and Gross is 15 - 10 - 10 = -5, leaving only Gamma and Smith.
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kNotIncluded), "3");
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kGross), "-5");
    });
    // Removal only sets include to "0"; the payee and its transactions stay in the map.
    EXPECT_EQ(g_mapPayees.at(1).m_strInclude, "0");
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "0");
    EXPECT_EQ(g_mapPayees.at(1).GetTransactions().size(), 1u);   // kept for a later add
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

// Un-Check All resets the check status of every payee and marks the document only when a status
// actually changes.
TEST_F(PayeesIncTest, UncheckAllResetsEveryPayeeAndMarksTheDocument)
{
    Report();
    CPayeesInc dlg;
    RunScreen(dlg, [](CPayeesInc& d) {
        GetActiveDocument()->SetModifiedFlag(false);
        d.Click(CPayeesInc::kUncheckAll);
        EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kChecked), "0");
        EXPECT_TRUE(GetActiveDocument()->IsModified());
        GetActiveDocument()->SetModifiedFlag(false);
        d.Click(CPayeesInc::kUncheckAll);   // nothing left to change
        EXPECT_FALSE(GetActiveDocument()->IsModified());
    });
    EXPECT_EQ(g_mapPayees.at(5).m_strCheckStatus, "1");   // also the payee not included
}

// Three separate openings collect three messages in order. With no payees at all, Check All
// reports nothing to check.
TEST_F(PayeesIncTest, CheckAllShowsItsThreeMessages)
{
    {
        CPayeesInc empty;
        RunScreen(empty, [](CPayeesInc& d) {
            EXPECT_EQ(d.GetDlgItemText(CPayeesInc::kGross), "0");
            d.Click(CPayeesInc::kCheckAll);
        });
    }
    // One valid payee passes, so its row reads "Done".
    Pay(Entity(1, "Alpha Pty Ltd"), 1, 10.0, 1.0);
    {
        CPayeesInc passing;
        RunScreen(passing, [](CPayeesInc& d) {
            d.Click(CPayeesInc::kCheckAll);
            EXPECT_EQ(d.List().GetItemText(0, 9), "Done");
        });
    }
    // A payee with no name and a three-character ABN fails the check, so its row reads "Error" and
    // the errors message follows.
    Pay(Entity(2, "", "123"), 2, 10.0, 1.0);
    CPayeesInc failing;
    RunScreen(failing, [](CPayeesInc& d) {
        d.Click(CPayeesInc::kCheckAll);
        EXPECT_EQ(d.List().GetItemText(1, 9), "Error");
    });
    EXPECT_EQ(Shown(), (std::vector<CString>{kCheckNothing, kCheckAllPassed, kCheckErrorsIncluded}));
}

// Edit needs exactly one tick. None or two ticks each show a message. With one tick left, the
// payee screen opens, handled by the callback keyed on CPayee::IDD.
TEST_F(PayeesIncTest, EditOpensThePayeeScreenForTheOneTickedRow)
{
    Report();
    CPayeesInc dlg;
    RunScreen(dlg,
              [this](CPayeesInc& d) {
                  d.Click(CPayeesInc::kEdit);
                  d.List().SetCheck(0, true);
                  d.List().SetCheck(1, true);
                  d.Click(CPayeesInc::kEdit);
                  EXPECT_EQ(Shown(), (std::vector<CString>{
                                         "Please place a tick next to the Payee you want to edit.",
                                         "You can only edit one Payee at a time. Please remove multiple ticks."}));
                  // Unticking row 0 leaves row 1, Beta, whose payee id 2 is what the payee screen
                  // receives.
                  d.List().SetCheck(0, false);
                  d.Click(CPayeesInc::kEdit);
                  EXPECT_FALSE(d.List().GetCheck(1));   // every tick cleared after the payee screen
              },
              {{CPayee::IDD, [](CDialog& payee) {
                    EXPECT_EQ(g_nEditPayeeId, 2);
                    EXPECT_EQ(payee.GetDlgItemText(CPayee::kEntityName), "Beta Pty Ltd");
                    payee.Click(IDCANCEL);
                }}});
}

// Add opens the choice screen, which is cancelled here; opening it still sets the sort column to
// 1.
TEST_F(PayeesIncTest, AddOpensTheChoiceAndCopyTakesTheRowsAsShown)
{
    Report();
    CPayeesInc dlg;
    RunScreen(dlg,
              [this](CPayeesInc& d) {
                  d.Click(CPayeesInc::kAdd);
                  EXPECT_EQ(g_nSortColumnOther, 1);
                  // Copy writes to the test clipboard, starting with the header, with ABNs grouped
                  // as they are shown in the list.
                  d.Click(CPayeesInc::kCopy);
                  const CString copied = svc.clipboard.text;
                  EXPECT_EQ(copied.Left(CString(kIncludedCopyHeader).GetLength()), kIncludedCopyHeader);
                  EXPECT_NE(copied.Find("51 824 753 556"), -1);
              },
              {{dialogmfc2::IDD, [](CDialog& choice) { choice.Click(IDCANCEL); }}});
}

// Close and Escape both end the screen with IDCANCEL, and both leave g_bIncludedListViewed set.
TEST_F(PayeesIncTest, CloseLeavesTheMainViewAndEscapeRefreshesIt)
{
    CPayeesInc dlg;
    EXPECT_EQ(RunScreen(dlg, [](CPayeesInc& d) { d.Click(CPayeesInc::kClose); }), IDCANCEL);
    CPayeesInc again;
    EXPECT_EQ(RunScreen(again,
                        [](CPayeesInc& d) {
                            PressEscape(d);
                            EXPECT_FALSE(d.IsRunning());
                        }),
              IDCANCEL);
    EXPECT_EQ(g_bIncludedListViewed, 1);
}

}   // namespace
