// The tab-delimited import screen: its controls, Browse with the check of the
// fifth line, the year, Load of a small file with renumbering and the bad-line
// question, Cancel from either opener, Help.
#include "ImportScreensSupport.h"

#include "screens/ImportCSV.h"

#include "import/TabTestFiles.h"
#include "model/program/HelpPages.h"
#include "support/ScreenTest.h"

#include <QLineEdit>

using namespace importscreenstest;
using namespace shelltest;
using namespace tabtest;
using testsupport::PressEscape;

namespace {

const char kChooseFile[] = "Please press Browse to select a tab delimited File.";
const char kNoYear[] = "You must specify the Year Ended.";
const char kNot30[] = "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using "
                      "importtemplateR5.xls from our website \n\nSee Help for more information.";
const char kNothingImported[] = "No Payee data imported. See Help for assistance.";

CString ImportedMessage(int n)
{
    return CString::Formatted("Imported data for %d payees. \n\n", n)
           + "If this is greater than the number you intended to import, you may have imported some "
             "blank lines, which you will need to delete. \n\nYou should now click Check All to perform "
             "required edit checks.";
}

CString BadLineQuestion(const char* id)
{
    return CString("Payee with ID '") + id
           + "' could not be imported as there was a problem with one or more fields.\r\n\r\nDo you "
             "want to keep importing?";
}

class ImportCSVTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        ImportScreenTest::SetUp();
        g_nDataSource = 2;
    }

    int Run(const std::function<void(CImportCSV&)>& step)
    {
        CImportCSV dlg;
        return testsupport::RunScreen(dlg, step);
    }

    // The report as the Add Payees choice opens the import: its year set and
    // payees up to id 40 in it.
    void ReportOf2016WithPayeesUpTo40()
    {
        g_nDataSource = 1;
        g_nYearEnded = 2016;
        g_strYearEnded = "2016";
        g_strYearPrevious = "2015";
        AddPayee(3);
        AddPayee(40);
        g_nLastPayeeId = 40;
        g_strStepPayeeFields = g_strStepDuplicateAbn = g_strStepManualCheck = "2";
        g_bImportFromAddPayees = 1;
    }

    ScratchDir scratch;
};

TEST_F(ImportCSVTest, ControlsAreThoseOfTheLayout)
{
    Run([](CImportCSV& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - Import Data From File");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kTitle), "Import Payee Data from Tab-Delimited File");
        EXPECT_GT(d.Item<QWidget>(CImportCSV::kTitle)->font().pointSize(), 12);
        auto* path = d.Item<QLineEdit>(CImportCSV::kPath);
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isReadOnly());
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kBrowse), "Browse");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kLoad), "Load Data from file");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kHelp), "Help");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kCancel), "Cancel");
        bool group = false;
        for (const ControlDef& c : d.Layout().controls)
            group =
                group || (c.kind == ControlKind::GroupBox && c.text == "Tab-Delimted File for Importing to Quillon");
        EXPECT_TRUE(group);
        EXPECT_EQ(d.GetComboItems(CImportCSV::kYear), ExpectedYears());
        EXPECT_TRUE(d.IsItemEnabled(CImportCSV::kYear));
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kYear), "");
    });
}

TEST_F(ImportCSVTest, BrowseAcceptsOnlyAFileWhoseFifthLineHas30Fields)
{
    const std::string good = scratch.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    std::string line29 = JoinRow(EntityRow("2"));
    line29.erase(line29.rfind('\t'));   // the last column gone: 29 fields
    const std::string bad = scratch.Write("bad.txt", HeadingRows() + line29 + "\r\n");
    const std::string headingsOnly = scratch.Write("short.txt", HeadingRows());
    svc.files.answers = {good.c_str(), bad.c_str(), headingsOnly.c_str(), scratch.File("gone.txt").c_str()};
    Run([&](CImportCSV& d) {
        d.Click(CImportCSV::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), good.c_str());
        EXPECT_EQ(g_strSourceFile, good.c_str());
        for (int i = 0; i < 3; ++i) {
            d.Click(CImportCSV::kBrowse);
            EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), "") << i;
            EXPECT_TRUE(g_strSourceFile.IsEmpty()) << i;
        }
        d.Click(CImportCSV::kCancel);
    });
    ASSERT_EQ(svc.files.requests.size(), 4u);
    EXPECT_EQ(svc.files.requests[0].filter, "Tab-Delimited Files: (*.txt)|*.txt;||");
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNot30, kNot30, "ERROR: Cannot open file"}));
}

TEST_F(ImportCSVTest, LoadImportsOnlyTheFileTheScreenShows)
{
    const std::string good = scratch.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    svc.files.answers = {good.c_str(), CString()};
    Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kBrowse);   // cancelled: the field is empty again
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), "");
        d.Click(CImportCSV::kLoad);
        EXPECT_TRUE(d.IsRunning());
        PressEscape(d);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kChooseFile}));
    EXPECT_TRUE(g_mapPayees.empty());
}

TEST_F(ImportCSVTest, LoadWithoutAYearStaysOnTheScreen)
{
    const std::string good = scratch.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    svc.files.answers = {good.c_str()};
    Run([&](CImportCSV& d) {
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kLoad);
        EXPECT_TRUE(d.IsRunning());
        d.Click(CImportCSV::kCancel);
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNoYear}));
    EXPECT_TRUE(g_mapPayees.empty());
}

TEST_F(ImportCSVTest, LoadFromAddPayeesRenumbersAndAddsToTheReport)
{
    ReportOf2016WithPayeesUpTo40();
    Row a = EntityRow("17", "First Seventeen");
    a[kGrantDay] = "5";
    a[kGrantMonth] = "3";
    a[kGrantYear] = "2016";
    a[kGrantName] = "Grant";
    Row b = EntityRow("17", "Second Seventeen");
    b[kGross] = "250";
    const std::string file = scratch.Write("two.txt", HeadingRows() + JoinRow(a) + JoinRow(b, "\n"));
    svc.files.answers = {file.c_str()};
    GetActiveDocument()->SetModifiedFlag(false);

    const int result = Run([&](CImportCSV& d) {
        EXPECT_FALSE(d.IsItemEnabled(CImportCSV::kYear));
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kYear), "2016");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{ImportedMessage(2)}));
    ASSERT_EQ(g_mapPayees.size(), 4u);
    EXPECT_EQ(g_mapPayees.at(17).m_strEntityName, "First Seventeen");
    EXPECT_EQ(g_mapPayees.at(41).m_strEntityName, "Second Seventeen");
    EXPECT_EQ(g_mapPayees.at(41).m_nGross, 250);
    for (int id : {17, 41}) {
        const CCards& p = g_mapPayees.at(id);
        EXPECT_EQ(p.m_strInclude, "1");
        EXPECT_EQ(p.m_strCheckStatus, "1");
        EXPECT_TRUE(p.m_strGrantDay.IsEmpty());   // no grants before 2018
        ASSERT_EQ(p.m_mapTrans.size(), 1u);
        EXPECT_EQ(p.m_mapTrans.begin()->second.m_nDateSerial, 42551);   // 30 June 2016
    }
    EXPECT_EQ(g_nYearEnded, 2016);
    EXPECT_EQ(g_nDataSource, 1);
    EXPECT_EQ(g_bImportFromAddPayees, 0);
    EXPECT_EQ(g_bPayeesChanged, 1);
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

TEST_F(ImportCSVTest, BadLinesAskWhetherToGoOnAndNoStopsTheImport)
{
    Row bad = EntityRow("8");
    bad[kGross] = "1,100";
    const std::string file =
        scratch.Write("bad.txt", HeadingRows() + JoinRow(EntityRow("7")) + JoinRow(bad) + JoinRow(EntityRow("9")));
    svc.files.answers = {file.c_str()};
    svc.messages.answers = {IDNO};
    const int result = Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{BadLineQuestion("8"), ImportedMessage(1)}));
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL));
    ASSERT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_mapPayees.count(7), 1u);
    EXPECT_EQ(g_nYearEnded, 2020);
    EXPECT_EQ(g_nYearHighBound, 44013);   // 1 July 2020
}

TEST_F(ImportCSVTest, AFileOfHeadingsOnlyImportsNothingAndCloses)
{
    const std::string file = scratch.Write("empty.txt", HeadingRows() + JoinRow(EntityRow("1")));
    svc.files.answers = {file.c_str()};
    const int result = Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        scratch.Write("empty.txt", HeadingRows());   // the file changed after Browse
        d.Click(CImportCSV::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNothingImported}));
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_bPayeesChanged, 0);
}

TEST_F(ImportCSVTest, CancelFromTheStartUpEmptiesTheReportAndFromAddPayeesLeavesIt)
{
    // opened by the start-up or new-file choice
    AddPayee(1);
    g_nYearEnded = 2020;
    GetActiveDocument()->SetPathName(File("old.quillon").c_str(), false);
    EXPECT_EQ(Run([](CImportCSV& d) { d.Click(CImportCSV::kCancel); }), IDCANCEL);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
    EXPECT_EQ(TheApp().RecentFiles().GetSize(), 0);
    EXPECT_EQ(mainView.refreshes, 1);

    // opened by the Add Payees choice; Escape is the same Cancel
    ReportOf2016WithPayeesUpTo40();
    GetActiveDocument()->SetPathName(File("kept.quillon").c_str(), false);
    EXPECT_EQ(Run([](CImportCSV& d) {
                  PressEscape(d);
                  EXPECT_FALSE(d.IsRunning());
              }),
              IDCANCEL);
    EXPECT_EQ(g_bImportFromAddPayees, 0);
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_nYearEnded, 2016);
    EXPECT_EQ(g_nDataSource, 1);
    EXPECT_EQ(GetActiveDocument()->GetPathName(), File("kept.quillon").c_str());
    EXPECT_EQ(mainView.refreshes, 1);
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(ImportCSVTest, HelpOpensTheImportPage)
{
    Run([](CImportCSV& d) {
        d.Click(CImportCSV::kHelp);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{HelpPageAddress("/quillon/quillon5help/ImportData.html")}));
    EXPECT_TRUE(svc.messages.shown.empty());

    // no browser: the help failure text, and the screen stays
    svc.web.fail = true;
    Run([](CImportCSV& d) {
        d.Click(CImportCSV::kHelp);
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{HelpPageFailureText()}));
    EXPECT_TRUE(HelpPageFailureText().Find("Quillon Help page.\n\r\n\rPlease send an email to ") >= 0);
}

}   // namespace
