// The simplest forms of the later screens keep what their callers rely on.
#include "app/ShellTestSupport.h"

#include "screens/StandIns.h"

using namespace shelltest;

namespace {

class StandInsTest : public ShellTest {};

TEST_F(StandInsTest, CancelledLoadsLeaveAnEmptyUntitledReportWithoutSource)
{
    for (int which : {144, 180}) {
        SCOPED_TRACE(which);
        AddPayee(1);
        g_nYearEnded = 2020;
        g_nDataSource = which == 144 ? 3 : 2;
        GetActiveDocument()->SetPathName(File("old.quillon").c_str(), false);
        ScopedModalScript script;
        script.Then(which, [which](CDialog& d) { d.Click(which == 144 ? 1094 : IDCANCEL); });
        int result;
        if (which == 144) {
            CCDF dlg;
            result = dlg.DoModal();
            EXPECT_EQ(result, 0);
        } else {
            CImportCSV dlg;
            result = dlg.DoModal();
            EXPECT_EQ(result, IDCANCEL);
        }
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(g_nYearEnded, 0);
        EXPECT_EQ(g_nDataSource, 0);
        EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
        EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
        EXPECT_EQ(TheApp().RecentFiles().GetSize(), 0);
    }
}

TEST_F(StandInsTest, ImportCancelledFromThePayeeListOnlyClearsItsFlag)
{
    AddPayee(1);
    g_nDataSource = 1;
    g_bImportFromAddPayees = 1;
    ScopedModalScript script;
    script.Then(180, [](CDialog& d) { d.reject(); });   // Escape
    CImportCSV dlg;
    dlg.DoModal();
    EXPECT_EQ(g_bImportFromAddPayees, 0);
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_nDataSource, 1);
}

TEST_F(StandInsTest, OpeningTheIncludedPayeesCountsAsViewed)
{
    g_bIncludedListViewed = 0;
    ScopedModalScript script;
    CPayeesInc dlg;
    dlg.DoModal();
    EXPECT_EQ(g_bIncludedListViewed, 1);
    EXPECT_EQ(script.opened, std::vector<int>{158});
}

}  // namespace
