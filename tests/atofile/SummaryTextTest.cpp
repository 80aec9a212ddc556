/*
 * Checks the summary text that WriteReportFile996 and WriteReportFile704 leave in g_strC01Summary,
 * comparing it with text assembled here line by line from the ReportFixture.h report. Also checks
 * how SaveC01Summary saves that text or refuses to. ScopedRecordingServices sits between the code
 * and the user. The tests queue file dialog answers in svc.files.answers in the order the dialogs
 * come, with an empty answer as a cancel, and read back each dialog request and every message
 * shown. ScopedFixedNow fixes the clock, so the "File Generated" line is known.
 */
#include "atofile/SummaryText.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include "SaveAccess.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

using namespace atotest;

namespace {

// Each line starts with CRLF, so a heading ending in "\r\n" and then L leaves an empty line
// between them. For example, L("Postcode", "0800") gives "\r\nPostcode = \t0800".
std::string L(const char* label, const std::string& value)
{
    return std::string("\r\n") + label + " = \t" + value;
}

std::string Blanks(size_t n)
{
    return std::string(n, ' ');
}

// The sender and payer part of the report of ReportFixture.h, line by line.
std::string ExpectedSenderPayer(const std::string& year)
{
    // Widths follow the summary, not the record alone. The sender name, ABN and email are
    // unpadded, while the contact, phones and addresses are padded to their field widths. The
    // street postcode "800" shows as "800 " but the postal "0801" stays as it is, and branch "1"
    // shows as "001".
    std::string s = "Sender Details.\r\n";
    s += L("Sender ABN", "51824753556");
    s += L("Report end date", "3006" + year);
    s += L("Sender name", "Borsley Lodgement Services");
    s += L("Sender contact name", PadRight("Jane Citizen", 38));
    s += L("Sender contact telephone", PadRight("0299998888", 15));
    s += L("Sender facsimile", PadRight("0299998889", 15));
    s += L("Sender file reference", Blanks(16));
    s += L("Street address line 1", PadRight("1 Example Street", 38));
    s += L("Street address line 2", PadRight("Level 2", 38));
    s += L("Suburb, town or city", PadRight("Darwin", 27));
    s += L("State or territory", "NT ");
    s += L("Postcode", "800 ");
    s += L("Country", Blanks(20));
    s += L("Postal address line 1", PadRight("PO Box 12", 38));
    s += L("Postal address line 2", Blanks(38));
    s += L("Suburb, town or city", PadRight("Darwin", 27));
    s += L("State or territory", "NT ");
    s += L("Postcode", "0801");
    s += L("Country", Blanks(20));
    s += L("Sender E-mail", "jane@example.com");
    s += "\r\n\r\nPayer Details.\r\n";
    s += L("Payer ABN", "53004085616");
    s += L("Branch Number", "001");
    s += L("Financial Year", year);
    s += L("Payer business name", "Quillon Test Pty Ltd");
    s += L("Payer trading name", "Quillon Test");
    s += L("Payer address line 1", PadRight("2 Payer Road", 38));
    s += L("Payer address line 2", Blanks(38));
    s += L("Suburb, town or city", PadRight("Sydney", 27));
    s += L("State or territory", "NSW");
    s += L("Postcode", "2000");
    s += L("Country", Blanks(20));
    s += L("Payer Contact name", PadRight("Sam Payer", 38));
    s += L("Payer telephone", PadRight("0211112222", 15));
    s += L("Payer facsimile", Blanks(15));
    s += L("Payer email", PadRight("sam@example.com", 76));
    // No line end after "Payee Details."; each payee block and the totals begin with their own
    // CRLFs.
    s += "\r\n\r\nPayee Details.";
    return s;
}

std::string ExpectedTotals(int count, int gross, int gst, int tax)
{
    // A 61-underscore rule goes before and after the totals. Unlike the zero-filled payee amounts,
    // the totals are plain decimal numbers.
    const std::string line = "\r\n" + std::string(61, '_');
    return line + "\r\n\r\nTotal Number of Payees = \t" + std::to_string(count) + "\r\nTotal Gross = \t"
           + std::to_string(gross) + "\r\nTotal GST = \t" + std::to_string(gst) + "\r\nTotal Tax = \t"
           + std::to_string(tax) + line;
}

std::string ExpectedSummary996(const std::string& path)
{
    // The file name is the C01 dialog answer exactly as given. The time line comes from the clock
    // fixed by the fixture.
    std::string s =
        "Contents of TPAR File.\r\n\r\nTPAR File Name = " + path + "\r\n\r\nFile Generated = 05/03/2024 14:07\r\n\r\n";
    s += ExpectedSenderPayer("2023");

    // Blocks are numbered 1, 2, 3 in the order written, though the payee ids are 1, 5 and 9, and
    // the left-out payee 2 gets no block. The individual shows an empty business name even though
    // an entity name is set.
    s += "\r\n\r\nPayee No. 1";
    s += L("Payee ABN", "83914571673");
    s += L("Payee surname", PadRight("Smith", 30));
    s += L("Payee first name", PadRight("John", 15));
    s += L("Payee second name", PadRight("Paul", 15));
    s += L("Payee Business Name", "");
    s += L("Payee Trading Name", "Smith Carpentry");
    s += L("Payee address line 1", PadRight("3 Builder Way", 38));
    s += L("Payee address line 2", Blanks(38));
    s += L("Suburb, town or city", PadRight("Darwin", 27));
    s += L("State or territory", "NT ");
    s += L("Postcode", "0800");
    s += L("Country", Blanks(20));
    s += L("Payee Telephone", PadRight("0889990000", 15));
    s += L("Payee BSB", "012345");
    s += L("Payee Account No.", "000000123");
    s += L("Payee Gross", "00000001234");
    s += L("Payee Tax", "00000000000");
    s += L("Payee GST", "00000000112");
    s += L("Payment Type", "P");
    s += L("Date of Grant Payment", "00000000");
    s += L("Grant/Program Name", "");
    s += L("Email Address", PadRight("john@example.com", 76));
    s += L("Statement by Supplier", "Y");
    s += L("Payee Amend Indicator", "O");
    s += "\r\n";

    // Payee 5's "Yes" does not mark an individual, so its name fields are blank and its business
    // name is shown. Its account "1234567890" keeps its right nine digits.
    s += "\r\n\r\nPayee No. 2";
    s += L("Payee ABN", "51824753556");
    s += L("Payee surname", Blanks(30));
    s += L("Payee first name", Blanks(15));
    s += L("Payee second name", Blanks(15));
    s += L("Payee Business Name", "Acme Builders Pty Ltd");
    s += L("Payee Trading Name", "Acme");
    s += L("Payee address line 1", PadRight("4 Trade St", 38));
    s += L("Payee address line 2", PadRight("Unit 7", 38));
    s += L("Suburb, town or city", PadRight("Sydney", 27));
    s += L("State or territory", "NSW");
    s += L("Postcode", "2000");
    s += L("Country", Blanks(20));
    s += L("Payee Telephone", Blanks(15));
    s += L("Payee BSB", "062000");
    s += L("Payee Account No.", "234567890");
    s += L("Payee Gross", "00000050000");
    s += L("Payee Tax", "00000001000");
    s += L("Payee GST", "00000004545");
    s += L("Payment Type", "P");
    s += L("Date of Grant Payment", "00000000");
    s += L("Grant/Program Name", "");
    s += L("Email Address", Blanks(76));
    s += L("Statement by Supplier", "N");
    s += L("Payee Amend Indicator", "A");
    s += "\r\n";

    // The grant payee has no address or bank details. Its postcode shows as "0000" and its BSB and
    // account as zeros, while the payment type and grant date come from the grant.
    s += "\r\n\r\nPayee No. 3";
    s += L("Payee ABN", "33102417032");
    s += L("Payee surname", Blanks(30));
    s += L("Payee first name", Blanks(15));
    s += L("Payee second name", Blanks(15));
    s += L("Payee Business Name", "Community Arts Inc");
    s += L("Payee Trading Name", "");
    s += L("Payee address line 1", Blanks(38));
    s += L("Payee address line 2", Blanks(38));
    s += L("Suburb, town or city", Blanks(27));
    s += L("State or territory", Blanks(3));
    s += L("Postcode", "0000");
    s += L("Country", Blanks(20));
    s += L("Payee Telephone", Blanks(15));
    s += L("Payee BSB", "000000");
    s += L("Payee Account No.", "000000000");
    s += L("Payee Gross", "00000020000");
    s += L("Payee Tax", "00000000000");
    s += L("Payee GST", "00000000000");
    s += L("Payment Type", "G");
    s += L("Date of Grant Payment", "01072023");
    s += L("Grant/Program Name", "Regional Arts Grant");
    s += L("Email Address", Blanks(76));
    s += L("Statement by Supplier", "N");
    s += L("Payee Amend Indicator", "A");
    s += "\r\n";

    // Gross 1234 + 50000 + 20000 = 71234, GST 112 + 4545 = 4657, tax 1000. Payee 2's amounts are
    // not in them.
    s += ExpectedTotals(3, 71234, 4657, 1000);
    return s;
}

// Every test starts from the 2023 report, with saved files going to `dir`. The payer list folder
// is the empty listDir, so the writers use the payer held in memory. Members are destroyed in
// reverse order, `list` first and `svc` last.
class SummaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildReport(2023);
        g_strPathSavedFiles = dir.path().c_str();
        list = std::make_unique<PayerListInMemory>(listDir.path());
    }
    ScopedRecordingServices svc;
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir dir;
    TempDir listDir;
    std::unique_ptr<PayerListInMemory> list;
};

TEST_F(SummaryTest, SummaryOf996FileByteForByte)
{
    // The path is the answer to the C01 save dialog, and the summary is built while that file is
    // written.
    const std::string path = dir.File("TPAR.C01");
    svc.files.answers.push_back(path.c_str());
    WriteReportFile996();
    EXPECT_EQ(g_strC01Summary.ToStdString(), ExpectedSummary996(path));
}

TEST_F(SummaryTest, SummaryOf704FileKeepsNamesWholeAndHasNoGrantLines)
{
    // BuildReport resets the report first, so the 2017 report replaces the one from SetUp. In the
    // 704 summary the entity and trading names are padded to 200 characters.
    BuildReport(2017);
    const std::string path = dir.File("TPAR.C01");
    svc.files.answers.push_back(path.c_str());
    WriteReportFile704();

    std::string s = "Contents of TPAR File.\r\n\r\nTPAR File Name = " + path
                    + "\r\n\r\nFile Generated = 05/03/2024 14:07\r\n\r\n" + ExpectedSenderPayer("2017");
    s += "\r\n\r\nPayee No. 1";
    s += L("Payee ABN", "83914571673");
    s += L("Payee surname", PadRight("Smith", 30));
    s += L("Payee first name", PadRight("John", 15));
    s += L("Payee second name", PadRight("Paul", 15));
    s += L("Payee Entity Name", Blanks(200));
    s += L("Payee Trading Name", PadRight("Smith Carpentry", 200));
    s += L("Payee address line 1", PadRight("3 Builder Way", 38));
    s += L("Payee address line 2", Blanks(38));
    s += L("Suburb, town or city", PadRight("Darwin", 27));
    s += L("State or territory", "NT ");
    s += L("Postcode", "0800");
    s += L("Country", Blanks(20));
    s += L("Payee Telephone", PadRight("0889990000", 15));
    s += L("Payee BSB", "012345");
    s += L("Payee Account No.", "000000123");
    s += L("Payee Gross", "00000001234");
    s += L("Payee Tax", "00000000000");
    s += L("Payee GST", "00000000112");
    s += L("Payee Amend Indicator", "O");
    s += "\r\n";

    const std::string& got = g_strC01Summary.ToStdString();
    ASSERT_GE(got.size(), s.size());
    EXPECT_EQ(got.substr(0, s.size()), s);
    // Only the part up to payee 1 is compared in full. After that the test checks that payee 3 has
    // a block, that no payee has grant or statement lines, and that the totals are the 996 ones.
    EXPECT_NE(got.find("\r\n\r\nPayee No. 3"), std::string::npos);
    EXPECT_EQ(got.find("Payment Type"), std::string::npos);
    EXPECT_EQ(got.find("Statement by Supplier"), std::string::npos);
    EXPECT_EQ(got.substr(got.size() - ExpectedTotals(3, 71234, 4657, 1000).size()),
              ExpectedTotals(3, 71234, 4657, 1000));
}

TEST_F(SummaryTest, EmptyReportGoesStraightToTheTotals)
{
    BuildEmptyReport(2023);
    const std::string path = dir.File("TPAR.C01");
    svc.files.answers.push_back(path.c_str());
    WriteReportFile996();
    // With no payees, "Payee Details." is followed straight by zero totals.
    const std::string tail = "\r\n\r\nPayee Details." + ExpectedTotals(0, 0, 0, 0);
    const std::string& got = g_strC01Summary.ToStdString();
    ASSERT_GE(got.size(), tail.size());
    EXPECT_EQ(got.substr(got.size() - tail.size()), tail);
}

TEST_F(SummaryTest, SaveWritesTheSummaryExactly)
{
    // The C01 dialog takes the first answer and the summary dialog the second.
    svc.files.answers = {dir.File("TPAR.C01").c_str(), dir.File("TPARSummary.txt").c_str()};
    WriteReportFile996();
    // Cleared so that only the save's own message is compared.
    svc.messages.shown.clear();
    SaveC01Summary();

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(dir.File("TPARSummary.txt").c_str(), bytes));
    EXPECT_EQ(bytes, g_strC01Summary.ToStdString());
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"Summary file saved."}));
    // The summary's dialog is the last request made.
    const FileDialogRequest& req = svc.files.requests.back();
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.fileName, "TPARSummary");
    EXPECT_EQ(req.defaultExt, "*.txt");
    EXPECT_EQ(req.filter, "TPAR Summary Files (*.txt)|*.txt|All Files (*.*)|*.*||");
    EXPECT_EQ(req.initialFolder, g_strPathSavedFiles);
}

// The summary's save dialog refuses a read-only file (mode 0444, also for the
// superuser) and asks again.
TEST_F(SummaryTest, TheSaveDialogRefusesAReadOnlyFileAndAsksAgain)
{
    // Set by hand so there is a summary to save without writing a C01 file first.
    g_strC01Summary = "a summary";
    g_bC01Written = 1;
    const std::string readOnly = dir.File("Kept.txt");
    ASSERT_TRUE(WriteFileAtomically(readOnly.c_str(), "the summary kept"));
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

    svc.files.answers = {readOnly.c_str(), dir.File("TPARSummary.txt").c_str()};
    SaveC01Summary();
    // One request but two answers used: the refusal asks again inside the same dialog.
    ASSERT_EQ(svc.files.requests.size(), 1u);
    EXPECT_TRUE(svc.files.requests[0].refuseReadOnly);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  ("The file " + readOnly + " is read-only.\nTry again with a different file name.").c_str(),
                  "Summary file saved."}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(readOnly.c_str(), bytes));
    EXPECT_EQ(bytes, "the summary kept");
    ASSERT_TRUE(ReadWholeFile(dir.File("TPARSummary.txt").c_str(), bytes));
    EXPECT_EQ(bytes, "a summary");
}

// A summary file this user may not write, or one on a read-only disk, is
// refused by the save dialog, which says why and asks again; the file stays.
TEST_F(SummaryTest, AFileOrFolderThatCannotBeWrittenIsNamed)
{
    g_strC01Summary = "a summary";
    g_bC01Written = 1;
    const std::string path = dir.File("TPARSummary.txt");
    ASSERT_TRUE(WriteFileAtomically(path.c_str(), "the summary kept"));
    // Each case from RefusalsOf is put in force through RefusedAccess for one pass, with a single
    // answer queued. The one message expected is `inDialog` when that is non-empty, otherwise
    // `message`, and the file keeps its old content.
    for (const saveaccess::Refusal& refusal : saveaccess::RefusalsOf(path.c_str())) {
        SCOPED_TRACE(refusal.refused + " " + std::to_string(refusal.err));
        const saveaccess::RefusedAccess refuse(refusal.refused, refusal.err);
        svc.messages.shown.clear();
        svc.files.answers = {path.c_str()};
        SaveC01Summary();
        EXPECT_EQ(svc.messages.Texts(),
                  std::vector<CString>{refusal.inDialog.IsEmpty() ? refusal.message : refusal.inDialog});
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(path.c_str(), bytes));
        EXPECT_EQ(bytes, "the summary kept");
    }
}

TEST_F(SummaryTest, SaveRefusesWithoutAWrittenFile)
{
    const CString refusal = "No Summary to Print. \n\nPlease generate the TPAR.C01 file first.";

    // An empty summary is refused even with the written flag set.
    g_strC01Summary = "";
    g_bC01Written = 1;
    SaveC01Summary();
    EXPECT_EQ(svc.messages.Texts().back(), refusal);

    // A summary is held, but the last generation's save dialog was cancelled.
    svc.files.answers = {dir.File("TPAR.C01").c_str()};
    // The first write succeeds and the second is cancelled. The summary from the first is still
    // held, but the save is refused without asking, so what counts is the last generation's
    // outcome, not the text alone.
    WriteReportFile996();
    svc.files.answers = {""};
    WriteReportFile996();
    EXPECT_FALSE(g_strC01Summary.IsEmpty());
    const size_t asked = svc.files.requests.size();
    SaveC01Summary();
    EXPECT_EQ(svc.messages.Texts().back(), refusal);
    EXPECT_EQ(svc.files.requests.size(), asked);   // no dialog
}

TEST_F(SummaryTest, SaveFailuresShowTheirTexts)
{
    g_strC01Summary = "a summary";
    g_bC01Written = 1;

    // A folder that does not exist gives the #1005a text.
    svc.files.answers = {dir.File("no-such-folder/TPARSummary.txt").c_str()};
    SaveC01Summary();
    EXPECT_EQ(svc.messages.Texts().back(),
              "An unknown error has occurred during \nthe file save process - Ref #1005a.");

    // Runs only when the effective user id is 0.
    if (geteuid() == 0) {
        svc.files.answers = {"/sys/TPARSummary.txt"};
        SaveC01Summary();
        EXPECT_EQ(svc.messages.Texts().back(),
                  "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.");
    }
    // Failed saves leave the held summary unchanged.
    EXPECT_EQ(g_strC01Summary, "a summary");

    // Any exception while saving, of whatever kind, is reported (#1005) and nothing is left.
    SetAtomicWriteFailHook([](const CString& temp) -> bool {
        // The hook deletes the temporary file and throws an int, not a std::exception, so the save
        // must catch any type, and no file is left afterwards.
        std::remove(temp);
        throw 5;
    });
    svc.files.answers = {dir.File("TPARSummary.txt").c_str()};
    EXPECT_NO_THROW(SaveC01Summary());
    // Cleared straight after, so later saves write normally.
    SetAtomicWriteFailHook(nullptr);
    EXPECT_EQ(svc.messages.Texts().back(), "An unknown error has occurred during \nthe file save process - Ref #1005.");
    EXPECT_FALSE(std::filesystem::exists(dir.File("TPARSummary.txt")));

    // Cancel: nothing shown, nothing written.
    const size_t shown = svc.messages.shown.size();
    // An empty answer cancels; no message is added.
    svc.files.answers = {""};
    SaveC01Summary();
    EXPECT_EQ(svc.messages.shown.size(), shown);
}

}   // namespace
