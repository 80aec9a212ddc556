// The included payees' export in the import layout, and its way back in.
#include "import/TabFile.h"
#include "import/TabImportRun.h"

#include "import/TabTestFiles.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

using namespace tabtest;

namespace {

const std::string kHeadings =
    "Quillon Payee Export - Designed to mirror the Import Template fields\r\n"
    "Modify as necessary and paste Payee data only into our Import Template starting from row 5\r\n"
    "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t17\t18\t19\t20\t21\t22\t23\t24\t25\t26\t27\t28\t29\t30\r\n"
    "Payee ID\tPayment_Type\tYour Ref\tABN\tStatement_By_Supplier\tRole\tEntity Name\tSurname\tFirst Name\t"
    "Sec Name\tTrading Name\tAddress_Available\tAdd Line 1\tAdd Line2\tSuburb/City\tPCode\tState\tCountry\t"
    "Phone\tEmail\tBSB\tAccount No.\tOriginal\tGrant_Day\tGrant_Month\tGrant_Year\tGrant or Program Name\t"
    "Gross(incl)\tGST\tTax\r\n";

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
        SetAtomicWriteFailHook({});
        ResetReport();
        g_strPathSavedFiles = savedFolder;
        GetActiveDocument()->SetModifiedFlag(false);
    }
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
};

}   // namespace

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
    a.AddTransaction(Payment(1, 7, 10.99, 1.0, 0.0));
    a.AddTransaction(Payment(2, 7, 100.0, 0.0, 0.0, "0"));     // available, not in the report
    a.AddTransaction(Payment(3, 7, 5.0, 0.0, 0.0, "1", 22));   // Spend Money header: not counted
    CCards& b = AddPayee(3, "Should not show", "yes");
    b.m_strSurname = "Smith";
    b.m_strFirstName = "Jo";
    b.m_nNoAddress = 1;
    b.m_strOriginal = "no";
    b.AddTransaction(Payment(4, 3, -10.99, 0.0, -2.5));
    CCards& c = AddPayee(5, "Removed");
    c.m_strInclude = "0";
    CCards& d = AddPayee(9, "No payments");
    d.m_nNoAddress = 2;
    d.m_strOriginal = "Maybe";

    const std::string path = dir.File("out.txt");
    svc.files.answers = {CString(path)};
    ASSERT_TRUE(ExportTabPayees(3));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Saved."});

    const std::string expected =
        kHeadings + "3\tPAYMENT\t\t\tN\tIndividual\t\tSmith\tJo\t\t\tN\t\t\t\t\t\t\t\t\t\t\tN\t\t\t\t\t-10\t0\t-2\r\n"
        + "7\tPAYMENT\tR7\t51824753556\tN\tEntity\tAcme Pty Ltd\t\t\tKept\t\tY\t1 Main "
          "St\t\t\t\tTAS\t\t\t\t\t\tY\t\t\t\t\t10\t1\t0\r\n"
        + "9\tPAYMENT\t\t\tN\tEntity\tNo payments\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tMaybe\t\t\t\t\t0\t0\t0\r\n";
    EXPECT_EQ(ScratchDir::Read(path), expected);

    const FileDialogRequest& req = svc.files.requests.back();
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.fileName, "Quillonexport");
    EXPECT_EQ(req.filter, "Quillon Export Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(req.initialFolder, CString(dir.Path()));
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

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

TEST_F(TabExport, QuotesValuesTheReaderWouldSplitAndBlanksLineBreaks)
{
    EXPECT_EQ(QuoteTabValue("plain"), "plain");
    EXPECT_EQ(QuoteTabValue("mid \"quote\""), "mid \"quote\"");
    EXPECT_EQ(QuoteTabValue("a\tb"), "\"a\tb\"");
    EXPECT_EQ(QuoteTabValue("\"Big\" Co"), "\"\"\"Big\"\" Co\"");
    EXPECT_EQ(QuoteTabValue("line1\r\nline2\nline3\rend"), "line1 line2 line3 end");
    EXPECT_EQ(QuoteTabValue(""), "");
}

TEST_F(TabExport, NothingListedOrDialogCancelledWritesNothing)
{
    AddPayee(1, "Acme");
    EXPECT_FALSE(ExportTabPayees(0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"There are no Payees to export."});
    EXPECT_TRUE(svc.files.requests.empty());

    svc.messages.shown.clear();
    svc.files.answers = {CString()};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(TabExport, FailedSaveKeepsTheOldFileWhole)
{
    AddPayee(1, "Acme");
    const std::string path = dir.Write("out.txt", "previous export\r\n");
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
    EXPECT_EQ(Texts(), std::vector<std::string>{"The file " + path + " is read-only. Nothing was saved."});
    EXPECT_EQ(ScratchDir::Read(path), "previous export\r\n");
}

TEST_F(TabExport, FolderWithoutWriteAccessSaysSo)
{
    AddPayee(1, "Acme");
    // permissions do not bind the superuser, but /sys refuses new files even to it
    std::string path = "/sys/Quillonexport.txt";
    if (geteuid() != 0) {
        const std::string locked = dir.File("locked");
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        path = locked + "/Quillonexport.txt";
    }
    svc.files.answers = {CString(path)};
    EXPECT_FALSE(ExportTabPayees(1));
    EXPECT_EQ(Texts(),
              std::vector<std::string>{
                  "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location."});
    EXPECT_FALSE(std::filesystem::exists(path));
    if (geteuid() != 0)
        std::filesystem::permissions(dir.File("locked"), std::filesystem::perms::owner_all);
}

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

    std::map<int, std::vector<CString>> before;
    for (const auto& [id, p] : g_mapPayees)
        before[id] = TabExportValues(p, 2021);

    const std::string path = dir.File("Quillonexport.txt");
    svc.files.answers = {CString(path)};
    ASSERT_TRUE(ExportTabPayees(3));

    // into an empty report of the same year
    ResetReport();
    svc.messages.shown.clear();
    CTabImportForm form;
    form.Init();
    svc.files.answers = {CString(path)};
    form.OnBrowse();
    ASSERT_EQ(form.m_strPath, CString(path));
    form.m_strYear = "2021";
    ASSERT_TRUE(form.OnLoadData());
    ASSERT_EQ(svc.messages.shown.size(), 1u);
    EXPECT_EQ(svc.messages.shown[0].text.Left(22), "Imported data for 3 pa");

    ASSERT_EQ(g_mapPayees.size(), 3u);
    for (const auto& [id, values] : before) {
        ASSERT_EQ(g_mapPayees.count(id), 1u) << id;
        EXPECT_EQ(TabExportValues(g_mapPayees.at(id), 2021), values) << id;
    }
    EXPECT_EQ(g_mapPayees.at(12).m_strEntityName, "Tab\tInside Pty Ltd");
    EXPECT_EQ(g_mapPayees.at(12).m_strYourRef, "\"");
    EXPECT_EQ(g_mapPayees.at(12).m_strGrantName, "\"Arts\"\tand crafts");
    EXPECT_EQ(g_mapPayees.at(30).m_strSecondName, "\"Paddy\"");
    EXPECT_EQ(g_mapPayees.at(30).m_nGross, 999999);
}

namespace {

std::string ExportRefusal(const std::string& payee, const std::string& column, const std::string& problem)
{
    return "The Payees were not exported: the import could not read this value back.\n\nPayee " + payee + ", " + column
           + ": " + problem + ".\n\nPlease correct this payee and export again.";
}

}   // namespace

// A value the import would not read back (a NUL byte makes it refuse the whole
// file) is never written: the export names the payee and the column instead.
TEST_F(TabExport, ValuesTheImportCannotReadBackAreRefusedByName)
{
    struct Case {
        const char* what;
        std::function<void(CCards&)> set;
        std::string expected;   // the message; empty: the export is written
    };
    const auto control = [](const char* column, int byte) {
        return ExportRefusal("12 (Acme Pty Ltd)", column,
                             CString::Formatted("holds a control character (byte 0x%02X)", byte).ToStdString());
    };
    const Case cases[] = {
        {"NUL in the phone", [](CCards& p) { p.m_strPhone = std::string("03 6200\0 0000", 13); }, control("Phone", 0)},
        {"SOH in the trading name", [](CCards& p) { p.m_strTradingName = "Acme\x01"; }, control("Trading Name", 1)},
        {"vertical tab in Your Ref", [](CCards& p) { p.m_strYourRef = "R\v7"; }, control("Your Ref", 0x0B)},
        {"escape in the e-mail", [](CCards& p) { p.m_strEmail = "a\x1b@example.com"; }, control("Email", 0x1B)},
        {"DEL in the suburb", [](CCards& p) { p.m_strSuburb = "Hobart\x7f"; }, control("Suburb/City", 0x7F)},
        {"in the name, which is cut from the message",
         [](CCards& p) { p.m_strEntityName = std::string("Acme\0Pty Ltd", 12); },
         ExportRefusal("12 (Acme Pty Ltd)", "Entity Name", "holds a control character (byte 0x00)")},
        {"a gross that does not fit an int",
         [](CCards& p) {
             p.AddTransaction(Payment(1, 12, 2000000000.0, 0.0, 0.0));
             p.AddTransaction(Payment(2, 12, 1000009461.0, 0.0, 0.0));
         },
         ExportRefusal("12 (Acme Pty Ltd)", "Gross(incl)",
                       "Error: too large (the import reads whole dollars from -2147483648 to 2147483647)")},
        {"a ten-digit id", [](CCards& p) { p.m_nPayeeId = 1000000000; },
         ExportRefusal("1000000000 (Acme Pty Ltd)", "Payee ID",
                       "1000000000 (the import reads ids of at most 9 digits)")},
        // what the export writes is read back: a TAB is quoted, line breaks become
        // blanks, and bytes of 128 and above are ordinary characters
        {"TAB, line breaks and accented letters",
         [](CCards& p) {
             p.m_strTradingName = "Caf\xe9\tBar";
             p.m_strAddressLine1 = "Unit 1\r\nLevel 2";
             p.m_strSuburb = "S\xfc\xdf\xa0";
         },
         ""},
        {"a control byte in a value the export leaves out",
         [](CCards& p) {
             p.m_strIndividual = "yes";
             p.m_strSurname = "Smith";
             p.m_strEntityName = std::string("Old\0name", 8);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReport();
        g_nYearEnded = 2021;
        g_strYearEnded = "2021";
        AddPayee(3, "Plain Co").AddTransaction(Payment(5, 3, 100.0, 10.0, 0.0));
        CCards& p = AddPayee(12, "Acme Pty Ltd");
        c.set(p);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        const std::string path = dir.File("Quillonexport.txt");
        std::remove(path.c_str());
        svc.files.answers = {CString(path)};
        const bool saved = ExportTabPayees(2);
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
        ResetReport();
        svc.messages.shown.clear();
        CTabImportForm form;
        form.Init();
        svc.files.answers = {CString(path)};
        form.OnBrowse();
        ASSERT_EQ(form.m_strPath, CString(path));
        form.m_strYear = "2021";
        ASSERT_TRUE(form.OnLoadData());
        ASSERT_EQ(svc.messages.shown.size(), 1u);
        EXPECT_EQ(svc.messages.shown[0].text.Left(22), "Imported data for 2 pa");
        ASSERT_EQ(g_mapPayees.size(), 2u);
        for (auto [id, values] : before) {
            ASSERT_EQ(g_mapPayees.count(id), 1u) << id;
            for (CString& v : values) {
                v.Replace("\r\n", " ");   // the export's one change: line breaks become blanks
            }
            EXPECT_EQ(TabExportValues(g_mapPayees.at(id), 2021), values) << id;
        }
    }
}
