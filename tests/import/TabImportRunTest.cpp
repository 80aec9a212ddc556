// The tab-delimited import: the screen's Browse, Load and Cancel and the import
// run, on files made here from the layout.
#include "import/TabImportRun.h"

#include "import/TabFile.h"
#include "import/TabTestFiles.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveMark.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/xattr.h>

#include <unistd.h>

#include "KilledSave.h"
#include "OpenedAfterKilledSave.h"
#include "ShortenedFile.h"

using namespace tabtest;

namespace {

// The question for a bad row is this prefix, the row's trimmed id text, then kBadLineSuffix (see
// BadLineMessage).
const char* const kBadLinePrefix = "Payee with ID '";
const char* const kBadLineSuffix =
    "' could not be imported as there was a problem with one or more fields.\r\n\r\nDo you want to keep importing?";
const char* const kNothingImported = "No Payee data imported. See Help for assistance.";

// The closing message counts the payees this import added, not every payee in the report.
std::string ImportedMessage(int n)
{
    return "Imported data for " + std::to_string(n)
           + " payees. \n\nIf this is greater than the number you intended to import, you may have imported some blank "
             "lines, which you will need to delete. \n\nYou should now click Check All to perform required edit "
             "checks.";
}

std::string BadLineMessage(const std::string& idText)
{
    return kBadLinePrefix + idText + kBadLineSuffix;
}

// Counts main-view refreshes, so the Cancel test can check for exactly one refresh when the report
// is emptied and none when it is left alone.
class CountingMainView : public IMainViewHost {
public:
    void RefreshMainView() override { ++refreshed; }
    int refreshed = 0;
};

// Puts a payee into the report with one pay-bills transaction and the name "Existing", so tests
// can see afterwards that it kept its name and its transaction id.
void AddReportPayee(int id, int transId)
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strEntityName = "Existing";
    p.m_strInclude = "1";
    Ctran t;
    t.m_nTransId = transId;
    t.m_nPayeeId = id;
    t.m_nTransType = Ctran::kPayBills;
    t.m_strInclude = "1";
    t.m_dGross = 50;
    p.AddTransaction(t);
}

// Each test starts from an empty, unmodified, untitled report with data source 2, not opened from
// Add Payees, with the scratch folder as the saved-files folder and the counting view attached.
// TearDown puts the globals back so later tests start the same way.
class TabImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReport();
        g_nDataSource = 2;
        g_bImportFromAddPayees = 0;
        savedFolder = g_strPathSavedFiles;
        // Redirects the saved-files folder into the scratch folder. The Cancel test expects the
        // untitled path there, and TearDown restores the saved value.
        g_strPathSavedFiles = CString(dir.Path());
        GetActiveDocument()->SetModifiedFlag(false);
        GetActiveDocument()->SetTitle("untitled");
        SetMainViewHost(&view);
    }
    void TearDown() override
    {
        // Detaches the view before the fixture's members, the view among them, are destroyed.
        SetMainViewHost(nullptr);
        ResetReport();
        g_strPathSavedFiles = savedFolder;
        GetActiveDocument()->SetModifiedFlag(false);
    }

    // The year as a report of that year holds it.
    static void SetReportYear(int year)
    {
        g_nYearEnded = year;
        g_strYearEnded = CString::Formatted("%d", year);
        const CFinancialYear fy(year);
        g_nYearLowBound = fy.m_nLowBound;
        g_nYearHighBound = fy.m_nHighBound;
    }

    // Browse to a file with these data lines, then Load with the year chosen.
    bool Import(const std::string& dataLines, const char* year = "2019")
    {
        const std::string path = dir.Write("import.txt", HeadingRows() + dataLines);
        svc.files.answers.push_back(CString(path));
        form.Init();
        form.OnBrowse();
        EXPECT_EQ(form.m_strPath, CString(path));
        if (form.m_bYearEnabled)
            form.m_strYear = year;
        return form.OnLoadData([this] { ++ended; });
    }

    // Every message shown since the last clear, in order, as std::string so it compares with
    // vectors of literals.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const CString& s : svc.messages.Texts())
            t.push_back(s.ToStdString());
        return t;
    }

    ScratchDir dir;
    CString savedFolder;
    ScopedRecordingServices svc;
    ScopedFixedNow today{2026, 12, 13};
    CountingMainView view;
    CTabImportForm form;
    int ended = 0;
};

}   // namespace

TEST_F(TabImport, ImportsEachRowAsAnIncludedUncheckedPayeeWithOneTransaction)
{
    Row a = EntityRow("17");
    Row b = EntityRow("18", "Beta Ltd");
    b[kSurname] = "Brown";
    b[kGross] = "999999";   // a real amount, not a failure
    b[kGst] = "-5";
    b[kTax] = "7";
    ASSERT_TRUE(Import(JoinRow(a) + JoinRow(b)));

    EXPECT_EQ(ended, 1);
    // Both rows read, so no question comes first: just the closing message.
    EXPECT_EQ(Texts(), std::vector<std::string>{ImportedMessage(2)});
    ASSERT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_nYearEnded, 2019);
    // Choosing 2019 at Load also sets the previous year, 2018.
    EXPECT_EQ(g_strYearPrevious, "2018");
    const int june30 = *DaySerialFromDate(2019, 6, 30);
    // The high bound is the day serial one past 30 June of the year ended.
    EXPECT_EQ(g_nYearHighBound, june30 + 1);

    const CCards& p = g_mapPayees.at(18);
    EXPECT_EQ(p.m_nPayeeId, 18);
    EXPECT_EQ(p.m_strInclude, "1");
    EXPECT_EQ(p.m_strCheckStatus, "1");
    EXPECT_EQ(p.m_strIndividual, "yes");
    EXPECT_EQ(p.m_nGross, 999999);
    EXPECT_EQ(p.m_nGst, -5);
    EXPECT_EQ(p.m_nTaxWithheld, 7);
    ASSERT_EQ(p.m_mapTrans.size(), 1u);
    const Ctran& t = p.m_mapTrans.begin()->second;
    // Transaction ids follow file order: row 17 got 1 and row 18 got 2, as the check on payee 17
    // below confirms.
    EXPECT_EQ(t.m_nTransId, 2);
    EXPECT_EQ(t.m_nPayeeId, 18);
    // Every imported transaction has the same fixed type, cheque id, memo, method and sign flag.
    // The amounts are the row's whole numbers as doubles.
    EXPECT_EQ(t.m_nTransType, 31);
    EXPECT_EQ(t.m_strChequeId, "0");
    EXPECT_EQ(t.m_strMemo, "0");
    EXPECT_EQ(t.m_dGross, 999999.0);
    EXPECT_EQ(t.m_dGst, -5.0);
    EXPECT_EQ(t.m_dTaxWithheld, 7.0);
    EXPECT_EQ(t.m_strInclude, "1");
    // The transaction is dated 30 June of the chosen year, both as a day serial and, in m_dDate,
    // as that serial less 25569 days times 86400 seconds.
    EXPECT_EQ(t.m_nDateSerial, june30);
    EXPECT_EQ(t.m_dDate, double(june30 - 25569) * 86400.0);
    EXPECT_EQ(t.m_strMethod, "Other");
    EXPECT_EQ(t.m_strSignFlag, "0");
    EXPECT_EQ(g_mapPayees.at(17).m_mapTrans.begin()->first, 1);
    EXPECT_EQ(g_nLastTransId, 2);
    // The last ids rise to the highest ones now in use.
    EXPECT_EQ(g_nLastPayeeId, 18);
}

// Each row keeps its id unless the report holds it already or it is no id (missing,
// zero or negative): it then gets a fresh one, above every id in use while
// that stays within nine digits, else the lowest free ones in file order.
// Transactions get fresh ids the same way, in file order; the report's own
// payees are left as they were.
TEST_F(TabImport, RowsKeepTheirIdsOrGetFreshOnes)
{
    // A payee the import must add: the id it ends under, its name and its transaction's id.
    struct Imported {
        int id;
        const char* name;
        int transId;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> report;                 // payee id, its transaction's id
        int lastPayeeId, lastTransId;                            // as the report holds them
        std::vector<std::pair<const char*, const char*>> rows;   // id text, name
        std::vector<Imported> imported;
        int lastPayeeAfter, lastTransAfter;
    };
    // First case, traced: the report holds 40 and 5, with last ids 40 and 301. The first "17" is
    // free and keeps its id, with transaction 302. The second "17" is now in use, so it takes 41,
    // one above the highest id in use, with transaction 303. "5" is the report's, so it gets 42
    // and 304.
    const Case cases[] = {
        {"ids in use: above the highest",
         {{40, 300}, {5, 301}},
         40,
         301,
         {{"17", "First"}, {"17", "Second"}, {"5", "Third"}},
         {{17, "First", 302}, {41, "Second", 303}, {42, "Third", 304}},
         42,
         304},
        {"missing, zero and negative ids",
         {{40, 1}},
         12,   // behind the report: never reuse an id in use
         0,
         {{"", "Empty"}, {"0", "Zero"}, {"-3", "Negative"}, {"999999", "Big"}},
         {{41, "Empty", 2}, {42, "Zero", 3}, {43, "Negative", 4}, {999999, "Big", 5}},
         999999,
         5},
        // a report holding the largest ids an int or the files can carry
        {"int's largest",
         {{2147483647, 2147483647}, {1, 1}},
         0,
         0,
         {{"1", "Renumbered"}, {"", "Fresh"}},
         {{2, "Renumbered", 2}, {3, "Fresh", 3}},
         2147483647,
         2147483647},
        {"nine digits",
         {{999999999, 999999999}, {1, 1}},
         0,
         0,
         {{"1", "Renumbered"}, {"", "Fresh"}},
         {{2, "Renumbered", 2}, {3, "Fresh", 3}},
         999999999,
         999999999},
        {"ten digits",
         {{1000000000, 1000000000}, {1, 1}},
         0,
         0,
         {{"1", "Renumbered"}, {"", "Fresh"}},
         {{2, "Renumbered", 2}, {3, "Fresh", 3}},
         1000000000,
         1000000000},
        {"past the last id: the gaps in file order",
         {{999999999, 999999999}, {2, 2}},
         0,
         0,
         {{"", "A"}, {"5", "B"}, {"2", "C"}, {"", "D"}, {"0", "E"}},
         {{1, "A", 1}, {5, "B", 3}, {3, "C", 4}, {4, "D", 5}, {6, "E", 6}},
         999999999,
         999999999},
    };
    // Each case starts from an empty report. The last ids are set after the payees are added, so a
    // case can hold ids above its own last id, as the second case does with 40 against 12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReport();
        svc.messages.shown.clear();
        for (const auto& [id, transId] : c.report)
            AddReportPayee(id, transId);
        g_nLastPayeeId = c.lastPayeeId;
        g_nLastTransId = c.lastTransId;
        std::string lines;
        for (const auto& [idText, name] : c.rows)
            lines += JoinRow(EntityRow(idText, name));
        ASSERT_TRUE(Import(lines));

        EXPECT_EQ(g_mapPayees.size(), c.report.size() + c.imported.size());
        for (const auto& [id, transId] : c.report) {
            ASSERT_EQ(g_mapPayees.count(id), 1u) << id;
            const CCards& kept = g_mapPayees.at(id);
            EXPECT_EQ(kept.m_strEntityName, "Existing") << id;
            ASSERT_EQ(kept.m_mapTrans.size(), 1u) << id;
            EXPECT_EQ(kept.m_mapTrans.begin()->first, transId) << id;
        }
        for (const Imported& i : c.imported) {
            ASSERT_EQ(g_mapPayees.count(i.id), 1u) << i.name;
            const CCards& p = g_mapPayees.at(i.id);
            EXPECT_EQ(p.m_strEntityName, i.name);
            EXPECT_EQ(p.m_nPayeeId, i.id) << i.name;
            ASSERT_EQ(p.m_mapTrans.size(), 1u) << i.name;
            EXPECT_EQ(p.m_mapTrans.begin()->first, i.transId) << i.name;
            EXPECT_EQ(p.m_mapTrans.begin()->second.m_nTransId, i.transId) << i.name;
            EXPECT_EQ(p.m_mapTrans.begin()->second.m_nPayeeId, i.id) << i.name;
        }
        // No payee ever lands under id 0, even though "0" and empty ids read as 0.
        EXPECT_EQ(g_mapPayees.count(0), 0u);
        EXPECT_EQ(g_nLastPayeeId, c.lastPayeeAfter);
        EXPECT_EQ(g_nLastTransId, c.lastTransAfter);
    }
}

// Rows of 29 TABs are Blank whatever their line end and are skipped without a question. LF rows
// import like CR LF ones, and the empty tax column of a row ending in LF reads as 0.
TEST_F(TabImport, SkipsEmptyRowsAndReadsLfLinesLikeCrLf)
{
    Row noTax = EntityRow("3");
    noTax[kTax] = "";
    const std::string blank(29, '\t');
    ASSERT_TRUE(
        Import(blank + "\r\n" + JoinRow(noTax, "\n") + blank + "\n" + JoinRow(EntityRow("4"), "\n") + blank + "\r\n"));
    EXPECT_EQ(Texts(), std::vector<std::string>{ImportedMessage(2)});
    ASSERT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_mapPayees.at(3).m_nTaxWithheld, 0);
}

TEST_F(TabImport, BadLineQuestionYesGoesOn)
{
    Row bad = EntityRow("20");
    bad[kGross] = "1,100";
    Row longId = EntityRow("1234567890");
    svc.messages.answers = {IDYES, IDYES, IDYES};
    // The bare "\r\n" after longId is a line holding only a CR. It splits into no fields, so it is
    // Bad, not Blank, and its question names an empty id.
    ASSERT_TRUE(Import(JoinRow(EntityRow("1")) + JoinRow(bad) + JoinRow(longId) + "\r\n" + JoinRow(EntityRow("2"))));
    EXPECT_EQ(Texts(), (std::vector<std::string>{BadLineMessage("20"), BadLineMessage("1234567890"), BadLineMessage(""),
                                                 ImportedMessage(2)}));
    // The bad-row question offers Yes, No and Cancel.
    EXPECT_EQ(svc.messages.shown[0].type & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));
    EXPECT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(g_mapPayees.count(20), 0u);
    EXPECT_EQ(g_mapPayees.count(234567890), 0u);   // a long id is never cut to fit
}

// No and Cancel both stop at the first bad row. Row 1 before it stays imported, row 2 after it is
// never read, and the closing message counts the one payee added.
TEST_F(TabImport, BadLineQuestionNoOrCancelStopsAndKeepsWhatCameBefore)
{
    for (int answer : {IDNO, IDCANCEL}) {
        ResetReport();
        svc.messages.shown.clear();
        svc.messages.answers = {answer};
        Row bad = EntityRow("20");
        bad[kGst] = "10.5";
        ASSERT_TRUE(Import(JoinRow(EntityRow("1")) + JoinRow(bad) + JoinRow(EntityRow("2"))));
        EXPECT_EQ(Texts(), (std::vector<std::string>{BadLineMessage("20"), ImportedMessage(1)})) << answer;
        EXPECT_EQ(g_mapPayees.size(), 1u);
        EXPECT_EQ(g_mapPayees.count(1), 1u);
    }
}

// When nothing is added, the screen still ends. The document stays unmodified, the payees-changed
// flag stays 0, and the review steps keep their "2".
TEST_F(TabImport, NothingImportedEndsTheScreenAndLeavesTheReportAlone)
{
    g_strStepPayeeFields = "2";
    g_strStepDuplicateAbn = "2";
    g_strStepManualCheck = "2";
    svc.messages.answers = {IDYES};
    Row bad = EntityRow("9");
    bad[kTax] = "x";
    ASSERT_TRUE(Import(JoinRow(bad)));   // fifth line has 30 fields, so Browse accepts it
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{BadLineMessage("9"), kNothingImported}));
    EXPECT_FALSE(GetActiveDocument()->IsModified());
    EXPECT_EQ(g_bPayeesChanged, 0);
    EXPECT_EQ(g_strStepPayeeFields, "2");
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
    EXPECT_EQ(g_strStepManualCheck, "2");
}

TEST_F(TabImport, HeadingRowsOnlyImportsNothing)
{
    // Browse refuses a file without a fifth line, so run the import on it directly
    SetReportYear(2019);
    // Without Load, no year is chosen, so the report year is set first. linesRead 4 counts the
    // four heading lines, with no data line after them.
    const TabImportResult r = RunTabImport(HeadingRows());
    EXPECT_EQ(r.imported, 0);
    EXPECT_EQ(r.linesRead, 4);
    FinishTabImport(r);
    EXPECT_EQ(Texts(), std::vector<std::string>{kNothingImported});
}

// A successful import marks the document modified, sets payees-changed, and clears the Add Payees
// flag. Only the payee-field, duplicate-ABN and manual-check steps go back to "1". The payer and
// no-GST steps and the data source are left alone.
TEST_F(TabImport, ImportMarksTheReportAndSetsTheReviewsBack)
{
    g_strStepPayer = "2";
    g_strStepNoGst = "2";
    g_strStepPayeeFields = "2";
    g_strStepDuplicateAbn = "2";
    g_strStepManualCheck = "2";
    g_bImportFromAddPayees = 1;
    SetReportYear(2019);
    ASSERT_TRUE(Import(JoinRow(EntityRow("1"))));
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_EQ(g_bPayeesChanged, 1);
    EXPECT_EQ(g_bImportFromAddPayees, 0);
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_EQ(g_strStepPayer, "2");
    EXPECT_EQ(g_strStepNoGst, "2");
    EXPECT_EQ(g_nDataSource, 2);
}

// A grant date that is a real day (5 March 2019) sets the transaction's m_dDate, while its day
// serial stays 30 June. 30 February is not a day, so m_dDate falls back to 30 June. The stored
// grant fields are padded in both cases.
TEST_F(TabImport, GrantDateDatesTheTransactionWhenItIsARealDate)
{
    Row valid = EntityRow("1");
    valid[kPaymentType] = "GRANT";
    valid[kGrantDay] = "5";
    valid[kGrantMonth] = "3";
    valid[kGrantYear] = "2019";
    Row feb30 = valid;
    feb30[kId] = "2";
    feb30[kGrantDay] = "30";
    feb30[kGrantMonth] = "2";
    ASSERT_TRUE(Import(JoinRow(valid) + JoinRow(feb30)));
    const int june30 = *DaySerialFromDate(2019, 6, 30);

    const CCards& a = g_mapPayees.at(1);
    EXPECT_EQ(a.m_strGrantDay, "05");
    EXPECT_EQ(a.m_mapTrans.begin()->second.m_dDate, *DateToSeconds(2019, 3, 5));
    EXPECT_EQ(a.m_mapTrans.begin()->second.m_nDateSerial, june30);

    const CCards& b = g_mapPayees.at(2);
    EXPECT_EQ(b.m_strGrantDay, "30");
    EXPECT_EQ(b.m_strGrantMonth, "02");
    EXPECT_EQ(b.m_mapTrans.begin()->second.m_dDate, DaySerialToSeconds(june30));
}

// From Add Payees, the year box shows the report's year and is disabled, so Load imports as 2016.
// The grant fields are then emptied because 2016 is before 2018, the transaction falls on 30 June
// 2016, and the report's payee 3 stays beside payee 8.
TEST_F(TabImport, FromAddPayeesTheReportYearIsLockedAndGrantsDropBefore2018)
{
    SetReportYear(2016);
    AddReportPayee(3, 1);
    g_nLastPayeeId = 3;
    g_bImportFromAddPayees = 1;
    form.Init();
    EXPECT_EQ(form.m_strYear, "2016");
    EXPECT_FALSE(form.m_bYearEnabled);
    Row r = EntityRow("8");
    r[kPaymentType] = "GRANT";
    r[kGrantYear] = "2016";
    r[kGrantDay] = "1";
    r[kGrantMonth] = "1";
    r[kGrantName] = "Old grant";
    ASSERT_TRUE(Import(JoinRow(r)));
    EXPECT_EQ(g_nYearEnded, 2016);
    const CCards& p = g_mapPayees.at(8);
    EXPECT_EQ(p.m_strGrantYear, "");
    EXPECT_EQ(p.m_strGrantName, "");
    EXPECT_EQ(p.m_mapTrans.begin()->second.m_dDate, *DateToSeconds(2016, 6, 30));
    EXPECT_EQ(g_mapPayees.size(), 2u);
}

// Load keeps the screen open in each of three cases: no file has been chosen, the year is empty or
// not among the choices, or the chosen file has gone. Each gives its own message, and none calls
// the close callback or adds a payee.
TEST_F(TabImport, LoadStaysOpenWithoutFileOrYear)
{
    form.Init();
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please press Browse to select a tab delimited File."});

    svc.messages.shown.clear();
    svc.files.answers.push_back(CString(dir.Write("a.txt", HeadingRows() + JoinRow(EntityRow("1")))));
    form.OnBrowse();
    form.m_strYear = "";
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    form.m_strYear = "2031";   // not offered
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"You must specify the Year Ended.", "You must specify the Year Ended."}));

    svc.messages.shown.clear();
    std::remove(dir.File("a.txt").c_str());
    // 2020 is among the choices, so the only failure left is the removed file.
    form.m_strYear = "2020";
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"ERROR: Cannot open file"});
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(g_mapPayees.empty());
}

// Browse peeks at the file's first lines under its shared lock, as every read
// of it does: while another program holds the file to save it, Browse waits
// (its window's Cancel ends the wait) and accepts nothing; once the save is
// done, the file is accepted.
TEST_F(TabImport, BrowseWaitsForAnotherProgramsSaveAsEveryReadDoes)
{
    const std::string path = dir.Write("payees.txt", HeadingRows() + JoinRow(EntityRow("1")));
    form.Init();
    const int saving = open(path.c_str(), O_RDWR | O_CLOEXEC);   // another program's save in place
    // An exclusive flock held on another descriptor, so Browse cannot take its shared lock.
    ASSERT_EQ(flock(saving, LOCK_EX), 0);
    // The wait's progress window is cancelled at its first pump, which ends the wait without the
    // file being read.
    svc.progress.log.cancelAtPump = 1;
    svc.files.answers = {CString(path)};
    form.OnBrowse();
    EXPECT_EQ(svc.progress.log.opened, 1) << "the wait's window";
    EXPECT_EQ(form.m_strPath, "");
    EXPECT_EQ(g_strSourceFile, "");
    // The only message is the in-use one naming the file. The path and source file stay empty.
    EXPECT_EQ(Texts(), std::vector<std::string>{ReadLock::InUseMessage(CString(path)).ToStdString()});

    // Closing the descriptor releases the flock, so the next Browse reads the file and accepts it
    // without a message.
    close(saving);
    svc.messages.shown.clear();
    svc.files.answers = {CString(path)};
    form.OnBrowse();
    EXPECT_EQ(form.m_strPath, CString(path));
    EXPECT_TRUE(Texts().empty());
}

// Browse reads only as far as the fifth line, the first after the four heading rows, and accepts
// the file only when that line splits into 30 fields. A 29-field line and a file with no fifth
// line get the same refusal and leave both the path and the source file empty.
TEST_F(TabImport, BrowseAcceptsOnlyAThirtyFieldFifthLine)
{
    const std::string good = dir.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    Row r = EntityRow("1");
    std::string shortLine = JoinRow(r);
    // Removing the last TAB joins the last two fields, leaving 29.
    shortLine.erase(shortLine.rfind('\t'), 1);   // 29 fields
    const std::string bad = dir.Write("bad.txt", HeadingRows() + shortLine);
    const std::string headingsOnly = dir.Write("short.txt", HeadingRows());
    const char* refusal = "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using "
                          "importtemplateR5.xls from our website \n\nSee Help for more information.";

    form.Init();
    svc.files.answers = {CString(good)};
    form.OnBrowse();
    EXPECT_EQ(form.m_strPath, CString(good));
    EXPECT_EQ(g_strSourceFile, CString(good));
    EXPECT_EQ(g_strSourcePathName, CString(good));
    EXPECT_EQ(g_strSourceFileName, "good.txt");
    EXPECT_EQ(g_strSourceFolder, CString(dir.Path()));
    // The dialog is an open dialog filtered to .txt files.
    EXPECT_EQ(svc.files.requests.back().filter, "Tab-Delimited Files: (*.txt)|*.txt;||");
    EXPECT_TRUE(svc.files.requests.back().open);

    for (const std::string& refused : {bad, headingsOnly}) {
        svc.messages.shown.clear();
        svc.files.answers = {CString(refused)};
        form.OnBrowse();
        EXPECT_EQ(form.m_strPath, "");
        EXPECT_EQ(g_strSourceFile, "");
        EXPECT_EQ(Texts(), std::vector<std::string>{refusal});
    }
}

// A cancelled Browse clears the screen's path but leaves the report's source file alone. Load then
// asks for a Browse, as if none had happened.
TEST_F(TabImport, CancelledBrowseLeavesNothingForLoad)
{
    form.Init();
    svc.files.answers = {CString(dir.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1"))))};
    form.OnBrowse();
    ASSERT_FALSE(form.m_strPath.IsEmpty());
    const CString accepted = g_strSourceFile;
    svc.files.answers = {CString()};   // Cancel
    form.OnBrowse();
    EXPECT_EQ(form.m_strPath, "");
    EXPECT_EQ(g_strSourceFile, accepted);   // a cancelled dialog touches no report value
    form.m_strYear = "2020";
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please press Browse to select a tab delimited File."});
    EXPECT_TRUE(g_mapPayees.empty());
}

TEST_F(TabImport, TheReportsOwnSourceFileIsNotImportedWithoutBrowse)
{
    // From Add Payees the report may already name a source file; a fresh
    // screen shows no file, so Load asks for a Browse and a cancelled
    // Browse leaves the report's source file as it was.
    SetReportYear(2020);
    const std::string path = dir.Write("earlier.txt", HeadingRows() + JoinRow(EntityRow("1")));
    g_strSourceFile = CString(path);
    g_strSourcePathName = CString(path);
    g_bImportFromAddPayees = 1;
    form.Init();
    // Load before any Browse: the screen has no path, even though the report names a readable
    // file.
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    svc.files.answers = {CString()};
    form.OnBrowse();
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Please press Browse to select a tab delimited File.",
                                                 "Please press Browse to select a tab delimited File."}));
    EXPECT_EQ(g_strSourceFile, CString(path));
    EXPECT_EQ(g_strSourcePathName, CString(path));
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(ended, 0);
}

// Cancel from start-up ends the new report: it is emptied, untitled and has no
// data source; from Add Payees it leaves the report as it was.
TEST_F(TabImport, CancelEndsANewReportOrLeavesTheReport)
{
    struct Case {
        const char* what;
        int fromAddPayees;
        bool emptied;
    };
    // The same report is set up twice, once from start-up and once from Add Payees, and Cancel is
    // expected to end only the first.
    for (const Case& c : {Case{"from start-up", 0, true}, Case{"from Add Payees", 1, false}}) {
        SCOPED_TRACE(c.what);
        ResetReport();
        g_nDataSource = 2;
        AddReportPayee(1, 1);
        SetReportYear(2020);
        g_strStepPayer = "2";
        g_nLastPayeeId = 1;
        GetActiveDocument()->SetTitle("untitled");
        const CString pathBefore = GetActiveDocument()->GetPathName();
        view.refreshed = 0;
        svc.messages.shown.clear();
        g_bImportFromAddPayees = c.fromAddPayees;
        // Cancel asks nothing and clears the Add Payees flag in both cases.
        form.OnCancelImport();
        EXPECT_EQ(g_bImportFromAddPayees, 0);
        EXPECT_TRUE(svc.messages.shown.empty());
        if (c.emptied) {
            EXPECT_TRUE(g_mapPayees.empty());
            EXPECT_EQ(g_nYearEnded, 0);
            EXPECT_EQ(g_strStepPayer, "");
            EXPECT_EQ(g_nLastPayeeId, 0);
            EXPECT_EQ(g_nDataSource, 0);
            // The title changes to "Untitled" and the path to "untitled" in the saved-files
            // folder, and the view refreshes once.
            EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
            EXPECT_EQ(GetActiveDocument()->GetPathName(), CString(dir.Path()) + "/untitled");
            EXPECT_EQ(view.refreshed, 1);
        } else {
            EXPECT_EQ(g_mapPayees.size(), 1u);
            EXPECT_EQ(g_nYearEnded, 2020);
            EXPECT_EQ(g_strStepPayer, "2");
            EXPECT_EQ(g_nLastPayeeId, 1);
            EXPECT_EQ(g_nDataSource, 2);
            EXPECT_EQ(GetActiveDocument()->GetTitle(), "untitled");
            EXPECT_EQ(GetActiveDocument()->GetPathName(), pathBefore);
            EXPECT_EQ(view.refreshed, 0);
        }
    }
}

// The year choices run from 2012 to the last ended financial year, which ends on 30 June. On 30
// June 2026 that is 2025, giving 14 choices. From 1 July 2026 it is 2026. On 15 January 2030 it is
// 2029, giving 18 choices.
TEST(TabImportYears, RunFrom2012ToTheLastEndedYear)
{
    {
        ScopedFixedNow now(2026, 6, 30);
        EXPECT_EQ(LastEndedFinancialYear(), 2025);
        const std::vector<CString> years = ReportYearChoices();
        ASSERT_EQ(years.size(), 14u);
        EXPECT_EQ(years.front(), "2012");
        EXPECT_EQ(years.back(), "2025");
    }
    {
        ScopedFixedNow now(2026, 7, 1);
        EXPECT_EQ(LastEndedFinancialYear(), 2026);
        EXPECT_EQ(ReportYearChoices().back(), "2026");
    }
    {
        ScopedFixedNow now(2030, 1, 15);
        const std::vector<CString> years = ReportYearChoices();
        EXPECT_EQ(years.back(), "2029");
        EXPECT_EQ(years.size(), 18u);
    }
}

// Each damage from shortened::kReadDamages is applied as the file is opened. At Load, the screen
// closes (true, with ended 1), shows one message, and adds nothing. At Browse, the file is refused
// with the same message. A damage with a cut gets the shortened text, any other the changed text.
TEST_F(TabImport, AFileShortenedOrChangedWhileItIsReadAddsNothing)
{
    const std::string shortenedText =
        "This file cannot be imported: the file was shortened while it was read.\n\nNo Payee data imported.";
    const std::string changedText =
        "This file cannot be imported: the file changed while it was read.\n\nNo Payee data imported.";
    std::string rows;
    for (int id = 1; id <= 300; ++id)
        rows += JoinRow(EntityRow(std::to_string(id)));
    const std::string bytes = HeadingRows() + rows;
    ASSERT_GT(bytes.size(), 4u * 4096);
    // Another tab file as long, whose payees have other names.
    std::string otherRows;
    for (int id = 1; id <= 300; ++id)
        otherRows += JoinRow(EntityRow(std::to_string(id), "Acme Pty Inc"));
    const std::string rewritten = HeadingRows() + otherRows;
    // Both files are the same length, so the changed case differs from the original in content
    // only, not in size.
    ASSERT_EQ(rewritten.size(), bytes.size());
    for (const shortened::ReadDamage& damage : shortened::kReadDamages) {
        SCOPED_TRACE(damage.what);
        const std::string expected = damage.cut != 0 ? shortenedText : changedText;
        // At Load: the screen closes and the file's payees are not added.
        ResetReport();
        // The report holds payee 7 before Load, so a count of 1 afterwards means none of the
        // file's 300 payees was added, and a last transaction id of 0 means none was numbered.
        g_mapPayees[7].m_nPayeeId = 7;
        const std::string path = dir.Write("damaged.txt", bytes);
        svc.messages.shown.clear();
        svc.files.answers = {CString(path)};
        form.Init();
        form.OnBrowse();
        ASSERT_EQ(form.m_strPath, CString(path));
        form.m_strYear = "2019";
        ended = 0;
        {
            // The damage is armed only within this block. One cut shows it took effect exactly
            // once.
            const auto change = shortened::DamageOnOpen(damage, rewritten);
            EXPECT_TRUE(form.OnLoadData([this] { ++ended; }));
            EXPECT_EQ(change->cuts, 1);
        }
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(Texts(), std::vector<std::string>{expected});
        EXPECT_EQ(g_mapPayees.size(), 1u);
        EXPECT_EQ(g_nLastTransId, 0);

        // At Browse: the file is not accepted.
        dir.Write("damaged.txt", bytes);
        svc.messages.shown.clear();
        svc.files.answers = {CString(path)};
        {
            const auto change = shortened::DamageOnOpen(damage, rewritten);
            form.OnBrowse();
            EXPECT_EQ(change->cuts, 1);
        }
        EXPECT_EQ(form.m_strPath, "");
        EXPECT_EQ(Texts(), std::vector<std::string>{expected});
    }
}

// ---------------------------------------------------------------- progress and Cancel of a large file

namespace {

// Data lines of `rows` payees, together more than the size that brings the
// progress window.
std::string LargeFileLines(int rows)
{
    // Each row has a longer entity name and trading name, to add bytes per row.
    std::string lines;
    for (int i = 1; i <= rows; ++i) {
        std::string name = "Payee number ";
        name += std::to_string(i);
        Row r = EntityRow(std::to_string(i), name);
        r[kTradingName] = "Trading name of payee ";
        r[kTradingName] += std::to_string(i);
        lines += JoinRow(r);
    }
    return lines;
}

// With these rows, the file passes kTabProgressBytes, as the large-file test asserts before it
// imports.
constexpr int kLargeRows = 30000;

}   // namespace

TEST_F(TabImport, AFileAnotherProgramKeepsWritingIsRefusedAsChanged)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // Browse and Load end, each refusing the file as changed while it was read.
    const std::vector<std::string> changed = {
        "This file cannot be imported: the file changed while it was read.\n\nNo Payee data imported."};
    ResetReport();
    g_mapPayees[7].m_nPayeeId = 7;
    const std::string path = dir.Write("written.txt", HeadingRows() + JoinRow(EntityRow("1")));

    // At Browse: the file is not accepted.
    svc.files.answers = {CString(path)};
    form.Init();
    {
        // The writer changes the file only while this block runs.
        shortened::ScopedKeptWriting writer(path);
        form.OnBrowse();
        EXPECT_FALSE(writer.GaveUp()) << "Browse waited until the writer stopped";
    }
    EXPECT_EQ(form.m_strPath, "");
    EXPECT_EQ(Texts(), changed);

    // At Load, of a file accepted at Browse: the screen closes and the file's
    // payees are not added.
    svc.messages.shown.clear();
    svc.files.answers = {CString(path)};
    form.OnBrowse();
    ASSERT_EQ(form.m_strPath, CString(path));
    form.m_strYear = "2019";
    ended = 0;
    {
        shortened::ScopedKeptWriting writer(path);
        EXPECT_TRUE(form.OnLoadData([this] { ++ended; }));
        EXPECT_FALSE(writer.GaveUp()) << "Load waited until the writer stopped";
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(Texts(), changed);
    EXPECT_EQ(g_mapPayees.size(), 1u);
}

// A one-row file stays under kTabProgressBytes, so no progress window opens.
TEST_F(TabImport, SmallFileRunsWithoutTheProgressWindow)
{
    ASSERT_TRUE(Import(JoinRow(EntityRow("1"))));
    EXPECT_EQ(svc.progress.log.opened, 0);
}

// A file over kTabProgressBytes runs under one progress window, opened and closed once with fixed
// title and text. Its range is the file size in KiB (bytes shifted right by 10), so a
// 5,000,000-byte file would give 4882. The position must pass nine tenths of the range and never
// exceed it.
TEST_F(TabImport, LargeFileRunsUnderTheProgressWindow)
{
    const std::string lines = LargeFileLines(kLargeRows);
    ASSERT_GT(HeadingRows().size() + lines.size(), kTabProgressBytes);
    ASSERT_TRUE(Import(lines));
    EXPECT_EQ(g_mapPayees.size(), size_t(kLargeRows));
    EXPECT_EQ(Texts(), std::vector<std::string>{ImportedMessage(kLargeRows)});
    const ProgressLog& log = svc.progress.log;
    EXPECT_EQ(log.opened, 1);
    EXPECT_EQ(log.closed, 1);
    EXPECT_EQ(log.titles, std::vector<CString>{"Progress ..."});
    EXPECT_EQ(log.texts, std::vector<CString>{"Importing payees from the file ..."});
    EXPECT_EQ(log.upper, int((HeadingRows().size() + lines.size()) >> 10));
    EXPECT_GT(log.pumps, 10);
    EXPECT_GT(log.maxPos, log.upper * 9 / 10);
    EXPECT_LE(log.maxPos, log.upper);
}

// Cancel at the window's first pump (before any row) and in the middle of the
// rows: the report is left as it was before Load, its year, ids and payees
// included, and nothing is said.
TEST_F(TabImport, CancelInTheProgressWindowLeavesTheReportAsItWas)
{
    const std::string lines = LargeFileLines(kLargeRows);
    // Pump 1 comes before any row is read, while pumps 3 and 20 fall among the rows.
    for (const int cancelAt : {1, 3, 20}) {
        SCOPED_TRACE(cancelAt);
        ResetReport();
        GetActiveDocument()->SetModifiedFlag(false);
        svc.messages.shown.clear();
        svc.progress.log = ProgressLog();
        svc.progress.log.cancelAtPump = cancelAt;
        AddReportPayee(7, 70);
        g_nLastPayeeId = 7;
        g_nLastTransId = 70;
        g_strStepPayeeFields = "2";
        ended = 0;

        ASSERT_TRUE(Import(lines));
        EXPECT_EQ(ended, 1);
        // Cancel takes effect at the pump that saw it, with no pump after it.
        EXPECT_EQ(svc.progress.log.pumps, cancelAt);
        EXPECT_EQ(svc.progress.log.closed, 1);
        EXPECT_TRUE(svc.messages.shown.empty());
        ASSERT_EQ(g_mapPayees.size(), 1u);
        const CCards& kept = g_mapPayees.at(7);
        EXPECT_EQ(kept.m_strEntityName, "Existing");
        ASSERT_EQ(kept.m_mapTrans.size(), 1u);
        EXPECT_EQ(kept.m_mapTrans.begin()->first, 70);
        EXPECT_EQ(g_nLastPayeeId, 7);
        EXPECT_EQ(g_nLastTransId, 70);
        // The year chosen at Load is not kept: the year fields stay as the empty report had them.
        EXPECT_EQ(g_nYearEnded, 0);
        EXPECT_TRUE(g_strYearEnded.IsEmpty());
        EXPECT_TRUE(g_strYearPrevious.IsEmpty());
        EXPECT_EQ(g_nYearHighBound, 0);
        EXPECT_EQ(g_strStepPayeeFields, "2");
        EXPECT_EQ(g_bPayeesChanged, 0);
        EXPECT_FALSE(GetActiveDocument()->IsModified());
    }
}

// A tab file whose last save (in place: the file has a second name) was
// killed midway, the new version written whole and the old one kept in the
// file's tail: Load asks about it first, as every reader does, and Cancel
// reads nothing, leaving the report and its year as they were.  Yes imports
// the file as it is, No the file as it was.
TEST_F(TabImport, AFileWhoseLastSaveDidNotFinishIsAskedAboutFirst)
{
    using namespace openedafterkilledsave;
    const SydneyTime sydney;
    const std::string before = HeadingRows() + JoinRow(EntityRow("1")) + JoinRow(EntityRow("2"));
    const std::string after =
        HeadingRows() + JoinRow(EntityRow("1")) + JoinRow(EntityRow("2")) + JoinRow(EntityRow("3", "Gamma Ltd"));
    // Cancel reads nothing and leaves the year at 2018. Yes imports the new version, with three
    // payees. No imports the old version, with two.
    const struct {
        int answer;
        bool loaded;
        size_t payees;
    } cases[] = {
        {IDCANCEL, false, 0},
        {IDYES, true, 3},
        {IDNO, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ResetReport();
        SetReportYear(2018);
        const std::string second = dir.Path() + "/second name.txt";
        // Both names are removed first so that link succeeds on each pass and every case starts
        // from a fresh file.
        unlink(second.c_str());
        unlink((dir.Path() + "/import.txt").c_str());   // (a file of its own each time)
        const std::string path = dir.Write("import.txt", before);
        // The second name makes the killed save one done in place.
        ASSERT_EQ(link(path.c_str(), second.c_str()), 0);   // a save in place
        ASSERT_TRUE(killedsave::KillSaveMidway(path, after, killedsave::KillAt::Flush));
        ASSERT_TRUE(Restamp(path, 4711, "bea"));
        svc.files.answers = {CString(path)};
        form.Init();
        form.OnBrowse();
        ASSERT_EQ(form.m_strPath, CString(path));
        form.m_strYear = "2019";
        svc.messages.shown.clear();
        svc.messages.answers = {c.answer};
        ended = 0;
        EXPECT_EQ(form.OnLoadData([this] { ++ended; }), c.loaded);
        // The question about the unfinished save always comes first. The closing message follows
        // only when something was loaded.
        std::vector<std::string> expected{AskedOfKilledSave(CString(path), "bea").ToStdString()};
        if (c.loaded)
            expected.push_back(ImportedMessage(int(c.payees)));
        EXPECT_EQ(Texts(), expected);
        EXPECT_EQ(g_mapPayees.size(), c.payees);
        EXPECT_EQ(g_nYearEnded, c.loaded ? 2019 : 2018);
        EXPECT_EQ(ended, c.loaded ? 1 : 0);
    }
}

// Browse does not judge a file whose last save did not finish by its first
// lines, which may be the torn ones: it is taken, and Load asks about it.
TEST_F(TabImport, BrowseLeavesAFileWhoseLastSaveDidNotFinishToLoad)
{
    ResetReport();
    SetReportYear(2018);
    const std::string path = dir.Write("torn.txt", "half of a new version\tand nothing like the headings\r\n");
    SaveMark mark = SaveMark::Begin(100, 60, 4096);   // (its copy lies past the file's end: not offered)
    mark.phase = SaveMark::Phase::Copied;
    const std::string bytes = mark.Bytes();
    // The mark is stored under SaveMark::kName as an extended attribute of the file.
    ASSERT_EQ(setxattr(path.c_str(), SaveMark::kName, bytes.data(), bytes.size(), 0), 0);
    svc.files.answers = {CString(path)};
    svc.messages.shown.clear();
    form.Init();
    form.OnBrowse();
    EXPECT_EQ(form.m_strPath, CString(path));
    EXPECT_TRUE(Texts().empty());
    form.m_strYear = "2019";
    svc.messages.answers = {IDNO};   // open nothing
    ended = 0;
    EXPECT_FALSE(form.OnLoadData([this] { ++ended; }));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].find("The last save of " + path + " did not finish"), 0u) << Texts()[0];
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nYearEnded, 2018);
}
