// The main view: what it shows of the report, and that showing it changes nothing.
#include "ShellTestSupport.h"

#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "model/operations/ReportOperations.h"

#include <array>
#include <map>
#include <vector>

using namespace shelltest;

namespace {

class MainViewTest : public ShellTest {};

// What a refresh must leave as it found it: the step states, the counts and
// every payee's marks.
struct ReportMarks {
    std::vector<CString> steps;
    int payeesIncluded = 0;
    int payeesListed = 0;
    struct Payee {
        CString include, checkStatus;
        int noGst, hasGross, includeZeroGross, gross, gst, tax;
        bool operator==(const Payee&) const = default;
    };
    std::map<int, Payee> payees;
    bool modified = false;
    bool operator==(const ReportMarks&) const = default;
};

ReportMarks TakeMarks()
{
    ReportMarks m;
    for (const CString* s : {&g_strStepPayer, &g_strStepSender, &g_strStepPayeeFields, &g_strStepNoGst,
                             &g_strStepDuplicateAbn, &g_strStepManualCheck, &g_strPayeeCheckResult})
        m.steps.push_back(*s);
    m.payeesIncluded = g_nPayeesIncluded;
    m.payeesListed = g_nPayeesListed;
    for (const auto& [id, p] : g_mapPayees)
        m.payees[id] = {p.m_strInclude,        p.m_strCheckStatus, p.m_nNoGst, p.m_nHasGross,
                        p.m_nIncludeZeroGross, p.m_nGross,         p.m_nGst,   p.m_nTaxWithheld};
    m.modified = GetActiveDocument()->IsModified();
    return m;
}

TEST_F(MainViewTest, ARefreshLeavesTheReportAsItIs)
{
    CMainFrame frame;
    CQuillonView* view = frame.View();
    // figures that a data change has not yet brought up to date: a refresh shows
    // them and changes none of them
    AddPayee(1, "1", "1").AddTransaction(Transaction(1, 1, 100, 0, 0));   // no GST, mark not set
    CCards& stale = AddPayee(2, "1", "4");
    stale.AddTransaction(Transaction(2, 2, 100, 10, 0));
    stale.m_nNoGst = 1;                                                  // GST, mark set
    AddPayee(3, "0", "3").AddTransaction(Transaction(3, 3, 50, 0, 0));   // not included
    g_mapPayees[3].m_nNoGst = 7;
    g_mapPayees[3].m_nHasGross = 1;
    const std::array<const char*, 3> stepValues = {"", "0", "2"};
    for (const char* step : stepValues) {
        SCOPED_TRACE(step);
        g_strStepPayeeFields = g_strStepNoGst = g_strStepDuplicateAbn = g_strStepManualCheck = step;
        g_strStepPayer = g_strStepSender = "2";
        g_nPayeesIncluded = 9;
        GetActiveDocument()->SetModifiedFlag(false);
        const ReportMarks before = TakeMarks();
        view->RefreshMainView();
        view->RefreshMainView();
        EXPECT_TRUE(TakeMarks() == before);
        EXPECT_EQ(view->GetDlgItemText(1121), "2 of 3");
        EXPECT_EQ(view->GetDlgItemText(1003), "2");
        EXPECT_EQ(view->GetDlgItemText(1002), CString(step) == "2" ? "No" : "Yes");
        EXPECT_EQ(view->IsItemEnabled(1119), CString(step) == "2");
    }

    // the data change brings them up to date; the refresh after it still changes nothing
    IncludedPayeesChanged();
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_nPayeesIncluded, 2);
    EXPECT_EQ(g_mapPayees[1].m_nNoGst, 1);
    EXPECT_EQ(g_mapPayees[2].m_nNoGst, 0);
    EXPECT_EQ(g_mapPayees[3].m_nNoGst, 7);
    const ReportMarks settled = TakeMarks();
    view->RefreshMainView();
    EXPECT_TRUE(TakeMarks() == settled);
    EXPECT_EQ(view->GetDlgItemText(1002), "Yes");
}

TEST_F(MainViewTest, ViewShowsTheFiguresAndAmpersandsPlainly)
{
    CMainFrame frame;
    CQuillonView* view = frame.View();
    g_strPayerName = "A & B";
    g_strPayerAbn = "51824753556";
    g_strStepPayer = "2";
    g_nYearEnded = 2019;
    g_strYearEnded = "2019";
    AddPayee(1).AddTransaction(Transaction(1, 1, 10.60, 1, 0));
    g_nDataSource = 3;
    IncludedPayeesChanged();   // as the load that brought the payee in
    view->RefreshMainView();
    EXPECT_EQ(view->GetDlgItemText(1146), "A & B");
    EXPECT_EQ(view->GetDlgItemText(1125), "A & B");
    EXPECT_EQ(view->GetDlgItemText(1126), "51 824 753 556");
    EXPECT_EQ(view->GetDlgItemText(1140), "Data Loaded from MYOB");
    EXPECT_EQ(view->GetDlgItemText(1001), "2019");
    EXPECT_FALSE(view->IsItemEnabled(1127));
    EXPECT_EQ(view->GetDlgItemText(1121), "1 of 1");
    EXPECT_EQ(view->GetDlgItemText(1122), "10");
    EXPECT_EQ(view->GetDlgItemText(1003), "1");
    EXPECT_EQ(view->GetDlgItemText(1002), "Yes");
    EXPECT_FALSE(view->IsItemEnabled(1119));
    EXPECT_TRUE(view->IsItemShown(1269));

    g_strStepPayer = g_strStepSender = g_strStepNoGst = g_strStepDuplicateAbn = g_strStepManualCheck = "2";
    view->RefreshMainView();
    EXPECT_TRUE(view->IsItemEnabled(1119));
    EXPECT_FALSE(view->IsItemShown(1269));
    EXPECT_EQ(view->GetDlgItemText(1002), "No");
}

}   // namespace
