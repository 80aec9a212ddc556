// The data review hub: its labels follow the step states, steps 2 and 3 wait
// for step 1, and closing it changes nothing.
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "model/ManualReview.h"
#include "model/ReviewHub.h"
#include "screens/Choose.h"
#include "screens/ManualReview.h"
#include "support/ScreenTest.h"

#include <cstdlib>

using namespace shelltest;
using testsupport::RunScreen;

namespace {

void Snap(CDialog& d, const char* name)
{
    if (const char* folder = std::getenv("QUILLON_SCREENSHOTS")) {
        d.show();
        d.grab().save(QString::fromUtf8(folder) + "/" + name);
    }
}

class ChooseTest : public ShellTest {};

TEST_F(ChooseTest, AfterAResetEveryLabelIsGreyAndEveryButtonEnabled)
{
    CChoose dlg;
    RunScreen(dlg, [](CChoose& d) {
        for (int id : {CChoose::kPayeeFieldsDone, CChoose::kNoGstDone, CChoose::kUniqueAbnDone,
                       CChoose::kManualCheckDone})
            EXPECT_FALSE(d.IsItemEnabled(id)) << id;
        for (int id : {CChoose::kPayeeFields, CChoose::kNoGst, CChoose::kUniqueAbn, CChoose::kManualCheck})
            EXPECT_TRUE(d.IsItemEnabled(id)) << id;
        EXPECT_EQ(d.GetDlgItemText(CChoose::kTitle), "TPAR Data Review");
        d.Click(CChoose::kDone);
    });
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(ChooseTest, DoneLabelsFollowTheStepStates)
{
    g_strStepPayeeFields = "2";
    g_strStepNoGst = "1";
    g_strStepDuplicateAbn = "0";
    g_strStepManualCheck = "2";
    CChoose dlg;
    RunScreen(dlg, [](CChoose& d) {
        Snap(d, "review-hub.png");
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kPayeeFieldsDone));
        EXPECT_FALSE(d.IsItemEnabled(CChoose::kNoGstDone));
        EXPECT_FALSE(d.IsItemEnabled(CChoose::kUniqueAbnDone));
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kManualCheckDone));
        g_strStepManualCheck = "1";
        g_strStepNoGst = "2";
        d.UpdateStepLabels();
        EXPECT_FALSE(d.IsItemEnabled(CChoose::kManualCheckDone));
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kNoGstDone));
    });
}

TEST_F(ChooseTest, StepsTwoAndThreeWaitForStepOne)
{
    const std::vector<CString> texts = {kReviewNoGstWaits, kReviewDuplicatesWait, kReviewNotAvailable};
    for (const char* stepOne : {"", "0", "1"}) {
        SCOPED_TRACE(stepOne);
        g_strStepPayeeFields = stepOne;
        svc.messages.shown.clear();
        CChoose dlg;
        RunScreen(dlg, [](CChoose& d) {
            d.Click(CChoose::kNoGst);
            d.Click(CChoose::kUniqueAbn);
            d.Click(CChoose::kPayeeFields);
            d.Click(CChoose::kManualCheck);
        }, {{CManualReview::IDD, [](CDialog& r) { r.Click(CManualReview::kCancel); }}});
        EXPECT_EQ(svc.messages.Texts(), texts);
    }
    g_strStepPayeeFields = "2";
    svc.messages.shown.clear();
    CChoose dlg;
    RunScreen(dlg, [](CChoose& d) {
        d.Click(CChoose::kNoGst);
        d.Click(CChoose::kUniqueAbn);
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kReviewNotAvailable, kReviewNotAvailable}));
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

}  // namespace

namespace {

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
        g_nLastPayeeId = 3;
        g_nLastTransId = 3;
        g_strStepManualCheck = "1";
    }
};

TEST_F(ManualReviewTest, StoresTheTotalsAndShowsEveryIncludedPayee)
{
    CManualReview dlg;
    RunScreen(dlg, [this](CManualReview& d) {
        Snap(d, "manual-review.png");
        ASSERT_EQ(d.List().GetItemCount(), 2);
        EXPECT_EQ(d.List().GetColumnCount(), 28);
        EXPECT_EQ(d.GetDlgItemText(CManualReview::kCount), "2");
        EXPECT_EQ(d.List().GetItemText(0, 1), "51 824 753 556");
        EXPECT_EQ(d.List().GetItemText(0, 4), "Acme Plumbing");
        EXPECT_EQ(d.List().GetItemText(0, 5), "");
        EXPECT_EQ(d.List().GetItemText(0, 25), "100");   // 100.99 cut toward zero
        EXPECT_EQ(d.List().GetItemText(0, 26), "9");
        EXPECT_EQ(d.List().GetItemText(1, 4), "");
        EXPECT_EQ(d.List().GetItemText(1, 5), "Smith");
        EXPECT_EQ(d.List().GetItemText(1, 25), "0");
        d.Click(CManualReview::kCopy);
        EXPECT_EQ(svc.clipboard.text.Left(CString(kManualReviewCopyHeader).GetLength()), kManualReviewCopyHeader);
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
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_TRUE(GetActiveDocument()->IsModified());   // the stored totals changed

    // opened again with nothing to bring up to date: the document stays as it was
    GetActiveDocument()->SetModifiedFlag(false);
    CManualReview again;
    RunScreen(again, [](CManualReview& d) { d.Click(CManualReview::kCancel); });
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(ManualReviewTest, OnlyDoneMarksTheManualCheckDone)
{
    {
        CManualReview escape;
        RunScreen(escape, [](CManualReview& d) { d.reject(); });
    }
    EXPECT_EQ(g_strStepManualCheck, "1");
    GetActiveDocument()->SetModifiedFlag(false);
    g_strStepPayeeFields = "";
    CChoose hub;
    RunScreen(hub, [](CChoose& d) {
        d.Click(CChoose::kManualCheck);
        EXPECT_TRUE(d.IsItemEnabled(CChoose::kManualCheckDone));
    }, {{CManualReview::IDD, [](CDialog& r) { r.Click(CManualReview::kDone); }}});
    EXPECT_EQ(g_strStepManualCheck, "2");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

}  // namespace
