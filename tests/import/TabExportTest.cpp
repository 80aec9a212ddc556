// The included payees' export in the import layout, and its way back in.
#include "import/TabFile.h"
#include "import/TabImportRun.h"

#include "SaveAccess.h"
#include "import/TabTestFiles.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabtest;

namespace {

// Tests the tab-separated payee export. ExportTabPayees asks for a save path, then writes
// kHeadings and one line per included payee, and reports through the recording services.
// TabExportValues gives a payee's column values for a year, and QuoteTabValue quotes one value.
// Each test puts payees straight into g_mapPayees with AddPayee and Payment, then checks the
// written file, the recorded messages and the recorded file-dialog requests. Several tests import
// the written file again through the import form or RunTabImport and compare values member by
// member, so export and import are checked as a pair. The fixture points the saved-files folder at
// a scratch directory for each test and restores it afterwards.
const std::string kHeadings =
    "Quillon Payee Export - Designed to mirror the Import Template fields\r\n"
    "Modify as necessary and paste Payee data only into our Import Template starting from row 5\r\n"
    "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t25\t26\t27\t28\t29\t30\r\n"
    "Payee ID\tPayment_Type\tYour Ref\tABN\tStatement_By_Supplier\tRole\tEntity Name\tSurname\tFirst Name\t"
    "Sec Name\tTrading Name\tAddress_Available\tAdd Line 1\tAdd Line2\tSuburb/City\tPCode\tState\tCountry\t"
    "Phone\tEmail\tBSB\tAccount No.\tOriginal\tGrant_Day\tGrant_Month\tGrant_Year\tGrant or Program Name\t"
    "Gross(incl)\tGST\tTax\r\n";

// Builds one transaction for payee `payeeId`. By default it is in the report (include "1") and of
// type 31, which the export counts; the first test shows that type 22 is left out of the totals.
Ctran Payment(int id, int payeeId, double gross, double gst, double tax, const char* include = "1", int type = 31)
{
    Ctran t;
    t.m_nTransId = id;
    t.m_nPayeeId = payeeId;
    t.m_nTransType = type;
    t.m_dGross = gross;
    t.m_dGst = gst;
    t.m_dTaxWithheld = tax;
    t.m_strInclude = include;
    return t;
}

// Creates or overwrites g_mapPayees[id] as an included entity payee with its payment type,
// statement flag and original answer set, and returns a reference to the map entry. g_mapPayees is
// a std::map, so the reference stays valid while later payees are added, and a test can hold
// several at once.
CCards& AddPayee(int id, const char* entity, const char* individual = "no")
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strEntityName = entity;
    p.m_strIndividual = individual;
    p.m_strInclude = "1";
    p.m_strPaymentType = "PAYMENT";
    p.m_strStatementBySupplier = "N";
    p.m_strOriginal = "yes";
    return p;
}

class TabExport : public ::testing::Test {
protected:
    // Starts each test from an empty report for year 2020 and saves into the scratch folder. The
    // old folder is remembered so TearDown can put it back. The modified flag is cleared so a test
    // can check that exporting leaves it unset.
    void SetUp() override
    {
        ResetReport();
        g_nYearEnded = 2020;
        g_strYearEnded = "2020";
        savedFolder = g_strPathSavedFiles;
        g_strPathSavedFiles = CString(dir.Path());
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // Clears any write-failure hook, so a failing hook set by one test cannot reach the next.
        SetAtomicWriteFailHook({});
        ResetReport();
        g_strPathSavedFiles = savedFolder;
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // Recorded message texts as std::string, so a test can compare them with a plain vector.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> t;
        for (const CString& s : svc.messages.Texts())
            t.push_back(s.ToStdString());
        return t;
    }
    // Imports the file at `path` into an empty report of 2021 through the
    // import screen, as the user does: Browse, then Load.
    void ImportBack(const std::string& path)
    {
        // The import goes into an empty report, so any payee found afterwards came from the file.
        ResetReport();
        svc.messages.shown.clear();
        CTabImportForm form;
        form.Init();
        svc.files.answers = {CString(path)};
        form.OnBrowse();
        // An ASSERT here only leaves this helper. That is why callers wrap ImportBack in
        // ASSERT_NO_FATAL_FAILURE, which stops the test as well.
        ASSERT_EQ(form.m_strPath, CString(path));
        form.m_strYear = "2021";
        ASSERT_TRUE(form.OnLoadData());
    }

    ScratchDir dir;
    CString savedFolder;
    // Records the messages and file-dialog requests of the whole test and hands out the queued
    // dialog answers.
    ScopedRecordingServices svc;
};

}   // namespace

// Three payees are written, in ascending id order. Payee 5 is not included. Payee 9 has no
// payments but is included, so its line holds zero totals.
TEST_F(TabExport, WritesHeadingsAndOneLinePerIncludedPayee)
{
    CCards& a = AddPayee(7, "Acme Pty Ltd");
    a.m_strAbn = "51824753556";
    a.m_strYourRef = "R7";
    a.m_strSecondName = "Kept";
    a.m_strSurname = "Hidden";   // an entity writes no surname or first name
    a.m_strFirstName = "Hidden";
    a.m_strAddressLine1 = "1 Main St";
    a.m_strState = "TAS";
    a.m_nNoAddress = 0;
    // Only this transaction counts toward the totals. Amounts are cut toward zero to whole
    // dollars, so a gross of 10.99 is written as 10 and a GST of 1.0 as 1.
    a.AddTransaction(Payment(1, 7, 10.99, 1.0, 0.0));
    a.AddTransaction(Payment(2, 7, 100.0, 0.0, 0.0, "0"));     // available, not in the report
    a.AddTransaction(Payment(3, 7, 5.0, 0.0, 0.0, "1", 22));   // Spend Money header: not counted
    CCards& b = AddPayee(3, "Should not show", "yes");
    b.m_strSurname = "Smith";
    b.m_strFirstName = "Jo";
    // Under Address_Available, m_nNoAddress 1 writes "N", 0 writes "Y" and 2 writes an empty cell,
    // as the expected lines show.
    b.m_nNoAddress = 1;
    // Original is written as "N" for "no" and "Y" for "yes"; any other text, such as "Maybe", is
    // written as it is.
    b.m_strOriginal = "no";
    // A negative amount is also cut toward zero: -10.99 gives -10 and a tax of -2.5 gives -2.
    b.AddTransaction(Payment(4, 3, -10.99, 0.0, -2.5));
    CCards& c = AddPayee(5, "Removed");
    c.m_strInclude = "0";
    CCards& d = AddPayee(9, "No payments");
    d.m_nNoAddress = 2;
    d.m_strOriginal = "Maybe";

    const std::string path = dir.File("out.txt");
    svc.files.answers = {CString(path)};
    // The argument is the count of listed payees. A count of zero is refused before any dialog
    // opens, as a later test shows.
    ASSERT_TRUE(ExportTabPayees(3));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Saved."});

    // The individual's line holds its surname and first name but no entity name. The entity lines
    // hold the entity name, second name and address but no surname or first name.
    const std::string expected =
        kHeadings + "3\tPAYMENT\t\t\tN\tIndividual\t\tSmith\tJo\t\t\tN\t\t\t\t\t\t\t\t\t\t\tN\t\t\t\t\t-10\t0\t-2\r\n"
        + "7\tPAYMENT\tR7\t51824753556\tN\tEntity\tAcme Pty Ltd\t\t\tKept\t\tY\t1 Main "
          "St\t\t\t\tTAS\t\t\t\t\t\tY\t\t\t\t\t10\t1\t0\r\n"
        + "9\tPAYMENT\t\t\tN\tEntity\tNo payments\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tMaybe\t\t\t\t\t0\t0\t0\r\n";
    EXPECT_EQ(ScratchDir::Read(path), expected);

    // The save dialog is asked for with a default name, a .txt filter, the saved-files folder from
    // SetUp and an overwrite prompt.
    const FileDialogRequest& req = svc.files.requests.back();
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.fileName, "Quillonexport");
    EXPECT_EQ(req.filter, "Quillon Export Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(req.initialFolder, CString(dir.Path()));
    EXPECT_TRUE(req.overwritePrompt);
    // Exporting does not mark the document as modified.
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

// For the 2020 year the payee is written with its typed payment type and its grant fields. For
// 2017 it is written as a plain PAYMENT with statement N and empty grant cells.
TEST_F(TabExport, GrantFieldsFollowThePaymentTypeAndTheYear)
{
    CCards& g = AddPayee(1, "Arts Council");
    g.m_strPaymentType = "Grant";   // as typed, before the payee check puts it in capitals
    g.m_strStatementBySupplier = "Y";
    g.m_strGrantDay = "05";
    g.m_strGrantMonth = "03";
    g.m_strGrantYear = "2020";
    g.m_strGrantName = "Arts";
    CCards& p = AddPayee(2, "Plain");
    p.m_strGrantName = "stray";   // a payment writes no grant fields

    // Values are indexed from zero in heading order: 1 is Payment_Type, 4 is
    // Statement_By_Supplier, and 23 to 26 are the grant day, month, year and name.
    std::vector<CString> v = TabExportValues(g, 2020);
    EXPECT_EQ(v[1], "Grant");
    EXPECT_EQ(v[4], "Y");
    EXPECT_EQ(v[23], "05");
    EXPECT_EQ(v[24], "03");
    EXPECT_EQ(v[25], "2020");
    EXPECT_EQ(v[26], "Arts");
    EXPECT_EQ(TabExportValues(p, 2020)[26], "");

    v = TabExportValues(g, 2017);
    EXPECT_EQ(v[1], "PAYMENT");
    EXPECT_EQ(v[4], "N");
    for (int i = 23; i <= 26; ++i)
        EXPECT_EQ(v[size_t(i)], "") << i;
}

// A value is quoted only when it holds a TAB or begins with a quote, and any quotes inside are
// then doubled. A quote in the middle is left alone. CR LF and LF each become one space, while a
// lone CR stays.
TEST_F(TabExport, QuotesValuesTheReaderWouldSplitAndBlanksLineFeeds)
{
    EXPECT_EQ(QuoteTabValue("plain"), "plain");
    EXPECT_EQ(QuoteTabValue("mid \"quote\""), "mid \"quote\"");
    EXPECT_EQ(QuoteTabValue("a\tb"), "\"a\tb\"");
    EXPECT_EQ(QuoteTabValue("\"Big\" Co"), "\"\"\"Big\"\" Co\"");
    EXPECT_EQ(QuoteTabValue("line1\r\nline2\nline3\rend"), "line1 line2 line3\rend");
    EXPECT_EQ(QuoteTabValue(""), "");
}

TEST_F(TabExport, NothingListedOrDialogCancelledWritesNothing)
{
    AddPayee(1, "Acme");
    // With a count of zero, the message is shown and no file dialog is opened.
    EXPECT_FALSE(ExportTabPayees(0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"There are no Payees to export."});
    EXPECT_TRUE(svc.files.requests.empty());

    svc.messages.shown.clear();
    // An empty answer is a cancelled dialog: no message is shown and the scratch folder stays
    // empty.
    svc.files.answers = {CString()};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(TabExport, FailedSaveKeepsTheOldFileWhole)
{
    AddPayee(1, "Acme");
    const std::string path = dir.Write("out.txt", "previous export\r\n");
    // The hook refuses every atomic write, so the save fails after the dialog has been answered.
    SetAtomicWriteFailHook([](const CString&) { return false; });
    svc.files.answers = {CString(path)};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"An unknown error has occurred during \nthe file save process - Ref #2005a."});
    EXPECT_EQ(ScratchDir::Read(path), "previous export\r\n");
    // no temporary file left beside it
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++files;
    EXPECT_EQ(files, 1);

    svc.messages.shown.clear();
    SetAtomicWriteFailHook({});
    // A path inside a folder that does not exist fails with the same message, with no hook set.
    svc.files.answers = {CString(dir.File("missing-folder/out.txt"))};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"An unknown error has occurred during \nthe file save process - Ref #2005a."});
}

// An export chosen over a file the user made read-only (mode 0444, also for
// the superuser) is refused with a message that names the file; it stays.
TEST_F(TabExport, AReadOnlyFileIsKeptAndNamed)
{
    AddPayee(1, "Acme");
    const std::string path = dir.Write("kept.txt", "previous export\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    svc.files.answers = {CString(path)};
    EXPECT_FALSE(ExportTabPayees(1));
    // The message holds the full path as the dialog returned it.
    EXPECT_EQ(Texts(), std::vector<std::string>{"The file " + path + " is read-only. Nothing was saved."});
    EXPECT_EQ(ScratchDir::Read(path), "previous export\r\n");
}

// An export chosen over a file this user may not write, or one on a read-only
// disk, is refused with a message that names the file and says why; the file
// stays.
TEST_F(TabExport, AFileOrFolderThatCannotBeWrittenIsNamed)
{
    AddPayee(1, "Acme");
    const std::string path = dir.Write("kept.txt", "previous export\r\n");
    // RefusalsOf lists the refusals to simulate for this path, each with the message the export
    // should show for it.
    for (const saveaccess::Refusal& refusal : saveaccess::RefusalsOf(CString(path))) {
        SCOPED_TRACE(refusal.refused + " " + std::to_string(refusal.err));
        // refuse is built inside the loop body and destroyed at the end of each pass, so each
        // export meets only its own refusal.
        const saveaccess::RefusedAccess refuse(refusal.refused, refusal.err);
        // Each pass starts with no messages and queues its own dialog answer.
        svc.messages.shown.clear();
        svc.files.answers = {CString(path)};
        EXPECT_FALSE(ExportTabPayees(1));
        EXPECT_EQ(Texts(), std::vector<std::string>{refusal.message.ToStdString()});
        EXPECT_EQ(ScratchDir::Read(path), "previous export\r\n");
    }
}

TEST_F(TabExport, FolderWithoutWriteAccessSaysSo)
{
    AddPayee(1, "Acme");
    // permissions do not bind the superuser, but /sys refuses new files even to it
    std::string path = "/sys/Quillonexport.txt";
    if (geteuid() != 0) {
        const std::string locked = dir.File("locked");
        std::filesystem::create_directory(locked);
        // A folder with read and execute but no write permission lets its owner list it but not
        // create the export inside it.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        path = locked + "/Quillonexport.txt";
    }
    svc.files.answers = {CString(path)};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location."});
    // The refused export must not have created the file.
    EXPECT_FALSE(std::filesystem::exists(path));
    // Write access is given back at the end. Only EXPECTs come before this line, so it runs even
    // when a check has failed.
    if (geteuid() != 0)
        std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_all);
}

// Values that need quoting, such as TABs, quotes and a lone quote, and large amounts survive a
// full export and a re-import through the import form in the same year.
TEST_F(TabExport, ExportThenImportGivesEveryValueBack)
{
    g_nYearEnded = 2021;
    g_strYearEnded = "2021";
    CCards& a = AddPayee(12, "Tab\tInside Pty Ltd");
    a.m_strTradingName = "\"Quoted\" Trading";
    a.m_strYourRef = "\"";
    a.m_strAddressLine1 = "Unit 1\tBlock \"B\"";
    a.m_strAbn = "51824753556";
    a.m_strPhone = "03 6200 0000";
    a.m_strEmail = "a@example.com";
    a.m_strBsb = "062000";
    a.m_strAccountNumber = "1234";
    a.m_strPaymentType = "GRANT";
    a.m_strGrantDay = "01";
    a.m_strGrantMonth = "12";
    a.m_strGrantYear = "2020";
    a.m_strGrantName = "\"Arts\"\tand crafts";
    a.AddTransaction(Payment(1, 12, 1100.75, 100.0, 0.0));
    // Payee 30 is an individual with an empty entity name, and its tax equals its gross.
    CCards& b = AddPayee(30, "", "yes");
    b.m_strSurname = "O'Brien";
    b.m_strFirstName = "Pat";
    b.m_strSecondName = "\"Paddy\"";
    b.m_nNoAddress = 1;
    b.m_strOriginal = "no";
    b.AddTransaction(Payment(2, 30, 999999.0, 0.0, 999999.0));
    CCards& c = AddPayee(31, "Plain Co");
    c.m_strCountry = "NEW ZEALAND";
    c.m_strPostcode = "9999";

    // The column values taken before the export are the standard: after the import, each payee
    // must give the same values for the same year.
    std::map<int, std::vector<CString>> before;
    for (const auto& [id, p] : g_mapPayees)
        before[id] = TabExportValues(p, 2021);

    const std::string path = dir.File("Quillonexport.txt");
    svc.files.answers = {CString(path)};
    ASSERT_TRUE(ExportTabPayees(3));

    // into an empty report of the same year
    ASSERT_NO_FATAL_FAILURE(ImportBack(path));
    ASSERT_EQ(svc.messages.shown.size(), 1u);
    // The one message must be the import summary for 3 payees; only its first 22 characters are
    // compared.
    EXPECT_EQ(svc.messages.shown[0].text.Left(22), "Imported data for 3 pa");

    ASSERT_EQ(g_mapPayees.size(), 3u);
    for (const auto& [id, values] : before) {
        ASSERT_EQ(g_mapPayees.count(id), 1u) << id;
        EXPECT_EQ(TabExportValues(g_mapPayees.at(id), 2021), values) << id;
    }
    // The raw members are checked as well, because values holding TABs and quotes are exactly the
    // ones that quoting must bring back unchanged.
    EXPECT_EQ(g_mapPayees.at(12).m_strEntityName, "Tab\tInside Pty Ltd");
    EXPECT_EQ(g_mapPayees.at(12).m_strYourRef, "\"");
    EXPECT_EQ(g_mapPayees.at(12).m_strGrantName, "\"Arts\"\tand crafts");
    EXPECT_EQ(g_mapPayees.at(30).m_strSecondName, "\"Paddy\"");
    // A gross of 999999.0 comes back in the whole-dollar member m_nGross.
    EXPECT_EQ(g_mapPayees.at(30).m_nGross, 999999);
}

namespace {

// Builds the full refusal text from the payee label, the column heading and the problem, in the
// form the export shows it.
std::string ExportRefusal(const std::string& payee, const std::string& column, const std::string& problem)
{
    return "The Payees were not exported: the import could not read this value back.\n\nPayee " + payee + ", " + column
           + ": " + problem + ".\n\nPlease correct this payee and export again.";
}

}   // namespace

// A value the import would not read back (a NUL byte makes it refuse the whole
// file, and so does a line longer than it reads) is never written: the export
// names the payee and the column instead.
TEST_F(TabExport, ValuesTheImportCannotReadBackAreRefusedByName)
{
    // Each case changes payee 12. It gives either the expected refusal or an empty string when the
    // export must succeed.
    struct Case {
        const char* what;
        std::function<void(CCards&)> set;
        std::string expected;   // the message; empty: the export is written
    };
    // Refusal for a control byte in `column`, with the byte shown as two upper-case hex digits.
    const auto control = [](const char* column, int byte) {
        return ExportRefusal("12 (Acme Pty Ltd)", column,
                             CString::Formatted("holds a control character (byte 0x%02X)", byte).ToStdString());
    };
    // The line is 63 characters without its trading name. A trading name of 1048576 - 62 = 1048514
    // characters makes a line of 1048577, one over the limit, so it is refused. A name of 1048513
    // makes exactly 1048576 and is written.
    const Case cases[] = {
        {"NUL in the phone", [](CCards& p) { p.m_strPhone = std::string("03 6200\0 0000", 13); }, control("Phone", 0)},
        {"in the name, which is cut from the message",
         [](CCards& p) { p.m_strEntityName = std::string("Acme\0Pty Ltd", 12); },
         ExportRefusal("12 (Acme Pty Ltd)", "Entity Name", "holds a control character (byte 0x00)")},
        {"a gross that does not fit an int",
         [](CCards& p) {
             // The two payments add up to 3000009461, which is above 2147483647, so the summed
             // gross no longer fits an int and is refused.
             p.AddTransaction(Payment(1, 12, 2000000000.0, 0.0, 0.0));
             p.AddTransaction(Payment(2, 12, 1000009461.0, 0.0, 0.0));
         },
         ExportRefusal("12 (Acme Pty Ltd)", "Gross(incl)",
                       "Error: too large (the import reads whole dollars from -2147483648 to 2147483647)")},
        {"a ten-digit id", [](CCards& p) { p.m_nPayeeId = 1000000000; },
         ExportRefusal("1000000000 (Acme Pty Ltd)", "Payee ID",
                       "1000000000 (the import reads ids of at most 9 digits)")},
        // the payee's line holds 63 characters besides its trading name (CR included)
        {"a line longer than the import reads", [](CCards& p) { p.m_strTradingName = std::string(1048576 - 62, 'T'); },
         ExportRefusal("12 (Acme Pty Ltd)", "Trading Name",
                       "its line would be 1048577 characters long (the import reads lines of at most 1048576 "
                       "characters)")},
        {"a line as long as the import reads", [](CCards& p) { p.m_strTradingName = std::string(1048576 - 63, 'T'); },
         ""},
        {"a control byte in a value the export leaves out",
         [](CCards& p) {
             // The payee becomes an individual, so its entity name is not written and the NUL
             // inside it causes no refusal.
             p.m_strIndividual = "yes";
             p.m_strSurname = "Smith";
             p.m_strEntityName = std::string("Old\0name", 8);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty report for 2021 with a second, plain payee, so a written
        // file holds two payees.
        ResetReport();
        g_nYearEnded = 2021;
        g_strYearEnded = "2021";
        AddPayee(3, "Plain Co").AddTransaction(Payment(5, 3, 100.0, 10.0, 0.0));
        CCards& p = AddPayee(12, "Acme Pty Ltd");
        c.set(p);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        const std::string path = dir.File("Quillonexport.txt");
        // Removing any earlier export lets a refused case check that no file exists.
        std::remove(path.c_str());
        svc.files.answers = {CString(path)};
        const bool saved = ExportTabPayees(2);
        // A refused case stops here. Only accepted cases go on to import the file back.
        if (!c.expected.empty()) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(Texts(), std::vector<std::string>{c.expected});
            EXPECT_TRUE(svc.files.requests.empty());   // refused before a file is asked for
            EXPECT_FALSE(std::filesystem::exists(path));
            continue;
        }
        ASSERT_TRUE(saved);
        std::map<int, std::vector<CString>> before;
        for (const auto& [id, payee] : g_mapPayees)
            before[id] = TabExportValues(payee, 2021);

        // and its own import reads every value back
        ASSERT_NO_FATAL_FAILURE(ImportBack(path));
        ASSERT_EQ(svc.messages.shown.size(), 1u);
        EXPECT_EQ(svc.messages.shown[0].text.Left(22), "Imported data for 2 pa");
        ASSERT_EQ(g_mapPayees.size(), 2u);
        for (const auto& [id, values] : before) {
            ASSERT_EQ(g_mapPayees.count(id), 1u) << id;
            EXPECT_EQ(TabExportValues(g_mapPayees.at(id), 2021), values) << id;
        }
    }
}

// Bytes the export once refused although the import reads them: each is now
// written, and the import gives the value back exactly (only a line break with
// an LF, which would end the line, comes back as a blank).
TEST_F(TabExport, EveryByteButNulIsExportedAndReadBack)
{
    struct Case {
        const char* what;
        // Pointer to the CString member the case fills, so one loop covers many different columns.
        CString CCards::*member;
        std::string value;      // as the report holds it
        std::string readBack;   // as the import reads it back
    };
    // Each value is written and read back. Only line breaks that contain an LF change on the way,
    // each becoming one space: "\r\n" and "\n" in the last case, and the "\n" in the all-bytes
    // case.
    const Case cases[] = {
        {"vertical tab, a spreadsheet's line break in a cell", &CCards::m_strYourRef, "R\v7", "R\v7"},
        {"SOH", &CCards::m_strTradingName, "Acme\x01 Trading", "Acme\x01 Trading"},
        {"form feed", &CCards::m_strAddressLine1, "Unit 1\fLevel 2", "Unit 1\fLevel 2"},
        {"escape", &CCards::m_strEmail, "a\x1b@example.com", "a\x1b@example.com"},
        {"unit separator", &CCards::m_strAddressLine2, "Lot\x1f 5", "Lot\x1f 5"},
        {"DEL", &CCards::m_strSuburb, "Hob\x7f Art", "Hob\x7f Art"},
        {"a CR without LF", &CCards::m_strPhone, "03\r6200 0000", "03\r6200 0000"},
        {"every control byte but NUL", &CCards::m_strSecondName,
         "a\x01\x02\x03\x04\x05\x06\x07\x08\t\n\v\f\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d"
         "\x1e\x1fz",
         "a\x01\x02\x03\x04\x05\x06\x07\x08\t \v\f\r\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d"
         "\x1e\x1fz"},
        {"TAB and a leading quote", &CCards::m_strEntityName, "\"Caf\xe9\"\tBar", "\"Caf\xe9\"\tBar"},
        {"bytes of 128 and above", &CCards::m_strCountry, "S\xfc\xdf\xa0\xff", "S\xfc\xdf\xa0\xff"},
        {"CR LF and LF", &CCards::m_strAddressLine1, "Unit 1\r\nLevel 2\nRear", "Unit 1 Level 2 Rear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReport();
        g_nYearEnded = 2021;
        g_strYearEnded = "2021";
        CCards& p = AddPayee(12, "Acme Pty Ltd");
        // Sets the member, through the pointer, on the payee that AddPayee made.
        p.*c.member = CString(c.value);
        svc.messages.shown.clear();
        const std::string path = dir.File("Quillonexport.txt");
        svc.files.answers = {CString(path)};
        // One payee is listed, and each value must be saved without a refusal.
        ASSERT_TRUE(ExportTabPayees(1));
        EXPECT_EQ(Texts(), std::vector<std::string>{"Saved."});

        ASSERT_NO_FATAL_FAILURE(ImportBack(path));
        ASSERT_EQ(g_mapPayees.count(12), 1u);
        EXPECT_EQ((g_mapPayees.at(12).*c.member).ToStdString(), c.readBack);
    }
}

namespace {

// Random data rows from a fixed seed: every byte but NUL, in bare fields and
// in quoted ones (with TABs, CRs and doubled quotes inside, text after the
// closing quote, a quote never closed), now and then an LF inside a field
// (which ends the line there), numbers over the whole int range.  The columns
// the export writes from other members are filled as the export writes them:
// an individual has no entity name, an entity no surname or first name, and
// only a grant has grant fields.
class RandomRows {
public:
    // With the same seed and the same standard library, every run produces the same rows, so the
    // counts the test expects hold each time.
    explicit RandomRows(std::uint32_t seed) : m_rng(seed) {}

    // Builds one data row, filling each column the way the export writes it. The row ends with LF
    // one time in four and with CR LF otherwise.
    std::string Line()
    {
        Row r;
        r[kId] = Id();
        // One row in four is a grant. Its payment type is spelled either bare or with a leading
        // space and a trailing vertical tab.
        const bool grant = OneIn(4);
        r[kPaymentType] = grant ? (OneIn(2) ? "GRANT" : " GRANT\v") : Field();
        r[kYourRef] = Field();
        r[kAbn] = Field();
        r[kStatement] = Field();
        r[kRole] = Field();
        // Half the rows are individuals, with no entity name and a surname whose text begins with
        // S.
        const bool individual = OneIn(2);
        r[kEntityName] = individual ? "" : Field();
        r[kSurname] = individual ? Field("S") : "";
        r[kFirstName] = individual ? Field() : "";
        r[kSecName] = Field();
        r[kTradingName] = Field();
        static const char* const kAvailable[] = {"Y", "N", "n", "No", "YES", ""};
        // Address_Available is a random field one time in four. Otherwise it is one of the listed
        // answers, which include an empty cell.
        r[kAddressAvailable] = OneIn(4) ? Field() : kAvailable[Below(6)];
        // Every column from kLine1 to kAccount gets a random field.
        for (int c = kLine1; c <= kAccount; ++c)
            r[size_t(c)] = Field();
        static const char* const kYesNo[] = {"Y", "y", "N", "no", "Yes", ""};
        r[kOriginal] = OneIn(3) ? Field() : kYesNo[Below(6)];
        // Grant fields appear only on a grant row. Each is a plausible value half the time (day 1
        // to 31, month 1 to 12, year 2015 to 2024) and random text otherwise.
        if (grant) {
            r[kGrantDay] = OneIn(2) ? std::to_string(1 + Below(31)) : Field();
            r[kGrantMonth] = OneIn(2) ? std::to_string(1 + Below(12)) : Field();
            r[kGrantYear] = OneIn(2) ? std::to_string(2015 + Below(10)) : Field();
            r[kGrantName] = Field();
        }
        r[kGross] = Amount();
        r[kGst] = Amount();
        r[kTax] = Amount();
        return JoinRow(r, OneIn(4) ? "\n" : "\r\n");
    }

private:
    // A uniform integer from 0 to n - 1; n must be at least 1.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool OneIn(int n) { return Below(n) == 0; }

    // Any byte but NUL and LF; TAB only inside quotes.
    char Byte(bool inQuotes)
    {
        static const char kSpecial[] = {'"', '\r', '\v', '\f', ' ', '\t', '\x01', '\x1b', '\x7f', '\xff'};
        // One byte in five comes from kSpecial and the rest from 1 to 255, so NUL never appears.
        char c = OneIn(5) ? kSpecial[Below(int(sizeof kSpecial))] : char(1 + Below(255));
        // An LF would end the line and a bare TAB would end the field, so both become a vertical
        // tab.
        if (c == '\n' || (c == '\t' && !inQuotes))
            c = '\v';
        return c;
    }
    std::string Text(bool inQuotes, int longest = 12)
    {
        std::string t;
        // The text is 0 to `longest` bytes long.
        for (int n = Below(longest + 1); n > 0; --n)
            t += Byte(inQuotes);
        return t;
    }
    // A text field as a file holds it; `lead` begins its text.
    std::string Field(const std::string& lead = "")
    {
        std::string f;
        // One field in three is quoted, with every quote inside its text doubled.
        if (OneIn(3)) {
            f = "\"";
            for (const char c : lead + Text(true)) {
                f += c;
                if (c == '"')
                    f += '"';
            }
            if (!OneIn(200))   // else never closed: the rest of the line is this field
                f += '"';
            if (OneIn(4))
                f += Text(false, 4);   // kept after the closing quote
        } else {
            f = lead + Text(false);
            if (!f.empty() && f[0] == '"')
                f[0] = '\'';   // a quote there would open a quoted field
        }
        if (OneIn(300))
            f.insert(f.size() / 2, "\n");   // the line ends inside the field
        return f;
    }
    std::string Id()
    {
        // One id in eight is empty, "0", or a negative number from -0 to -99. The rest are 1 to
        // 4000, sometimes after a space and leading zeros. With 3000 rows drawn from 4000 ids,
        // many ids repeat.
        if (OneIn(8))
            return OneIn(2) ? "" : (OneIn(2) ? "0" : "-" + std::to_string(Below(100)));
        return std::string(OneIn(5) ? " 00" : "") + std::to_string(1 + Below(4000));
    }
    std::string Amount()
    {
        long long v = 0;
        // One amount in six is INT_MIN or INT_MAX, one in six falls anywhere in the int range, one
        // in six is empty or a single space, and the rest lie between -100000 and 100000.
        switch (Below(6)) {
        case 0:
            v = OneIn(2) ? INT_MIN : INT_MAX;
            break;
        case 1:
            v = std::uniform_int_distribution<long long>(INT_MIN, INT_MAX)(m_rng);
            break;
        case 2:
            return OneIn(2) ? "" : " ";
        default:
            v = Below(200001) - 100000;
        }
        std::string t = std::to_string(v);
        // A non-negative amount sometimes gets a plus sign or leading zeros. One amount in five is
        // padded with a space before it and a vertical tab after it.
        if (v >= 0 && OneIn(4))
            t = (OneIn(2) ? "+" : "000") + t;
        return OneIn(5) ? " " + t + "\v" : t;
    }

    std::mt19937 m_rng;
};

// Every member the import sets, compared one by one.
void ExpectSamePayees(const std::map<int, CCards>& expected, const std::map<int, CCards>& got)
{
    // Each label appears in the failure output. It is the column heading where a column exists and
    // a plain name otherwise.
    static const std::pair<const char*, CString CCards::*> kTexts[] = {
        {"Payment_Type", &CCards::m_strPaymentType},
        {"Your Ref", &CCards::m_strYourRef},
        {"ABN", &CCards::m_strAbn},
        {"Statement_By_Supplier", &CCards::m_strStatementBySupplier},
        {"Entity Name", &CCards::m_strEntityName},
        {"Surname", &CCards::m_strSurname},
        {"individual", &CCards::m_strIndividual},
        {"First Name", &CCards::m_strFirstName},
        {"Sec Name", &CCards::m_strSecondName},
        {"Trading Name", &CCards::m_strTradingName},
        {"Add Line 1", &CCards::m_strAddressLine1},
        {"Add Line2", &CCards::m_strAddressLine2},
        {"Suburb/City", &CCards::m_strSuburb},
        {"PCode", &CCards::m_strPostcode},
        {"State", &CCards::m_strState},
        {"Country", &CCards::m_strCountry},
        {"Phone", &CCards::m_strPhone},
        {"Email", &CCards::m_strEmail},
        {"BSB", &CCards::m_strBsb},
        {"Account No.", &CCards::m_strAccountNumber},
        {"Original", &CCards::m_strOriginal},
        {"Grant_Day", &CCards::m_strGrantDay},
        {"Grant_Month", &CCards::m_strGrantMonth},
        {"Grant_Year", &CCards::m_strGrantYear},
        {"Grant or Program Name", &CCards::m_strGrantName},
        {"card type", &CCards::m_strCardType},
        {"check status", &CCards::m_strCheckStatus},
        {"include", &CCards::m_strInclude},
    };
    static const std::pair<const char*, int CCards::*> kInts[] = {
        {"Payee ID", &CCards::m_nPayeeId},  {"Address_Available", &CCards::m_nNoAddress},
        {"Gross(incl)", &CCards::m_nGross}, {"GST", &CCards::m_nGst},
        {"Tax", &CCards::m_nTaxWithheld},   {"has gross", &CCards::m_nHasGross},
    };
    // The sizes are asserted first, so the lookups by id below find every payee.
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [id, e] : expected) {
        ASSERT_EQ(got.count(id), 1u) << id;
        const CCards& g = got.at(id);
        for (const auto& [name, member] : kTexts)
            EXPECT_EQ((g.*member).ToStdString(), (e.*member).ToStdString()) << "payee " << id << ", " << name;
        for (const auto& [name, member] : kInts)
            EXPECT_EQ(g.*member, e.*member) << "payee " << id << ", " << name;
        // Each payee must hold exactly one transaction, whose amounts, date fields and include
        // flag must match.
        ASSERT_EQ(g.m_mapTrans.size(), 1u) << id;
        ASSERT_EQ(e.m_mapTrans.size(), 1u) << id;
        const Ctran& gt = g.m_mapTrans.begin()->second;
        const Ctran& et = e.m_mapTrans.begin()->second;
        EXPECT_EQ(gt.m_dGross, et.m_dGross) << id;
        EXPECT_EQ(gt.m_dGst, et.m_dGst) << id;
        EXPECT_EQ(gt.m_dTaxWithheld, et.m_dTaxWithheld) << id;
        EXPECT_EQ(gt.m_dDate, et.m_dDate) << id;
        EXPECT_EQ(gt.m_nDateSerial, et.m_nDateSerial) << id;
        EXPECT_EQ(gt.m_strInclude, et.m_strInclude) << id;
    }
}

}   // namespace

// What the import makes of random rows exports, and imports back to the same
// payees, member by member.
TEST_F(TabExport, PayeesTheImportMakesExportAndComeBackUnchanged)
{
    // Sets year 2026 and its bounds from CFinancialYear. It is called after each ResetReport, so
    // both imports use the same year and the transaction date fields can be compared.
    const auto setYear = [] {
        g_nYearEnded = 2026;
        g_strYearEnded = "2026";
        const CFinancialYear fy(2026);
        g_nYearLowBound = fy.m_nLowBound;
        g_nYearHighBound = fy.m_nHighBound;
    };
    svc.messages.fallback = IDYES;   // a line the import cannot read is passed over

    // 3000 rows from a fixed seed follow the heading rows.
    RandomRows rows(20260630);
    std::string file = HeadingRows();
    for (int i = 0; i < 3000; ++i)
        file += rows.Line();
    ResetReport();
    setYear();
    // The first import turns the random rows into payees. Unreadable lines are passed over, but
    // the result must not be flagged damaged.
    const TabImportResult first = RunTabImport(file);
    ASSERT_FALSE(first.damaged);
    // most rows are payees, many of them renumbered, and many hold control bytes
    EXPECT_GT(first.imported, 2000);
    EXPECT_GT(first.renumbered, 100);
    // Counts payees that hold at least one of these control bytes in the four checked members. The
    // break makes each payee count once.
    int withControlBytes = 0;
    for (const auto& [id, p] : g_mapPayees)
        for (const CString* v : {&p.m_strYourRef, &p.m_strTradingName, &p.m_strEmail, &p.m_strSecondName})
            if (v->View().find_first_of("\x01\x02\x03\x0b\x0c\x1b\x7f") != std::string_view::npos) {
                ++withControlBytes;
                break;
            }
    EXPECT_GT(withControlBytes, 500);
    std::map<int, CCards> made;
    // The payees the import made move out into `made`, and g_mapPayees is left empty. This keeps
    // them apart from the second import, which fills g_mapPayees again.
    made.swap(g_mapPayees);

    std::string exported;
    // BuildTabExport returns the file text and throws TabExportRefused for a value it will not
    // write. Any refusal fails the test with its message.
    try {
        exported = BuildTabExport(made, 2026);
    } catch (const TabExportRefused& refused) {
        FAIL() << refused.what();
    }

    ResetReport();
    setYear();
    svc.messages.shown.clear();
    // The second import reads the export into an empty report for the same year. Every payee must
    // come back, none may be renumbered and no message may be shown.
    const TabImportResult second = RunTabImport(exported);
    EXPECT_TRUE(svc.messages.shown.empty());   // no line was refused
    EXPECT_EQ(second.imported, int(made.size()));
    EXPECT_EQ(second.renumbered, 0);
    ExpectSamePayees(made, g_mapPayees);
}
