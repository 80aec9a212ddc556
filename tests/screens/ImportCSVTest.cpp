// The tab-delimited import screen: its controls, Browse with the check of the
// fifth line, the year, Load of a small file with renumbering and the bad-line
// question, Cancel from either opener, Help.
#include "ImportScreensSupport.h"

#include "screens/ImportCSV.h"
#include "screens/ImportProblems.h"

#include "ScreenShot.h"
#include "model/lists/DuplicateAbns.h"
#include "model/lists/ImportDuplicates.h"
#include "support/QtServicesInstalled.h"
#include "ui/Look.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "import/TabTestFiles.h"
#include "model/program/HelpPages.h"
#include "support/ScreenTest.h"

#include <QLineEdit>

#include <fstream>
#include <iterator>

using namespace importscreenstest;
using namespace shelltest;
using namespace tabtest;
using testsupport::PressEscape;

namespace {

// Load shows this when the path box is empty, even after an earlier Browse found a good file that
// a later cancelled Browse cleared.
const char kChooseFile[] = "Please press Browse to select a tab delimited File.";
// Load shows this while the year combo is still empty, which it is on opening unless the Add
// Payees choice preset it.
const char kNoYear[] = "You must specify the Year Ended.";
// Browse shows this for a fifth line that is not 30 fields, and also for a file with no fifth line
// at all: both rejections expect this same text.
const char kNot30[] = "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using "
                      "importtemplateR5.xls from our website \n\nSee Help for more information.";
// Load shows this when the file, read again at Load, holds the heading rows and no data line.
const char kNothingImported[] = "No Payee data imported. See Help for assistance.";

// For example, ImportedMessage(2) begins "Imported data for 2 payees." and then adds the fixed
// advice about blank lines and Check All.
CString ImportedMessage(int n)
{
    return CString::Formatted("Imported data for %d payees. \n\n", n)
           + "If this is greater than the number you intended to import, you may have imported some "
             "blank lines, which you will need to delete. \n\nYou should now click Check All to perform "
             "required edit checks.";
}

// The bad-line question, naming the line (numbered as in the file, heading
// rows counted), the column by its template heading, and what is wrong.
CString BadLineQuestion(const char* id, const char* facts)
{
    // The id is quoted as the file gives it, and the facts sit between two CR-LF pairs. This
    // matches the text of the question box shown before the user picks whether to go on.
    return CString("Payee with ID '") + id
           + "' could not be imported as there was a problem with one or more fields.\r\n\r\n" + facts
           + "\r\n\r\nDo you want to keep importing?";
}

// Appended after the quoted amount, such as "1,100" or "$1,250.00", both in the question and in
// the Problem column of the list.
const char kNotDollars[] = " is not a whole number of dollars: amounts are written in whole dollars, without cents, "
                           "thousands separators or a currency sign";

// Binary mode keeps CR-LF pairs as written, so the saved list can be compared with the clipboard
// text byte for byte.
std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The fixture adds screen runs on a fresh CImportCSV and the report state that the Add Payees
// choice sets up. The base fixture supplies the counting main view.
class ImportCSVTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        ImportScreenTest::SetUp();
        // Each test starts from data source 2. ReportOf2016WithPayeesUpTo40 sets 1, and the
        // start-up Cancel test expects it to drop to 0.
        g_nDataSource = 2;
    }

    // Each call builds a new screen, so each Run is a separate opening. The step runs while the
    // screen is up, and `then` handles screens it opens later, keyed by their dialog ID. The
    // screen's result, IDOK or IDCANCEL in these tests, is returned.
    int Run(const std::function<void(CImportCSV&)>& step, const testsupport::ScreenSteps& then = {})
    {
        CImportCSV dlg;
        return testsupport::RunScreen(dlg, step, then);
    }

    // The report as the Add Payees choice opens the import: its year set and
    // payees up to id 40 in it.
    void ReportOf2016WithPayeesUpTo40()
    {
        g_nDataSource = 1;
        g_nYearEnded = 2016;
        g_strYearEnded = "2016";
        g_strYearPrevious = "2015";
        // Payee ids 3 and 40 exist and the last id is 40, so an imported id that clashes is
        // renumbered to 41.
        AddPayee(3);
        AddPayee(40);
        g_nLastPayeeId = 40;
        // All three steps start at "2", so a successful import can be seen setting them to "1".
        g_strStepPayeeFields = g_strStepDuplicateAbn = g_strStepManualCheck = "2";
        // Both Load and Cancel clear this flag, which is why the twice-import test sets it again
        // before each run.
        g_bImportFromAddPayees = 1;
    }

    // Files written here exist only for the test that wrote them; a name that is never written
    // stands for a missing file.
    ScratchDir scratch;
};

TEST_F(ImportCSVTest, ControlsAreThoseOfTheLayout)
{
    Run([](CImportCSV& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - Import Data From File");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kTitle), "Import Payee Data from Tab-Delimited File");
        // The title control uses a font bigger than 12 points.
        EXPECT_GT(d.Item<QWidget>(CImportCSV::kTitle)->font().pointSize(), 12);
        auto* path = d.Item<QLineEdit>(CImportCSV::kPath);
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->isReadOnly());
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kBrowse), "Browse");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kLoad), "Load Data from file");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kHelp), "Help");
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kCancel), "Cancel");
        // The group box is looked up by kind and text in the layout table that the screen is built
        // from, not through a control id.
        bool group = false;
        for (const ControlDef& c : d.Layout().controls)
            group =
                group || (c.kind == ControlKind::GroupBox && c.text == "Tab-Delimted File for Importing to Quillon");
        EXPECT_TRUE(group);
        // The year list is worked out from today's date, so this stays true as the calendar moves
        // on.
        EXPECT_EQ(d.GetComboItems(CImportCSV::kYear), ExpectedYears());
        EXPECT_TRUE(d.IsItemEnabled(CImportCSV::kYear));
        // No year is chosen on opening, so Load needs the user to pick one.
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kYear), "");
    });
}

TEST_F(ImportCSVTest, BrowseAcceptsOnlyAFileWhoseFifthLineHas30Fields)
{
    // HeadingRows is four lines, so the single data row is the fifth line that Browse counts
    // fields on.
    const std::string good = scratch.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    std::string line29 = JoinRow(EntityRow("2"));
    // JoinRow ends the row with CR-LF. Erasing from the last TAB drops both the last field and the
    // line end, so the line end is added back on the next line.
    line29.erase(line29.rfind('\t'));   // the last column gone: 29 fields
    const std::string bad = scratch.Write("bad.txt", HeadingRows() + line29 + "\r\n");
    const std::string headingsOnly = scratch.Write("short.txt", HeadingRows());
    // The four answers are used in order by the four Browse clicks. The last names a file that was
    // never written, which gives the open error.
    svc.files.answers = {good.c_str(), bad.c_str(), headingsOnly.c_str(), scratch.File("gone.txt").c_str()};
    Run([&](CImportCSV& d) {
        d.Click(CImportCSV::kBrowse);
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), good.c_str());
        EXPECT_EQ(g_strSourceFile, good.c_str());
        // Each rejected file empties both the path box and g_strSourceFile, so the good file
        // chosen first does not survive a later bad pick.
        for (int i = 0; i < 3; ++i) {
            d.Click(CImportCSV::kBrowse);
            EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), "") << i;
            EXPECT_TRUE(g_strSourceFile.IsEmpty()) << i;
        }
        d.Click(CImportCSV::kCancel);
    });
    // One file request per Browse, cancelled or not, and the filter is checked on the first.
    ASSERT_EQ(svc.files.requests.size(), 4u);
    EXPECT_EQ(svc.files.requests[0].filter, "Tab-Delimited Files: (*.txt)|*.txt;||");
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNot30, kNot30, "ERROR: Cannot open file"}));
}

TEST_F(ImportCSVTest, LoadImportsOnlyTheFileTheScreenShows)
{
    const std::string good = scratch.Write("good.txt", HeadingRows() + JoinRow(EntityRow("1")));
    // The empty answer is a cancelled file dialog.
    svc.files.answers = {good.c_str(), CString()};
    Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kBrowse);   // cancelled: the field is empty again
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kPath), "");
        // Load refuses here although a good file was chosen before, because only the path the
        // screen shows counts.
        d.Click(CImportCSV::kLoad);
        EXPECT_TRUE(d.IsRunning());
        PressEscape(d);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kChooseFile}));
    // Nothing was loaded, because the screen was closed with Escape after the refusal.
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
    // Both data rows carry id 17; the second one must be renumbered.
    Row b = EntityRow("17", "Second Seventeen");
    b[kGross] = "250";
    // The second row ends with a bare LF while the first ends with CR-LF, so the reader has to
    // take both line ends.
    const std::string file = scratch.Write("two.txt", HeadingRows() + JoinRow(a) + JoinRow(b, "\n"));
    svc.files.answers = {file.c_str()};
    // Cleared here so the final check shows the import marked the document as modified.
    GetActiveDocument()->SetModifiedFlag(false);

    const int result = Run([&](CImportCSV& d) {
        // From Add Payees the year is fixed to the report's year and cannot be changed.
        EXPECT_FALSE(d.IsItemEnabled(CImportCSV::kYear));
        EXPECT_EQ(d.GetDlgItemText(CImportCSV::kYear), "2016");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{ImportedMessage(2)}));
    // Four payees: the two already in the report plus both imported rows.
    ASSERT_EQ(g_mapPayees.size(), 4u);
    EXPECT_EQ(g_mapPayees.at(17).m_strEntityName, "First Seventeen");
    // The clashing second 17 becomes 41, one past g_nLastPayeeId.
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
    // A thousands separator makes the Gross field bad for payee 8, the second data row and so the
    // sixth line of the file.
    bad[kGross] = "1,100";
    const std::string file =
        scratch.Write("bad.txt", HeadingRows() + JoinRow(EntityRow("7")) + JoinRow(bad) + JoinRow(EntityRow("9")));
    svc.files.answers = {file.c_str()};
    // No to the question stops the import at that line, so payee 9 is never read.
    svc.messages.answers = {IDNO};
    const int result = Run(
        [&](CImportCSV& d) {
            d.SelectComboText(CImportCSV::kYear, "2020");
            d.Click(CImportCSV::kBrowse);
            d.Click(CImportCSV::kLoad);
            EXPECT_FALSE(d.IsRunning());
        },
        // the line asked about is listed, and that the import stopped there
        {{CImportProblems::IDD, [&](CDialog& w) {
              // Only payee 7, before the bad line, was imported, and the note says where reading
              // stopped.
              EXPECT_EQ(w.GetDlgItemText(CImportProblems::kNote),
                        CString("1 line of ") + file.c_str()
                            + " was not imported. The import was stopped at line 6: the lines after it were not read.");
              w.Click(CImportProblems::kClose);
          }}});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  BadLineQuestion(
                      "8", (std::string("Line 6, column \"Gross (incl)\": \"1,100\"") + kNotDollars + ".").c_str()),
                  ImportedMessage(1)}));
    // The question offers Yes, No and Cancel, although this test only answers No.
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL));
    ASSERT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_mapPayees.count(7), 1u);
    // The year picked in the combo becomes the report's year.
    EXPECT_EQ(g_nYearEnded, 2020);
    EXPECT_EQ(g_nYearHighBound, 44013);   // 1 July 2020
}

// A file of five data lines whose third has an empty Payee ID and an amount
// written with a dollar sign and cents, and whose fifth lacks its last column:
// each question names the line as the file numbers it, the column and why; the
// end of the run lists both lines, to copy or to save as a text file.
TEST_F(ImportCSVTest, TheLinesNotImportedAreNamedAndListedToCopyAndSave)
{
    Row cents = EntityRow("", "Gamma Ltd");
    cents[kGross] = "$1,250.00";
    std::string short29 = JoinRow(EntityRow("5", "Epsilon Ltd"), "\n");
    short29.erase(short29.rfind('\t'));
    const std::string file = scratch.Write("five.txt", HeadingRows() + JoinRow(EntityRow("1", "Alpha Ltd"))
                                                           + JoinRow(EntityRow("2", "Beta Ltd")) + JoinRow(cents)
                                                           + JoinRow(EntityRow("4", "Delta Ltd")) + short29 + "\n");
    const std::string saved = scratch.File("lines.txt");
    // The second file answer is where the list's Save writes.
    svc.files.answers = {file.c_str(), saved.c_str()};
    // Yes to both questions keeps importing past each bad line.
    svc.messages.answers = {IDYES, IDYES};
    const std::string gross = std::string("\"$1,250.00\"") + kNotDollars;
    const std::string tax = "the line has 29 fields: every line of the import template has 30, separated by TABs, so "
                            "this column and those after it are missing";
    const std::string table = "Line\tColumn\tProblem\r\n\r\n7\tGross (incl)\t" + gross + "\r\n9\tTax\t" + tax + "\r\n";
    const int result = Run(
        [&](CImportCSV& d) {
            d.SelectComboText(CImportCSV::kYear, "2020");
            d.Click(CImportCSV::kBrowse);
            d.Click(CImportCSV::kLoad);
        },
        {{CImportProblems::IDD, [&](CDialog& w) {
              // The cast reaches List(), which the CDialog reference does not offer.
              auto& list = static_cast<CImportProblems&>(w);
              EXPECT_EQ(FromQt(w.windowTitle()), "Quillon - Not Imported");
              EXPECT_EQ(w.GetDlgItemText(CImportProblems::kTitle), "Lines Not Imported");
              EXPECT_EQ(w.GetDlgItemText(CImportProblems::kNote),
                        CString("2 lines of ") + file.c_str() + " were not imported.");
              ASSERT_EQ(list.List().GetItemCount(), 2);
              EXPECT_EQ(list.List().GetItemText(0, 0), "7");
              EXPECT_EQ(list.List().GetItemText(0, 1), "Gross (incl)");
              EXPECT_EQ(list.List().GetItemText(0, 2), CString(gross));
              EXPECT_EQ(list.List().GetItemText(1, 0), "9");
              EXPECT_EQ(list.List().GetItemText(1, 1), "Tax");
              screenstest::Snap(w, "import-lines-not-imported.png");
              // Cleared so that only the confirmation shown by Save is checked.
              svc.messages.shown.clear();
              w.Click(CImportProblems::kCopy);
              EXPECT_EQ(svc.clipboard.text.ToStdString(), table);
              w.Click(CImportProblems::kSave);
              EXPECT_EQ(ReadBytes(saved), table);
              EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Saved."});
              EXPECT_TRUE(w.IsRunning());
              testsupport::PressEscape(w);
              EXPECT_FALSE(w.IsRunning());
          }}});
    EXPECT_EQ(result, IDOK);
    // Payees 1, 2 and 4 are imported; the two bad lines are not.
    EXPECT_EQ(g_mapPayees.size(), 3u);
    // The file dialog for Save suggests this name.
    EXPECT_EQ(svc.files.requests.back().fileName, "Lines not imported");
}

// The same file imported again from the Add Payees choice: the question comes
// before anything is added, and No leaves the payees out and lists them.
TEST_F(ImportCSVTest, TheSameFileImportedTwiceAsksBeforeAddingItsPayeesAgain)
{
    const std::string file = scratch.Write("twice.txt", HeadingRows() + JoinRow(EntityRow("1", "Alpha Ltd"))
                                                            + JoinRow(EntityRow("2", "Beta Ltd")));
    svc.files.answers = {file.c_str()};
    Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        d.Click(CImportCSV::kLoad);
    });
    // The first import, from a normal opening, adds both payees with no question.
    ASSERT_EQ(g_mapPayees.size(), 2u);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{ImportedMessage(2)}));

    const CString question = "2 payees in this file have the same ABN and name as payees already in the report.\n\n"
                             "Yes: add them all (the report will hold them twice).\nNo: leave them out and add the "
                             "other payees.\nCancel: import nothing.";
    // Each answer is tried against the same two-payee report. No and Cancel add nothing, so the
    // next round still finds both duplicates; Yes comes last and adds two.
    for (const int answer : {IDNO, IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer);
        svc.messages.shown.clear();
        svc.messages.answers = {answer};
        svc.files.answers = {file.c_str()};
        // Set again each round because every Load clears the flag.
        g_bImportFromAddPayees = 1;
        const size_t before = g_mapPayees.size();
        testsupport::ScreenSteps then;
        // Only No opens the list of payees left out.
        if (answer == IDNO)
            then.push_back({CImportProblems::IDD, [](CDialog& w) {
                                EXPECT_EQ(static_cast<CImportProblems&>(w).List().GetItemCount(), 2);
                                // The first row is the file's Alpha Ltd, which matches payee 1
                                // already in the report.
                                EXPECT_EQ(static_cast<CImportProblems&>(w).List().GetItemText(0, 2),
                                          "the same ABN and name as payee 1, already in the report: left out as you "
                                          "chose");
                                w.Click(CImportProblems::kClose);
                            }});
        Run(
            [&](CImportCSV& d) {
                d.Click(CImportCSV::kBrowse);
                d.Click(CImportCSV::kLoad);
                EXPECT_FALSE(d.IsRunning());
            },
            then);
        ASSERT_FALSE(svc.messages.shown.empty());
        EXPECT_EQ(svc.messages.shown[0].text, question);
        // MB_DEFBUTTON2 makes No the default button.
        EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2));
        EXPECT_EQ(g_mapPayees.size(), before + (answer == IDYES ? 2u : 0u));
    }
}

// The two questions about duplicates as the program's own message box shows
// them: Enter answers No, which adds nothing twice and accepts nothing.
TEST_F(ImportCSVTest, TheDuplicateQuestionsAnswerNoOnEnter)
{
    // The box AfxMessageBox shows is a QMessageBox here, which the timer looks for among the
    // top-level widgets.
    testsupport::QtServicesInstalled qt;
    const struct {
        CString text;
        unsigned type;
        const char* picture;
    } questions[] = {
        {ImportDuplicatesQuestion(50), ImportDuplicatesQuestionType(), "import-duplicates-question.png"},
        {AcceptDuplicateAbnsQuestion({50, 100}), AcceptDuplicateAbnsQuestionType(),
         "accept-duplicate-abns-question.png"},
    };
    for (const auto& q : questions) {
        SCOPED_TRACE(q.picture);
        bool shown = false;
        // AfxMessageBox blocks in the box's own event loop, so the zero-time timer runs inside it.
        // The timer finds the visible box, checks its text, takes the picture and presses Return.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    shown = true;
                    EXPECT_EQ(box->text(), ToQt(q.text));
                    screenstest::Snap(*box, q.picture);
                    QTest::keyClick(box, Qt::Key_Return);
                    return;
                }
        });
        // Return answering IDNO shows that No is the default button of each question.
        EXPECT_EQ(AfxMessageBox(q.text, q.type), IDNO);
        EXPECT_TRUE(shown);
    }
}

TEST_F(ImportCSVTest, AFileOfHeadingsOnlyImportsNothingAndCloses)
{
    // Written with a data row so that Browse's fifth-line check passes.
    const std::string file = scratch.Write("empty.txt", HeadingRows() + JoinRow(EntityRow("1")));
    svc.files.answers = {file.c_str()};
    const int result = Run([&](CImportCSV& d) {
        d.SelectComboText(CImportCSV::kYear, "2020");
        d.Click(CImportCSV::kBrowse);
        // Rewritten between Browse and Load, which shows that Load reads the file again rather
        // than keeping what Browse saw.
        scratch.Write("empty.txt", HeadingRows());   // the file changed after Browse
        d.Click(CImportCSV::kLoad);
        EXPECT_FALSE(d.IsRunning());
    });
    // The screen closes with IDOK even though no payee was imported.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNothingImported}));
    EXPECT_TRUE(g_mapPayees.empty());
    // No payee changed, so the flag stays clear.
    EXPECT_EQ(g_bPayeesChanged, 0);
}

TEST_F(ImportCSVTest, CancelFromTheStartUpEmptiesTheReportAndFromAddPayeesLeavesIt)
{
    // opened by the start-up or new-file choice
    AddPayee(1);
    // A year and a saved path are set up so that Cancel can be seen clearing them.
    g_nYearEnded = 2020;
    GetActiveDocument()->SetPathName(File("old.quillon").c_str(), false);
    // Cancel from a start-up opening returns IDCANCEL and resets the document to an empty untitled
    // one.
    EXPECT_EQ(Run([](CImportCSV& d) { d.Click(CImportCSV::kCancel); }), IDCANCEL);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_EQ(g_nDataSource, 0);
    EXPECT_EQ(GetActiveDocument()->GetTitle(), "Untitled");
    EXPECT_EQ(GetActiveDocument()->GetPathName(), g_strPathSavedFiles + "/untitled");
    // The recent-files list is emptied as well.
    EXPECT_EQ(TheApp().RecentFiles().GetSize(), 0);
    // The counting main view is refreshed exactly once by this Cancel.
    EXPECT_EQ(mainView.refreshes, 1);

    // opened by the Add Payees choice; Escape is the same Cancel
    ReportOf2016WithPayeesUpTo40();
    // A saved path that this Cancel must keep.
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
    // Still one, so the second Cancel does not refresh the main view.
    EXPECT_EQ(mainView.refreshes, 1);
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(ImportCSVTest, HelpOpensTheImportPage)
{
    Run([](CImportCSV& d) {
        d.Click(CImportCSV::kHelp);
        EXPECT_TRUE(d.IsRunning());
    });
    // Help opens one page, at HelpPageAddress of the import page path, and shows no message.
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{HelpPageAddress("/quillon/quillon5help/ImportData.html")}));
    EXPECT_TRUE(svc.messages.shown.empty());

    // no browser: the help failure text, and the screen stays
    svc.web.fail = true;
    Run([](CImportCSV& d) {
        d.Click(CImportCSV::kHelp);
        // Help failing leaves the screen open; the user only sees the failure text.
        EXPECT_TRUE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{HelpPageFailureText()}));
    // The failure text contains the sentence that asks the user to send an email.
    EXPECT_TRUE(HelpPageFailureText().Find("Quillon Help page.\n\r\n\rPlease send an email to ") >= 0);
}

}   // namespace
