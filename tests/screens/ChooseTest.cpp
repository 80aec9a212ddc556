// The data review hub: its labels follow the step states, steps 2 and 3 wait
// for step 1, and closing it changes nothing.
#include "screens/Choose.h"
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "model/lists/DuplicateAbns.h"
#include "model/lists/ManualReview.h"
#include "model/lists/PayeesRequiringUpdate.h"
#include "model/lists/ReviewHub.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Payee.h"
#include "screens/Unique2.h"
#include "screens/UpdateFields.h"
#include "support/ListClicks.h"
#include "support/ScreenTest.h"

#include <QCoreApplication>
#include <QTest>

#include <QLineEdit>
#include <array>
#include <functional>
#include <string>

using namespace shelltest;
using screenstest::Snap;
using testsupport::PressCloseBox;
using testsupport::PressEscape;
using testsupport::RunScreen;

namespace {

// The hub tests need only the shell's setup.
class ChooseTest : public ShellTest {};

// A step's "Done" label shows when its state is "2" and is grey otherwise;
// every step's button is enabled whatever the states, and closing the hub
// changes nothing.
TEST_F(ChooseTest, DoneLabelsFollowTheStepStates)
{
    // The order matches the four states in each case: payee fields, no GST, duplicate ABNs, manual
    // check.
    const int labels[] = {CChoose::kPayeeFieldsDone, CChoose::kNoGstDone, CChoose::kUniqueAbnDone,
                          CChoose::kManualCheckDone};
    struct Case {
        const char* what;
        std::array<const char*, 4> states;   // payee fields, no GST, duplicate ABNs, manual check
        std::array<bool, 4> shown;
    };
    // Only the exact state "2" shows a label. Empty, "0" and "1" all leave it grey.
    const Case cases[] = {
        {"after a reset", {"", "", "", ""}, {false, false, false, false}},
        {"done and not", {"2", "1", "0", "2"}, {true, false, false, true}},
        {"all done", {"2", "2", "2", "2"}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_strStepPayeeFields = c.states[0];
        g_strStepNoGst = c.states[1];
        g_strStepDuplicateAbn = c.states[2];
        g_strStepManualCheck = c.states[3];
        // The modified flag is cleared before each hub, so the check after it sees the hub's
        // effect alone.
        GetActiveDocument()->SetModifiedFlag(false);
        CChoose dlg;
        RunScreen(dlg, [&c, &labels](CChoose& d) {
            // The snapshot is taken only for the mixed case, so the picture shows both shown and
            // grey labels.
            if (std::string(c.what) == "done and not")
                Snap(d, "review-hub.png");
            for (size_t i = 0; i < 4; ++i)
                EXPECT_EQ(d.IsItemEnabled(labels[i]), c.shown[i]) << labels[i];
            for (int id : {CChoose::kPayeeFields, CChoose::kNoGst, CChoose::kUniqueAbn, CChoose::kManualCheck})
                EXPECT_TRUE(d.IsItemEnabled(id)) << id;
            EXPECT_EQ(d.GetDlgItemText(CChoose::kTitle), "TPAR Data Review");
            // Done closes the hub, so RunScreen returns.
            d.Click(CChoose::kDone);
        });
        EXPECT_FALSE(GetActiveDocument()->IsModified());
    }

    // states changed while the hub is open show when its labels are brought up to date
    g_strStepPayeeFields = "2";
    g_strStepNoGst = "1";
    g_strStepDuplicateAbn = "0";
    g_strStepManualCheck = "2";
    CChoose dlg;
    RunScreen(dlg, [](CChoose& d) {
        g_strStepManualCheck = "1";
        g_strStepNoGst = "2";
        // The labels are read again here. Manual check turns grey at "1" and no GST shows at "2".
        d.UpdateStepLabels();
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kPayeeFieldsDone));
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kNoGstDone));
        EXPECT_FALSE(d.IsItemEnabled(CChoose::kUniqueAbnDone));
        EXPECT_FALSE(d.IsItemEnabled(CChoose::kManualCheckDone));
        d.Click(CChoose::kDone);
    });
}

// With step 1 in any state but "2", steps 2 and 3 each put up one message and open nothing. Steps
// 1 and 4 open their screens regardless. Once step 1 is "2", steps 2 and 3 open their own screens.
TEST_F(ChooseTest, StepsTwoAndThreeWaitForStepOne)
{
    const std::vector<CString> texts = {"Ensure Step 1 is marked as Done before Reviewing No GST transaction.",
                                        "Ensure Step 1 is marked as Done before checking for duplicate ABN's."};
    // "", "0" and "1" are each refused, so only "2" counts as done.
    for (const char* stepOne : {"", "0", "1"}) {
        SCOPED_TRACE(stepOne);
        g_strStepPayeeFields = stepOne;
        // The messages are cleared per case, so Texts holds this case's two messages alone.
        svc.messages.shown.clear();
        CChoose dlg;
        // The handlers close the payee fields and manual review screens when they open. Neither
        // puts up a message, so the two texts are the only ones.
        RunScreen(dlg,
                  [](CChoose& d) {
                      d.Click(CChoose::kNoGst);
                      d.Click(CChoose::kUniqueAbn);
                      d.Click(CChoose::kPayeeFields);
                      d.Click(CChoose::kManualCheck);
                  },
                  {{CUpdateFields::IDD, [](CDialog& r) { r.Click(CUpdateFields::kDone); }},
                   {CManualReview::IDD, [](CDialog& r) { r.Click(CManualReview::kCancel); }}});
        EXPECT_EQ(svc.messages.Texts(), texts);
    }
    // With step 1 done, both screens open. The first is closed with Done and the second with
    // Cancel.
    g_strStepPayeeFields = "2";
    svc.messages.shown.clear();
    CChoose dlg;
    RunScreen(dlg,
              [](CChoose& d) {
                  d.Click(CChoose::kNoGst);
                  d.Click(CChoose::kUniqueAbn);
              },
              {{CNoGST::IDD, [](CDialog& r) { r.Click(CNoGST::kDone); }},
               {CUnique2::IDD, [](CDialog& r) { r.Click(CUnique2::kCancel); }}});
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_EQ(g_strStepNoGst, "2");          // Done with nothing listed
    EXPECT_EQ(g_strStepDuplicateAbn, "0");   // the scan ran: no payee is included
}

}   // namespace

namespace {

// Payee 1 has two counted transactions and one marked "0". Payee 2 is an individual. Payee 3 is
// excluded. The review must therefore list two payees.
class ManualReviewTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2019;
        g_nSortColumnOther = 0;
        g_bSortAscendingOther = 1;
        CCards& a = g_mapPayees[1];
        modeltest::FillValidPayee(a, 1);
        // The gross of payee 1 is 60.50 + 40.49 = 100.99, stored as 100, and its GST is 5.5 + 3.7
        // = 9.2, shown as "9". The 500 below is not counted.
        a.AddTransaction(modeltest::MakeTran(1, 1, 60.50, 5.5, 0.0));
        a.AddTransaction(modeltest::MakeTran(2, 1, 40.49, 3.7, 0.0));
        a.AddTransaction(modeltest::MakeTran(3, 1, 500.0, 0.0, 0.0, "0"));
        CCards& b = g_mapPayees[2];
        modeltest::FillValidPayee(b, 2);
        b.m_strIndividual = "yes";
        b.m_strSurname = "Smith";
        b.m_strFirstName = "Jo";
        b.m_nGross = 77;   // no counted transaction left: stored back to 0
        CCards& out = g_mapPayees[3];
        modeltest::FillValidPayee(out, 3);
        out.m_strInclude = "0";
        // The last ids match the highest payee id and transaction id created here.
        g_nLastPayeeId = 3;
        g_nLastTransId = 3;
        // The step starts at "1" so the tests can see whether it moves to "2".
        g_strStepManualCheck = "1";
    }
};

TEST_F(ManualReviewTest, StoresTheTotalsAndShowsEveryIncludedPayee)
{
    CManualReview dlg;
    // Checks the list, the copy, the Edit messages and the stored totals.
    RunScreen(dlg, [this](CManualReview& d) {
        Snap(d, "manual-review.png");
        ASSERT_EQ(d.List().GetItemCount(), 2);
        // 28 columns, one for each tab-separated field of the copy header below.
        EXPECT_EQ(d.List().GetColumnCount(), 28);
        EXPECT_EQ(d.GetDlgItemText(CManualReview::kCount), "2");
        EXPECT_EQ(d.List().GetItemText(0, 1), "51 824 753 556");
        EXPECT_EQ(d.List().GetItemText(0, 4), "Acme Plumbing");
        // Payee 1 is not an individual, so its surname column is empty.
        EXPECT_EQ(d.List().GetItemText(0, 5), "");
        EXPECT_EQ(d.List().GetItemText(0, 25), "100");   // 100.99 cut toward zero
        EXPECT_EQ(d.List().GetItemText(0, 26), "9");
        // For the individual, the entity name column is empty and the surname is shown instead.
        EXPECT_EQ(d.List().GetItemText(1, 4), "");
        EXPECT_EQ(d.List().GetItemText(1, 5), "Smith");
        EXPECT_EQ(d.List().GetItemText(1, 25), "0");
        d.Click(CManualReview::kCopy);
        const CString header = "Payee ID\tABN\tPayment_Type\tRole\tEntity Name\tSurname\tFirst Name\tSec Name\t"
                               "Trading Name\tAdd Line 1\tAdd Line2\tSuburb/City\tPCode\tState\tCountry\tPhone\t"
                               "Email\tBSB\tAccount No\tOriginal\tGrant_Day\tGrant_Month\tGrant_Year\tGrant_Name\t"
                               "Statement_By_Supplier\tGross (incl)\tGST\tTax";
        // Only the header's length is compared from the start of the copied text. The rows after
        // it are not checked.
        EXPECT_EQ(svc.clipboard.text.Left(header.GetLength()), header);
        // Edit with no tick, then Edit with two ticks, each gives its own message. The screen
        // stays open for both.
        d.Click(CManualReview::kEdit);
        d.List().SetCheck(0, true);
        d.List().SetCheck(1, true);
        d.Click(CManualReview::kEdit);
        EXPECT_EQ(svc.messages.Texts(),
                  (std::vector<CString>{"Please place a tick next to the Payee you want to edit.",
                                        "You can only edit one Payee at a time. Please remove multiple ticks."}));
        d.Click(CManualReview::kCancel);
    });
    EXPECT_EQ(g_mapPayees.at(1).m_nGross, 100);
    EXPECT_EQ(g_mapPayees.at(2).m_nGross, 0);
    // Closing with Cancel leaves the step where it was.
    EXPECT_EQ(g_strStepManualCheck, "1");
    // Storing payee 1's 100 and payee 2's 0 marks the document modified.
    EXPECT_TRUE(GetActiveDocument()->IsModified());   // the stored totals changed

    // opened again with nothing to bring up to date: the document stays as it was
    GetActiveDocument()->SetModifiedFlag(false);
    CManualReview again;
    RunScreen(again, [](CManualReview& d) { d.Click(CManualReview::kCancel); });
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

// Only the Done button moves the manual check step to "2". Every other way of leaving keeps the
// step and the document as they were.
TEST_F(ManualReviewTest, OnlyDoneMarksTheManualCheckDone)
{
    // the stored totals brought up to date once, so that what follows changes nothing
    {
        // The first run stores the totals, so the runs below find nothing to store.
        CManualReview first;
        RunScreen(first, [](CManualReview& d) { d.Click(CManualReview::kCancel); });
    }
    // Escape wherever the focus is, the close box and Cancel leave the step as
    // it was (the "Done" button carries the id Escape stands for)
    const struct {
        const char* what;
        std::function<void(CManualReview&)> close;
    } closes[] = {
        {"Escape", [](CManualReview& d) { PressEscape(d); }},
        {"Escape on the list", [](CManualReview& d) { PressEscape(*d.GetDlgItem(CManualReview::kList)); }},
        {"Escape on Done", [](CManualReview& d) { PressEscape(*d.GetDlgItem(CManualReview::kDone)); }},
        {"Escape on Copy", [](CManualReview& d) { PressEscape(*d.GetDlgItem(CManualReview::kCopy)); }},
        {"the close box", [](CManualReview& d) { PressCloseBox(d); }},
        {"Cancel", [](CManualReview& d) { d.Click(CManualReview::kCancel); }},
    };
    // Each close must end the screen with IDCANCEL and leave the step at "1" and the document
    // unmodified.
    for (const auto& c : closes) {
        GetActiveDocument()->SetModifiedFlag(false);
        CManualReview review;
        EXPECT_EQ(RunScreen(review,
                            [&c](CManualReview& d) {
                                c.close(d);
                                EXPECT_FALSE(d.IsRunning()) << c.what;
                            }),
                  IDCANCEL)
            << c.what;
        EXPECT_EQ(g_strStepManualCheck, "1") << c.what;
        EXPECT_FALSE(GetActiveDocument()->IsModified()) << c.what;
    }
    GetActiveDocument()->SetModifiedFlag(false);
    // With step 1 empty, the manual check still opens from the hub. Unlike steps 2 and 3, it does
    // not wait for step 1.
    g_strStepPayeeFields = "";
    CChoose hub;
    // The two handlers are used in the order the screens open: the first run is left with Escape,
    // the second with Done.
    RunScreen(hub,
              [](CChoose& d) {
                  d.Click(CChoose::kManualCheck);   // left with Escape: the hub shows no "Done"
                  EXPECT_FALSE(d.IsItemEnabled(CChoose::kManualCheckDone));
                  d.Click(CChoose::kManualCheck);
                  EXPECT_TRUE(d.IsItemEnabled(CChoose::kManualCheckDone));
              },
              {{CManualReview::IDD, [](CDialog& r) { PressEscape(r); }},
               {CManualReview::IDD, [](CDialog& r) { r.Click(CManualReview::kDone); }}});
    EXPECT_EQ(g_strStepManualCheck, "2");
    EXPECT_TRUE(GetActiveDocument()->IsModified());

    // a step done stays done when the review is left with Escape
    CManualReview again;
    RunScreen(again, [](CManualReview& d) { PressEscape(d); });
    EXPECT_EQ(g_strStepManualCheck, "2");
}

}   // namespace

namespace {

// Duplicate ABN review tests. Step 1 is set to "2" so the hub lets step 3 open. The Payee helper
// adds an included payee with a given ABN and keeps the last payee id at the highest used.
class DuplicateAbnsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2019;
        g_bDuplicateAbnsAccepted = 0;
        g_strStepPayeeFields = "2";
    }
    CCards& Payee(int id, const char* abn, const char* include = "1")
    {
        CCards& c = g_mapPayees[id];
        modeltest::FillValidPayee(c, id);
        c.m_strEntityName.Format("Payee %d", id);
        c.m_strAbn = abn;
        c.m_strInclude = include;
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
    // Column 0 of each row, read top to bottom, gives the listed payee ids.
    static std::vector<CString> Ids(CUnique2& d)
    {
        std::vector<CString> ids;
        for (int r = 0; r < d.List().GetItemCount(); ++r)
            ids.push_back(d.List().GetItemText(r, 0));
        return ids;
    }
};

TEST_F(DuplicateAbnsTest, ListsThePayeesThatShareAnAbn)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> payees;   // ABN, include
        std::vector<CString> listed;
        const char* step;
    };
    // The pair case shows that ABNs are matched with spaces ignored. The excluded case shows that
    // only included payees count. The last case shows the empty and all-zero ABNs listed as a
    // pair, while "abc" and "xyz" are not. The step is "1" with rows, "2" with none, and "0" when
    // nothing is included.
    const std::vector<Case> cases = {
        {"a pair", {{"51824753556", "1"}, {"11111111111", "1"}, {"51 824 753 556", "1"}}, {"1", "3"}, "1"},
        {"a triple", {{"11111111111", "1"}, {"11111111111", "1"}, {"11111111111", "1"}}, {"1", "2", "3"}, "1"},
        {"an excluded payee", {{"11111111111", "1"}, {"11111111111", "0"}}, {}, "2"},
        {"all OK", {{"11111111111", "1"}, {"51824753556", "1"}}, {}, "2"},
        {"nothing included", {{"11111111111", "0"}, {"11111111111", "0"}}, {}, "0"},
        {"without an ABN", {{"", "1"}, {"00000000000", "1"}, {"abc", "1"}, {"xyz", "1"}}, {"1", "2"}, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The payees and messages are cleared per case, so ids restart at 1.
        g_mapPayees.clear();
        svc.messages.shown.clear();
        int id = 0;
        for (const auto& [abn, include] : c.payees)
            Payee(++id, abn, include);
        CUnique2 dlg;
        RunScreen(dlg, [&](CUnique2& d) {
            if (std::string(c.name) == "a triple")
                Snap(d, "duplicate-abns.png");
            EXPECT_EQ(Ids(d), c.listed);
            // The count box shows the number of rows.
            EXPECT_EQ(d.GetDlgItemText(CUnique2::kCount), std::to_string(c.listed.size()).c_str());
            d.Click(CUnique2::kCancel);
        });
        EXPECT_EQ(g_strStepDuplicateAbn, c.step);
        EXPECT_TRUE(svc.messages.Texts().empty());   // no message about amounts
    }
}

// "All OK" marks the step done, but the next scan lists the same pair again. Done with that pair
// still listed leaves the step at "1".
TEST_F(DuplicateAbnsTest, AcceptanceLastsForOneScan)
{
    Payee(1, "11111111111");
    Payee(2, "11111111111");
    CChoose hub;
    RunScreen(hub,
              [](CChoose& d) {
                  d.Click(CChoose::kUniqueAbn);
                  EXPECT_TRUE(d.IsItemEnabled(CChoose::kUniqueAbnDone));
                  d.Click(CChoose::kUniqueAbn);
                  EXPECT_FALSE(d.IsItemEnabled(CChoose::kUniqueAbnDone));
              },
              {{CUnique2::IDD, [](CDialog& r) { r.Click(CUnique2::kAllOk); }},
               {CUnique2::IDD, [](CDialog& r) {
                    EXPECT_EQ(static_cast<CUnique2&>(r).List().GetItemCount(), 2);
                    r.Click(CUnique2::kDone);
                }}});
    // The accepted flag is 0 again after the second scan.
    EXPECT_EQ(g_bDuplicateAbnsAccepted, 0);
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    EXPECT_EQ(g_mapPayees.at(1).m_strDuplicateAbn, "2");
}

// "Duplicate ABNs all OK" with many pairs asks first, naming how many: No goes
// back to the list with nothing accepted, Yes accepts them and closes.  One
// pair is accepted without a question.
TEST_F(DuplicateAbnsTest, AcceptingManyPairsAsksFirstNamingHowMany)
{
    Payee(1, "11111111111");
    Payee(2, "11 111 111 111");
    Payee(3, "51824753556");
    Payee(4, "51824753556");
    Payee(5, "51824753556");
    const CString question =
        "Do you want to accept all 3 duplicate ABN pairs as correct?\n\n5 payees in this list share their ABN with "
        "another payee. Accept them only where a payee received several grants, or grants and payments. A payee "
        "entered twice should be joined (Join 2 Payees) instead.\n\nYes: accept them all.\nNo: go back to the list.";
    // The answers are used in order: No to the first question, Yes to the second.
    svc.messages.answers = {IDNO, IDYES};
    CUnique2 dlg;
    const int result = RunScreen(dlg, [&](CUnique2& d) {
        d.Click(CUnique2::kAllOk);
        EXPECT_TRUE(d.IsRunning());
        // After No, all five payees are still listed and nothing is accepted.
        EXPECT_EQ(d.List().GetItemCount(), 5);
        EXPECT_EQ(g_bDuplicateAbnsAccepted, 0);
        EXPECT_EQ(g_strStepDuplicateAbn, "1");
        d.Click(CUnique2::kAllOk);
        // Yes accepts the pairs and ends the screen.
        EXPECT_FALSE(d.IsRunning());
    });
    // Even when accepted through Yes, the screen returns IDCANCEL.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{question, question}));
    // The question offers Yes and No, with No as the default.
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
    EXPECT_EQ(g_mapPayees.at(3).m_strDuplicateAbn, "0");

    // one pair
    g_bDuplicateAbnsAccepted = 0;
    // Removing payees 4 and 5 leaves payees 1 and 2 as the one pair.
    g_mapPayees.erase(4);
    g_mapPayees.erase(5);
    svc.messages.shown.clear();
    CUnique2 one;
    RunScreen(one, [](CUnique2& d) {
        d.Click(CUnique2::kAllOk);
        EXPECT_FALSE(d.IsRunning());
    });
    // No question is asked for a single pair.
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
}

// After Cancel, the step stays as the opening scan left it even though the ABN was changed
// meanwhile. Done scans again and finds no pair left.
TEST_F(DuplicateAbnsTest, DoneScansAgainAndCancelDoesNot)
{
    Payee(1, "11111111111");
    Payee(2, "11111111111");
    {
        CUnique2 cancelled;
        RunScreen(cancelled, [](CUnique2& d) {
            // The ABN is changed while the screen is open, so only a fresh scan could see it.
            g_mapPayees.at(2).m_strAbn = "51824753556";
            d.Click(CUnique2::kCancel);
        });
    }
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    // The duplicate is put back so that the screen opens with a pair listed.
    g_mapPayees.at(2).m_strAbn = "11111111111";
    CUnique2 done;
    RunScreen(done, [](CUnique2& d) {
        g_mapPayees.at(2).m_strAbn = "51824753556";
        d.Click(CUnique2::kDone);
    });
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
    EXPECT_EQ(g_mapPayees.at(1).m_strDuplicateAbn, "0");
}

}   // namespace

namespace {

// Tests the payee fields review. Each payee gets a check status and an include flag, and the year
// is set as both number and text.
class UpdateFieldsTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
    }
    CCards& Payee(int id, const char* status, const char* include = "1")
    {
        CCards& c = g_mapPayees[id];
        modeltest::FillValidPayee(c, id);
        c.m_strEntityName.Format("Payee %d", id);
        c.m_strCheckStatus = status;
        c.m_strInclude = include;
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
};

TEST_F(UpdateFieldsTest, ListsThePayeesNotPassedAndDoneFollowsTheRowsLeft)
{
    // Status "4" is not listed. "2" is listed as Warnings and "3" as Error. Payee 4 is excluded,
    // so two rows show.
    Payee(1, "4");
    Payee(2, "2");
    // The short ABN makes payee 3 fail Check All.
    Payee(3, "3").m_strAbn = "123";
    Payee(4, "1", "0");
    g_strStepPayeeFields = "2";
    CUpdateFields dlg;
    RunScreen(dlg, [](CUpdateFields& d) {
        Snap(d, "update-fields.png");
        ASSERT_EQ(d.List().GetItemCount(), 2);
        EXPECT_EQ(d.List().GetItemText(0, 7), "Warnings");
        EXPECT_EQ(d.List().GetItemText(1, 7), "Error");
        EXPECT_EQ(d.GetDlgItemText(CUpdateFields::kCount), "2");
        auto* box = qobject_cast<QLineEdit*>(d.GetDlgItem(CUpdateFields::kCount));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isReadOnly());      // the step follows the rows, not a typed count
        // Check All passes payee 2 and removes its row, leaving payee 3's row.
        d.Click(CUpdateFields::kCheckAll);   // payee 2 passes, payee 3 does not
        EXPECT_EQ(d.List().GetItemCount(), 1);
        d.Click(CUpdateFields::kDone);
    });
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Completed - Errors were detected. \n\nFor each Payee, click Checkbox to open the "
                                   "Payee Screen, then click the Update button to identify errors."});
    // Done with one row left sets the step to "1", even though it started at "2".
    EXPECT_EQ(g_strStepPayeeFields, "1");   // a row is left, whatever was typed
}

}   // namespace

namespace {

// Tests the no GST review. Each payee is given a no-GST flag and an include flag.
class NoGstTest : public ShellTest {
protected:
    CCards& Payee(int id, int noGst, const char* include = "1")
    {
        CCards& c = g_mapPayees[id];
        modeltest::FillValidPayee(c, id);
        c.m_strEntityName.Format("Payee %d", id);
        c.m_nNoGst = noGst;
        c.m_strInclude = include;
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
};

// Payees 1 and 4 are listed. Payee 2 has no flag and payee 3 is excluded. Opening the screen moves
// the step from "2" to "1" at once.
TEST_F(NoGstTest, FirstFillListsThePayeesAndMarksTheStep)
{
    Payee(1, 1);
    Payee(2, 0);
    Payee(3, 1, "0");
    Payee(4, 1).m_strAbn = "53004085616";
    g_strStepNoGst = "2";
    CNoGST dlg;
    RunScreen(dlg, [](CNoGST& d) {
        Snap(d, "no-gst.png");
        EXPECT_EQ(g_strStepNoGst, "1");   // at once, even though it was done
        ASSERT_EQ(d.List().GetItemCount(), 2);
        EXPECT_EQ(d.List().GetColumnCount(), 7);
        EXPECT_EQ(d.List().GetItemText(0, 0), "1");
        EXPECT_EQ(d.List().GetItemText(1, 0), "4");
        // The ABN is shown grouped.
        EXPECT_EQ(d.List().GetItemText(1, 2), "53 004 085 616");
        d.Click(CNoGST::kCancel);
    });
    EXPECT_EQ(g_strStepNoGst, "1");   // Cancel changes nothing
}

// All OK always ends at "2". Done ends at "2" only with no rows and at "1" with rows. Cancel keeps
// "0" with no rows, but with rows it ends at "1", because opening the screen marks the step.
TEST_F(NoGstTest, ClosingButtonsTable)
{
    struct Case {
        const char* name;
        bool listed;
        int button;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"all OK with rows", true, CNoGST::kAllOk, "0", "2"},
        {"all OK without rows", false, CNoGST::kAllOk, "0", "2"},
        {"done with rows", true, CNoGST::kDone, "0", "1"},
        {"done without rows", false, CNoGST::kDone, "0", "2"},
        {"cancel without rows", false, CNoGST::kCancel, "0", "0"},
        {"cancel with rows", true, CNoGST::kCancel, "2", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_mapPayees.clear();
        // Payee 1 is listed only when its no-GST flag is 1.
        Payee(1, c.listed ? 1 : 0);
        g_strStepNoGst = c.before;
        CNoGST dlg;
        // The button is copied, so the lambda captures a plain int by value.
        const int button = c.button;
        RunScreen(dlg, [button](CNoGST& d) { d.Click(button); });
        EXPECT_EQ(g_strStepNoGst, c.after);
        // No closing button changes the payee's no-GST flag.
        EXPECT_EQ(g_mapPayees.at(1).m_nNoGst, c.listed ? 1 : 0);   // payees untouched
    }
}

}   // namespace

namespace {

// Runs review `Review` with payee 1 listed, ticks its row as the user does and
// has the payee screen, once it opens, mend the payee.
template <class Review> void TickTheFirstRow(const std::function<void()>& mendThePayee)
{
    // Ticks the first row, runs queued events so the payee screen opens, lets the handler mend the
    // payee and close with Cancel, then clicks Done on the emptied list.
    Review dlg;
    RunScreen(dlg,
              [](Review& d) {
                  testsupport::TickAsUser(d.List(), 0);
                  EXPECT_EQ(d.List().GetItemCount(), 1);   // nothing opened inside the tick
                  // Delivers the queued open of the payee screen. After it closes, the list is
                  // filled again without the mended payee.
                  QCoreApplication::processEvents();
                  EXPECT_EQ(d.List().GetItemCount(), 0);   // filled again: the payee was mended
                  d.Click(Review::kDone);
              },
              {{CPayee::IDD, [&mendThePayee](CDialog& payee) {
                    mendThePayee();
                    payee.Click(IDCANCEL);
                }}});
}

// The tick tests need only the shell's setup.
class ReviewTickTest : public ShellTest {};

// A tick on a review list opens the payee screen after the tick is done with,
// never inside it; the list is filled again when that screen closes, and Done
// then finds it empty.
TEST_F(ReviewTickTest, TickingARowOpensThePayeeAfterTheTick)
{
    struct Case {
        const char* review;
        std::function<void(CCards&)> list;   // what puts payee 1 on the review's list
        std::function<void()> tick;
        // A pointer to the review's step global, so one loop can set and check either step.
        CString* step;
    };
    // Each case lists payee 1 on one review, ticks it there, and mends it in the way that takes it
    // off that list.
    const Case cases[] = {
        {"payees requiring update", [](CCards& p) { p.m_strCheckStatus = "3"; },
         [] {
             // as a passed update leaves it
             TickTheFirstRow<CUpdateFields>([] { g_mapPayees.at(1).m_strCheckStatus = "4"; });
         },
         &g_strStepPayeeFields},
        {"no GST", [](CCards& p) { p.m_nNoGst = 1; },
         [] {
             // as a corrected transaction list leaves it
             TickTheFirstRow<CNoGST>([] { g_mapPayees.at(1).m_nNoGst = 0; });
         },
         &g_strStepNoGst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.review);
        g_mapPayees.clear();
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
        // One valid, included payee, rebuilt per case after the map is cleared.
        CCards& p = g_mapPayees[1];
        modeltest::FillValidPayee(p, 1);
        p.m_strEntityName = "Payee 1";
        p.m_strInclude = "1";
        c.list(p);
        g_nLastPayeeId = 1;
        *c.step = "1";
        // The step starts at "1". Finding "2" afterwards shows that Done found the list empty.
        c.tick();
        EXPECT_EQ(*c.step, "2");
    }
}

}   // namespace
