/*
 * Tests for the writer of the TPAR.C01 report file. Each test builds a report with the fixture,
 * queues answers for the save dialog in svc.files.answers, and then calls GenerateReportFile or a
 * writer for one layout. It then checks the bytes saved, the messages shown, the dialog requests,
 * the progress log, and the globals g_bC01Written and g_strC01Summary. All report state lives in
 * globals such as g_mapPayees and the sender and payer strings, so each case rebuilds it first.
 * Answers must be queued before the call, because the recorded dialog takes them in order, and an
 * empty answer acts as Cancel.
 */
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include "SaveAccess.h"
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>

using namespace atotest;
using ::testing::HasSubstr;

namespace {

// The last message of a successful save. Tests expect it after the totals message, or after a
// refusal that the dialog asked past.
const char* const kSaved = "TPAR.C01 file for lodgement with ATO has been saved.";

// Message boxes that also note whether the progress window was open when each was shown.
class ProgressAwareMessages : public RecordingMessages {
public:
    // Keeps a reference only, so the progress recorder must outlive this object; in the tests both
    // live in the same scope.
    explicit ProgressAwareMessages(RecordingProgress& progress) : m_progress(progress) {}
    // Notes the window state before forwarding, so the base class still records the text, caption
    // and type as usual.
    int Show(const CString& text, const CString& caption, unsigned type) override
    {
        progressOpen.push_back(m_progress.IsOpen());
        return RecordingMessages::Show(text, caption, type);
    }
    // One entry per message box, in the order shown, parallel to shown.
    std::vector<bool> progressOpen;

private:
    RecordingProgress& m_progress;
};

class WriterTest : public ::testing::Test {
protected:
    // Every test starts from a 2023 report, so a test that sets no year writes the 996-character
    // layout.
    void SetUp() override
    {
        BuildReport(2023);
        // No report file read by an earlier test: its file, gone since, may
        // have left its inode to the file saved here.
        ClearSourceFile();
        // Becomes the initial folder of the save dialog, as Writes996FileByteForByte checks.
        g_strPathSavedFiles = saveDir.path().c_str();
        list = std::make_unique<PayerListInMemory>(listDir.path());
        // Set to values a fresh run must change: a refused or failed run has to clear
        // g_bC01Written to 0, and a refusal must leave this summary as it is.
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
    }
    // Clears any write-failure hook a case installed, so it cannot reach the next test.
    void TearDown() override { SetAtomicWriteFailHook(nullptr); }

    // The usual answer queued for the save dialog.
    std::string SavePath() const { return saveDir.File("TPAR.C01"); }
    // A failed read records a test failure and returns the empty string, so the comparisons that
    // follow also fail rather than crash.
    std::string ReadSaved() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(SavePath().c_str(), bytes));
        return bytes;
    }
    // Nothing written, nothing asked, nothing changed.
    void ExpectNothingWritten()
    {
        // The save folder stays empty. The old summary is kept, but the written flag drops to 0,
        // and any progress window opened was closed again.
        EXPECT_EQ(saveDir.CountFiles(), 0u);
        EXPECT_EQ(g_strC01Summary, "summary of an earlier run");
        EXPECT_EQ(g_bC01Written, 0);
        EXPECT_EQ(g_bLoadCancelled, 0);
        EXPECT_EQ(svc.progress.log.opened, svc.progress.log.closed);
    }

    // Generate after an earlier run, for a report it refuses: nothing written,
    // no save dialog, and the one message shown (returned).
    std::string GenerateRefused()
    {
        // Reset on each call, because the refusal loops call this many times and each call checks
        // that nothing changed.
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
        svc.messages.shown.clear();
        svc.files.requests.clear();
        // A path is offered so that a dialog opened by mistake would lead to a written file; the
        // empty save folder and the empty request list both catch that.
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        ExpectNothingWritten();
        EXPECT_TRUE(svc.files.requests.empty()) << "no save dialog";
        EXPECT_EQ(svc.messages.shown.size(), 1u);
        // Guards the index, so a wrong message count gives an empty text and the substring checks
        // fail too.
        return svc.messages.shown.size() == 1 ? svc.messages.shown[0].text.ToStdString() : std::string();
    }

    ScopedRecordingServices svc;
    // Fixes the clock at 5 March 2024, 14:07, so anything the writer takes from the current time
    // is the same on every run.
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir saveDir;
    TempDir listDir;
    // Tests that rebuild the report with BuildReport also create this again.
    std::unique_ptr<PayerListInMemory> list;
};

TEST_F(WriterTest, Writes996FileByteForByte)
{
    // Exactly one answer, for the one save dialog this run opens.
    svc.files.answers.push_back(SavePath().c_str());
    WriteReportFile996();

    const std::string bytes = ReadSaved();
    // 8964 = 9 × 996: five header records, the three payees in the report and the total record.
    EXPECT_EQ(bytes.size(), 8964u);
    EXPECT_EQ(bytes, ExpectedFile996("2023"));
    // Records follow each other with no line separators; only the fixed length divides them.
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    // The ninth record is the total. From its 14th character it holds the record count as eight
    // zero-filled digits: 9.
    EXPECT_EQ(bytes.substr(8 * 996 + 13, 8), "00000009");

    // The last line equals 8964 / 996 = 9 records, less the five headers and the total, shown with
    // six decimals.
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"Summary of File: \r\n\r\nTotal Gross = 71234\r\n\r\nTotal GST = 4657\r\n\r\n"
                                    "Total Tax = 1000\r\n\r\nTotal Payees Count = 3\r\n\r\n"
                                    "Count based on file size = 3.000000",
                                    kSaved}));
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(g_bC01Written, 1);
    EXPECT_EQ(g_strPayerKey, "530040856161");

    // Checks the single save dialog request: a save rather than an open, named TPAR, filtered to
    // the C01–C03 extensions, and asking before it overwrites.
    ASSERT_EQ(svc.files.requests.size(), 1u);
    const FileDialogRequest& req = svc.files.requests[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ(req.fileName, "TPAR");
    EXPECT_EQ(req.defaultExt, "*.C01");
    EXPECT_EQ(req.filter, "TPAR Files (*.C01)|*.C01|TPAR Files (*.C02)|*.C02|TPAR Files (*.C03)|*.C03|"
                          "All Files (*.*)|*.*||");
    EXPECT_EQ(req.initialFolder, g_strPathSavedFiles);
    EXPECT_TRUE(req.overwritePrompt);

    const ProgressLog& p = svc.progress.log;
    // The bar's upper bound is the 3 included payees, and the window is opened and closed once.
    EXPECT_EQ(p.titles.front(), "Progress ...");
    EXPECT_EQ(p.texts, (std::vector<CString>{"Adding Payees to ATO file ..."}));
    EXPECT_EQ(p.upper, 3);
    EXPECT_EQ(p.pumps, 3);   // the payee out of the report does not step the bar
    EXPECT_EQ(p.opened, 1);
    EXPECT_EQ(p.closed, 1);
}

TEST_F(WriterTest, GenerateChoosesTheLayoutByYear)
{
    // Years up to 2017 take the 704-character layout: 6336 = 9 × 704.
    BuildReport(2017);
    svc.files.answers.push_back(SavePath().c_str());
    GenerateReportFile();
    std::string bytes = ReadSaved();
    EXPECT_EQ(bytes.size(), 6336u);
    EXPECT_EQ(bytes, ExpectedFile704("2017"));
    // Index 673 is position 674 of a record. The sixth record, the first payee, is an original
    // ('O'), and the seventh is an amendment ('A').
    EXPECT_EQ(bytes[5 * 704 + 673], 'O');   // amendment indicator at position 674
    EXPECT_EQ(bytes[6 * 704 + 673], 'A');
    EXPECT_EQ(g_bC01Written, 1);

    BuildReport(2018);
    svc.files.answers.push_back(SavePath().c_str());
    GenerateReportFile();
    bytes = ReadSaved();
    EXPECT_EQ(bytes.size(), 8964u);
    // Index 40 is position 41 of the first header: "P3006" starts at 29, the four-digit year at 34
    // and "PCM" at 38, so the version starts at 41.
    EXPECT_EQ(bytes.substr(40, 10), "FPAIVV02.0");
}

TEST_F(WriterTest, TheYearOfTheReportChoosesTheLayout)
{
    struct Case {
        int year;
        const char* version;
        std::string expected;
    };
    // From 2018 to 2024 the files use FPAIVV02.0 at 996 characters. From 2025 they use FPAIVV03.0,
    // also at 996 characters, with the NANE field added.
    const Case cases[] = {
        {2017, "FPAIVV01.0", ExpectedFile704("2017")},  {2018, "FPAIVV02.0", ExpectedFile996("2018")},
        {2024, "FPAIVV02.0", ExpectedFile996("2024")},  {2025, "FPAIVV03.0", ExpectedFileNane("2025")},
        {2026, "FPAIVV03.0", ExpectedFileNane("2026")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        // Checks the layout table directly, as well as through the file that is generated.
        EXPECT_STREQ(LayoutForYear(c.year).version, c.version);
        BuildReport(c.year);
        // The grant's indicator is stated: only the layout that has the field writes it.
        g_mapPayees[9].SetNane("Y");
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        const std::string bytes = ReadSaved();
        EXPECT_EQ(bytes.substr(40, 10), c.version);
        // Only FPAIVV03.0 writes payee 9's "Y", so its expected file is built again with that
        // value, while the older layouts ignore it.
        const std::string expected =
            std::string(c.version) == "FPAIVV03.0" ? ExpectedFileNane(std::to_string(c.year), "Y") : c.expected;
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(g_bC01Written, 1);
    }
}

TEST_F(WriterTest, TheNaneIndicatorOfAGrantIsWrittenAt961)
{
    // The empty string stands for a blank indicator, which is written as a space.
    for (const char* nane : {"", "Y", "N", "U"}) {
        SCOPED_TRACE(std::string("NANE \"") + nane + "\"");
        BuildReport(2025);
        g_mapPayees[9].SetNane(nane);
        svc.files.answers = {SavePath().c_str()};
        WriteReportFile996Nane();
        const std::string bytes = ReadSaved();
        EXPECT_EQ(bytes, ExpectedFileNane("2025", nane));
        // payee 9 is the third record written; a payment's field is blank
        EXPECT_EQ(bytes[7 * 996 + 960], *nane ? *nane : ' ');
        // The 35 characters after the indicator, up to the end of the 996-character record, stay
        // blank.
        EXPECT_EQ(bytes.substr(7 * 996 + 961, 35), std::string(35, ' '));
        // The sixth record, the first payee, is a payment, so its position 961 is blank.
        EXPECT_EQ(bytes[5 * 996 + 960], ' ');
    }
}

TEST_F(WriterTest, APaymentIsWrittenWithoutANaneIndicatorWhateverItHolds)
{
    // as its grant fields are: the checks tell the user of the stray value
    for (const char* stray : {"Y", "U", "x"}) {
        BuildReport(2025);
        g_mapPayees[1].SetNane(stray);
        g_mapPayees[5].SetNane(stray);
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        // Whatever the stray value, the file matches the one with no indicator at all.
        EXPECT_EQ(ReadSaved(), ExpectedFileNane("2025")) << stray;
    }
}

TEST_F(WriterTest, AGrantWithANaneIndicatorTheFileCannotHoldIsRefusedByName)
{
    // Values that can be shown plainly are quoted in the message. A line feed, or a text of 40
    // characters, gets the general wording instead.
    const struct {
        CString nane;
        const char* shown;
    } cases[] = {
        {"X", "the NANE indicator of its grant holds \"X\" where the file needs Y, N, U or a blank"},
        {"y", "holds \"y\""},
        {"YN", "holds \"YN\""},
        {" ", "holds \" \""},
        {"Y\n", "the NANE indicator of its grant is none of Y, N, U or a blank"},
        {CString(std::string(40, 'Y')), "is none of Y, N, U or a blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nane.ToStdString());
        BuildReport(2025);
        // The payer list is created again after each BuildReport, as in the other loops.
        list = std::make_unique<PayerListInMemory>(listDir.path());
        g_mapPayees[9].SetNane(c.nane);
        const std::string shown = GenerateRefused();
        EXPECT_THAT(shown, HasSubstr("The TPAR.C01 file has not been created."));
        EXPECT_THAT(shown, HasSubstr("payee 9 (Community Arts Inc)"));
        EXPECT_THAT(shown, HasSubstr(c.shown));
        EXPECT_THAT(shown, HasSubstr("Please correct this payee and generate the file again."));
    }
}

TEST_F(WriterTest, EmptyReportsWriteTheHeadersAndTheTotal)
{
    struct Case {
        int year;
        size_t size;
        int length;
        const char* version;
    };
    // Each empty report is the five headers and the total: 5976 = 6 × 996 and 4224 = 6 × 704.
    for (const Case& c : {Case{2025, 5976, 996, "FPAIVV03.0"}, Case{2023, 5976, 996, "FPAIVV02.0"},
                          Case{2016, 4224, 704, "FPAIVV01.0"}}) {
        BuildEmptyReport(c.year);
        svc.messages.shown.clear();
        svc.files.answers.push_back(SavePath().c_str());
        GenerateReportFile();
        const std::string bytes = ReadSaved();
        EXPECT_EQ(bytes.size(), c.size);
        const std::string year = std::to_string(c.year);
        // The total record counts 6 records, and the summary shows zero payees.
        EXPECT_EQ(bytes, ExpectedHeaders(c.length, c.version, year) + ExpectedFileTotal(c.length, 6));
        ASSERT_FALSE(svc.messages.shown.empty());
        EXPECT_THAT(svc.messages.shown[0].text.ToStdString(),
                    HasSubstr("Total Payees Count = 0\r\n\r\nCount based on file size = 0.000000"));
    }
}

// A case is checked either against the whole message or against up to two parts of it. A null
// field is not checked.
struct RefusalCase {
    const char* name;
    std::function<void()> change;
    const char* message;     // the exact text, or
    const char* contains1;   // parts of it
    const char* contains2;
};

TEST_F(WriterTest, RefusalsLeaveNoFileAndNoTrace)
{
    const RefusalCase cases[] = {
        {"payment type in mixed case", [] { g_mapPayees[5].m_strPaymentType = "Grant"; },
         "An error condition occurred - contact Vendor and quote error #233 - Payment Type", nullptr, nullptr},
        {"grant date of 7 characters", [] { g_mapPayees[9].m_strGrantDay = "1"; },
         "An error condition occurred - contact Vendor and quote error #235 - Grant Date", nullptr, nullptr},
        {"empty statement by supplier", [] { g_mapPayees[5].m_strStatementBySupplier = ""; },
         "An error condition occurred - contact Vendor and quote error #234 - Statement by Supplier", nullptr, nullptr},
        {"negative gross", [] { g_mapPayees[5].m_nGross = -5; }, nullptr, "payee 5 (Acme Builders Pty Ltd)",
         "gross amount"},
        {"negative GST", [] { g_mapPayees[1].m_nGst = -1; }, nullptr, "payee 1 (Smith, John)", "negative"},
        {"transactions past the largest total",
         [] {
             // A transaction of 3.0e9 pushes the payee's total past 2147483647, the largest total
             // the report stores.
             Ctran big;
             big.m_nTransId = 900;
             big.m_nPayeeId = 5;
             big.m_nTransType = Ctran::kPayBills;
             big.m_dGross = 3.0e9;
             big.m_strInclude = "1";
             g_mapPayees[5].m_mapTrans.emplace(900, big);
             g_mapPayees[5].m_nGross = 2147483647;   // as the clamped total is stored
         },
         nullptr, "payee 5 (Acme Builders Pty Ltd)", "add up to more than a report can hold"},
        {"payee telephone of 16", [] { g_mapPayees[1].m_strPhone = "0123456789012345"; }, nullptr,
         "payee 1 (Smith, John)", "the telephone holds 16 characters where the file needs exactly 15"},
        {"payee ABN of 10", [] { g_mapPayees[9].m_strAbn = "3310241703"; }, nullptr, "payee 9 (Community Arts Inc)",
         "the ABN holds 10 characters"},
        {"sender telephone of 16", [] { g_strSenderPhone = "0123456789012345"; }, nullptr, "IDENTREGISTER2",
         "sender contact telephone holds 16 characters"},
        {"payer fax of 16", [] { g_strPayerFax = "0123456789012345"; }, nullptr, "IDENTITY record (payer)",
         "payer facsimile"},
        {"sender ABN of 12", [] { g_strSenderAbn = "518247535560"; }, nullptr, "IDENTREGISTER1", "sender ABN"},
        {"line feed in a payee surname", [] { g_mapPayees[1].m_strSurname = "Smi\nth"; }, nullptr, "payee 1",
         "the surname holds a control character (code 10), which the file cannot hold"},
        {"NUL in the payer name", [] { g_strPayerName = CString(std::string_view("Ac\0me", 5)); }, nullptr,
         "IDENTITY record (payer)", "the payer name holds a control character (code 0)"},
        {"DEL in the sender e-mail", [] { g_strSenderEmail = "a\x7F@b.au"; }, nullptr, "IDENTREGISTER3",
         "the sender e-mail holds a control character (code 127)"},
        {"tab in a payee suburb", [] { g_mapPayees[5].m_strSuburb = "North\tSydney"; }, nullptr, "payee 5",
         "the suburb"},
        {"letter in a payee BSB", [] { g_mapPayees[1].m_strBsb = "06A000"; }, nullptr, "payee 1",
         "the BSB holds \"06A000\" where the file needs digits only"},
        {"letter in the sender ABN", [] { g_strSenderAbn = "5182475355X"; }, nullptr, "IDENTREGISTER1",
         "the sender ABN holds \"5182475355X\" where the file needs digits only"},
        {"letter in a payee postcode", [] { g_mapPayees[1].m_strPostcode = "2O00"; }, nullptr, "payee 1",
         "the postcode holds \"2O00\""},
        {"no year",
         [] {
             // Both the number and the text of the year are cleared, so neither can supply one.
             g_nYearEnded = 0;
             g_strYearEnded = "";
         },
         nullptr, "No year has been chosen", "choose the Year"},
        {"payer not in the payer list", [] { g_mapPayers.clear(); },
         "There is a problem with the Payer details in this Report. \n"
         "Please re-select the Payer from the Payer List and try again.",
         nullptr, nullptr},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int year : {2023, 2017}) {
            BuildReport(year);
            list = std::make_unique<PayerListInMemory>(listDir.path());
            c.change();
            // Messages that quote an error number concern the payment-type, grant-date and
            // supplier-statement fields. The 704-character layout skips those fields, as
            // TheSevenhundredLayoutIgnoresTheGrantFields shows.
            const bool errorOf996 = c.message && std::string(c.message).find("error #") != std::string::npos;
            if (errorOf996 && year == 2017)
                continue;   // the 704-character layout has no such fields
            // Each refusal must leave no file, open no dialog and show exactly one message.
            const std::string shown = GenerateRefused();
            if (c.message) {
                EXPECT_EQ(shown, c.message);
            }
            if (c.contains1) {
                EXPECT_THAT(shown, HasSubstr(c.contains1));
            }
            if (c.contains2) {
                EXPECT_THAT(shown, HasSubstr(c.contains2));
            }
        }
    }
}

TEST_F(WriterTest, YearTextAndLayoutComeFromOneValue)
{
    // A year text that disagrees with the year (as a working file can carry)
    // changes nothing: both come from the year itself.
    for (const char* stale : {"2016", "20x3", "0"}) {
        BuildReport(2023);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        // Set after BuildReport, so only the text disagrees with g_nYearEnded. The 996 file for
        // 2023 must still come out.
        g_strYearEnded = stale;
        svc.messages.shown.clear();
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        EXPECT_EQ(ReadSaved(), ExpectedFile996("2023")) << stale;
    }
}

TEST_F(WriterTest, TheSevenhundredLayoutIgnoresTheGrantFields)
{
    BuildReport(2017);
    // The same three values are refused in the 996 layout with errors #235, #234 and #233. Here
    // the 704 file is unchanged.
    g_mapPayees[9].m_strGrantDay = "1";
    g_mapPayees[5].m_strStatementBySupplier = "";
    g_mapPayees[5].m_strPaymentType = "Grant";
    svc.files.answers.push_back(SavePath().c_str());
    WriteReportFile704();
    EXPECT_EQ(ReadSaved(), ExpectedFile704("2017"));
}

TEST_F(WriterTest, CancelWritesNothingAndSaysNothing)
{
    for (int year : {2023, 2017}) {
        BuildReport(year);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
        // A fresh log, so that the counts of opened and closed windows cover this run only.
        svc.progress.log = ProgressLog{};
        svc.progress.log.cancelAtPump = 3;   // while the third payee is reached
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        ExpectNothingWritten();
        // A cancel in the progress window shows no message and opens no save dialog.
        EXPECT_TRUE(svc.messages.shown.empty());
        EXPECT_TRUE(svc.files.requests.empty());
    }
}

TEST_F(WriterTest, TheProgressWindowIsClosedBeforeTheMessagesInBothLayouts)
{
    // Each message box also records whether the progress window was open; the recorder is put back
    // after the loop.
    ProgressAwareMessages messages(svc.progress);
    GetServices().messages = &messages;
    for (int year : {2023, 2017}) {
        BuildReport(year);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        messages.progressOpen.clear();
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        // Two messages, the totals and the saved notice, and the window must be closed before each
        // of them.
        ASSERT_EQ(messages.progressOpen.size(), 2u);
        EXPECT_FALSE(messages.progressOpen[0]) << year;
        EXPECT_FALSE(messages.progressOpen[1]) << year;
    }
    GetServices().messages = &svc.messages;
}

// Messages that press "Generate File for ATO" again while the first run waits.
class ReenteringMessages : public RecordingMessages {
public:
    // Records the message, then starts a second generation from inside the message box. m_inside
    // stops that inner run from starting a third one when its own messages appear.
    int Show(const CString& text, const CString& caption, unsigned type) override
    {
        const int answer = RecordingMessages::Show(text, caption, type);
        if (!m_inside) {
            m_inside = true;
            GenerateReportFile();
            m_inside = false;
        }
        return answer;
    }

private:
    bool m_inside = false;
};

TEST_F(WriterTest, ASecondStartDuringARunIsIgnored)
{
    ReenteringMessages messages;
    GetServices().messages = &messages;
    svc.files.answers = {SavePath().c_str()};
    WriteReportFile996();
    GetServices().messages = &svc.messages;
    // The inner start shows nothing, asks for no file and opens no progress window; only the outer
    // run's two messages remain.
    EXPECT_EQ(messages.shown.size(), 2u);   // the totals and the saved message of the one run
    EXPECT_EQ(svc.files.requests.size(), 1u);
    EXPECT_EQ(svc.progress.log.opened, 1);
    EXPECT_EQ(ReadSaved(), ExpectedFile996("2023"));
}

TEST_F(WriterTest, CancelledSaveDialogWritesNothing)
{
    // An empty answer is how the recorded dialog reports Cancel.
    svc.files.answers = {""};
    WriteReportFile996();
    ExpectNothingWritten();
    EXPECT_EQ(svc.files.requests.size(), 1u);
    // The totals come before the dialog, so they are still shown, but no save notice follows.
    EXPECT_EQ(svc.messages.shown.size(), 1u);   // the totals message only
}

// The save dialog refuses a read-only file (mode 0444, also for the superuser)
// and asks again: the file stays as it was, and the report goes where the user
// chooses next; a Cancel then writes nothing.
TEST_F(WriterTest, TheSaveDialogRefusesAReadOnlyFileAndAsksAgain)
{
    const std::string readOnly = saveDir.File("Lodged.C01");
    ASSERT_TRUE(WriteFileAtomically(readOnly.c_str(), "the lodged file"));
    // Mode 0444 lets no one write the file; the test's own comment holds this for the superuser
    // too.
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    const std::string refusal = "The file " + readOnly + " is read-only.\nTry again with a different file name.";

    svc.files.answers = {readOnly.c_str(), SavePath().c_str()};
    WriteReportFile996();
    // A single request carries refuseReadOnly, and both queued answers are taken within it: first
    // the read-only file, then the real path.
    ASSERT_EQ(svc.files.requests.size(), 1u);
    EXPECT_TRUE(svc.files.requests[0].refuseReadOnly);
    // The messages are the totals, the refusal naming the read-only file, and the saved notice.
    // The read-only file keeps its text.
    ASSERT_EQ(svc.messages.shown.size(), 3u);
    EXPECT_EQ(svc.messages.shown[1].text, refusal.c_str());
    EXPECT_EQ(svc.messages.shown[2].text, kSaved);
    EXPECT_EQ(ReadSaved(), ExpectedFile996("2023"));
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(readOnly.c_str(), kept));
    EXPECT_EQ(kept, "the lodged file");

    svc.messages.shown.clear();
    // This time the refusal is followed by a cancel, so there are only two messages and the
    // written flag drops to 0.
    svc.files.answers = {readOnly.c_str(), ""};
    WriteReportFile996();
    ASSERT_EQ(svc.messages.shown.size(), 2u);
    EXPECT_EQ(svc.messages.shown[1].text, refusal.c_str());
    EXPECT_EQ(g_bC01Written, 0);
    ASSERT_TRUE(ReadWholeFile(readOnly.c_str(), kept));
    EXPECT_EQ(kept, "the lodged file");
}

// A report file this user may not write, or one on a read-only disk, is
// refused by the save dialog, which says why and asks again; the file stays.
TEST_F(WriterTest, AFileOrFolderThatCannotBeWrittenIsNamed)
{
    const CString path = SavePath().c_str();
    ASSERT_TRUE(WriteFileAtomically(path, "the lodged file"));
    // Each refusal from saveaccess is held in a RefusedAccess for the length of one pass of the
    // loop.
    for (const saveaccess::Refusal& refusal : saveaccess::RefusalsOf(path)) {
        SCOPED_TRACE(refusal.refused + " " + std::to_string(refusal.err));
        const saveaccess::RefusedAccess refuse(refusal.refused, refusal.err);
        svc.messages.shown.clear();
        svc.files.answers = {path};
        WriteReportFile996();
        ASSERT_EQ(svc.messages.shown.size(), 2u);   // the totals, then the refusal
        // The dialog's own wording is expected when inDialog holds one; otherwise the general
        // message is.
        EXPECT_EQ(svc.messages.shown[1].text, refusal.inDialog.IsEmpty() ? refusal.message : refusal.inDialog);
        EXPECT_EQ(g_bC01Written, 0);
        EXPECT_EQ(ReadSaved(), "the lodged file");
        // The existing file is the only one in the folder, and its text is kept.
        EXPECT_EQ(saveDir.CountFiles(), 1u);
    }
}

std::string AccessDeniedPath(const TempDir& dir)
{
    // Root may write anywhere it can; /sys refuses file creation even to root.
    if (geteuid() == 0)
        return "/sys/TPAR.C01";
    // A directory with only owner read and execute rights, so a user who is not root cannot create
    // a file in it.
    const std::string locked = dir.File("locked");
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return locked + "/TPAR.C01";
}

// A save that fails, in either layout, shows its text after the totals,
// leaves no file, and keeps the new summary naming the file it was to be.
TEST_F(WriterTest, SaveFailuresShowTheirTextsAndKeepTheNewSummary)
{
    enum class Fault { Denied, NoFolder, WriteFails, Throws };
    struct Case {
        const char* what;
        int year;
        Fault fault;
        const char* message;
    };
    // One text serves both layouts for a missing folder and a failed write. The texts for denied
    // access and for an exception differ between the layouts only by a line break.
    const char* const kNotSaved = "An error occurred - File was not saved - Ref #222.";
    const Case cases[] = {
        {"no write access, 996", 2023, Fault::Denied,
         "Sorry1 - you do not seem to have write access to this folder, please try a different location."},
        {"no write access, 704", 2017, Fault::Denied,
         "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location."},
        {"no such folder, 996", 2023, Fault::NoFolder, kNotSaved},
        {"no such folder, 704", 2017, Fault::NoFolder, kNotSaved},
        // the file was opened, and writing it failed
        {"a failed write, 996", 2023, Fault::WriteFails, kNotSaved},
        {"a failed write, 704", 2017, Fault::WriteFails, kNotSaved},
        {"an exception, 996", 2023, Fault::Throws,
         "An unknown error has occurred during the file save process - Ref #1004."},
        {"an exception, 704", 2017, Fault::Throws,
         "An unknown error has occurred during \nthe file save process - Ref #1004."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildReport(c.year);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
        svc.messages.shown.clear();
        // Denied access uses the locked directory or /sys. A missing folder uses a subfolder that
        // is never made. The hook faults use the normal path.
        const std::string path = c.fault == Fault::Denied     ? AccessDeniedPath(saveDir)
                                 : c.fault == Fault::NoFolder ? saveDir.File("no-such-folder/TPAR.C01")
                                                              : SavePath();
        // A hook that returns false leaves the file opened, with the write reported as failed.
        if (c.fault == Fault::WriteFails)
            SetAtomicWriteFailHook([](const CString&) { return false; });
        if (c.fault == Fault::Throws)
            SetAtomicWriteFailHook([](const CString& temp) -> bool {
                std::remove(temp);
                throw std::runtime_error("disk gone");
            });
        svc.files.answers = {path.c_str()};
        GenerateReportFile();
        // Cleared straight after the call, so the next case runs without the hook.
        SetAtomicWriteFailHook(nullptr);
        ASSERT_EQ(svc.messages.shown.size(), 2u);   // the totals, then the failure
        EXPECT_EQ(svc.messages.shown[1].text, c.message);
        EXPECT_EQ(g_bC01Written, 0);
        // Even after a failure, the new summary names the path the file was to have.
        EXPECT_THAT(g_strC01Summary.ToStdString(), HasSubstr("TPAR File Name = " + path));
        EXPECT_FALSE(std::filesystem::exists(path));
        // With denied access and a user who is not root, the locked directory itself sits in the
        // save folder, so the count is not checked.
        if (c.fault != Fault::Denied) {
            EXPECT_EQ(saveDir.CountFiles(), 0u);
        }
    }
}

TEST_F(WriterTest, PayeesOutOfTheReportAreNeitherWrittenNorCounted)
{
    // Include values of "chosen" and "3" keep payees 3 and 4 out of the file. The file and the
    // three steps of the bar are the same as without them.
    g_mapPayees[3].m_nPayeeId = 3;
    g_mapPayees[3].m_strInclude = "chosen";
    g_mapPayees[4].m_nPayeeId = 4;
    g_mapPayees[4].m_strInclude = "3";
    svc.files.answers.push_back(SavePath().c_str());
    WriteReportFile996();
    EXPECT_EQ(ReadSaved(), ExpectedFile996("2023"));
    EXPECT_EQ(svc.progress.log.pumps, 3);
}

// A text of n letters that starts at `first` and runs on through the alphabet,
// so that a field cut on the wrong side, or shifted, shows.
std::string Letters(char first, size_t n)
{
    // Letters('y', 4) is "yzab": 24 + 2 = 26 wraps round to 'a'.
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += char('a' + (first - 'a' + int(i)) % 26);
    return s;
}

TEST_F(WriterTest, OverlongValuesAreCutToTheirFieldsInBothLayouts)
{
    for (int year : {2023, 2017}) {
        SCOPED_TRACE(year);
        // The same cut-off rules are checked in the 996 layout for 2023 and in the 704 layout for
        // 2017.
        const bool is996 = year >= 2018;
        const int L = is996 ? 996 : 704;
        ResetReport();
        SetYear(year);
        // Each text field gets 250 letters from its own starting letter, so a shift into a
        // neighbouring field shows.
        const auto text = [](char first) { return CString(Letters(first, 250)); };
        g_strSenderAbn = "51824753556";
        g_strSenderName = text('a');
        g_strSenderContact = text('b');
        g_strSenderPhone = "012345678901234";
        g_strSenderFax = "987654321098765";
        g_strSenderStreetLine1 = text('c');
        g_strSenderStreetLine2 = text('d');
        g_strSenderStreetSuburb = text('e');
        g_strSenderStreetState = text('f');
        g_strSenderStreetPostcode = "08001";
        g_strSenderStreetCountry = text('g');
        g_strSenderPostalLine1 = text('h');
        g_strSenderPostalLine2 = text('i');
        g_strSenderPostalSuburb = text('j');
        g_strSenderPostalState = text('k');
        g_strSenderPostalPostcode = "08012";
        g_strSenderPostalCountry = text('l');
        g_strSenderEmail = text('m');
        g_strPayerAbn = "53004085616";
        g_strPayerBranch = "0012";
        g_strPayerName = text('n');
        g_strPayerTradingName = text('o');
        g_strPayerLine1 = text('p');
        g_strPayerLine2 = text('q');
        g_strPayerSuburb = text('r');
        g_strPayerState = text('s');
        g_strPayerPostcode = "800";   // blank-filled like the sender's, not zero-filled like a payee's
        g_strPayerCountry = text('t');
        g_strPayerContact = text('u');
        g_strPayerPhone = "111111111122222";
        g_strPayerFax = "333333333344444";
        g_strPayerEmail = text('v');

        CCards& a = g_mapPayees[1];
        a.m_nPayeeId = 1;
        a.m_strInclude = "1";
        a.m_strIndividual = "yes";
        a.m_strAbn = "83914571673";
        a.m_strSurname = text('a');
        a.m_strFirstName = text('b');
        a.m_strSecondName = text('c');
        a.m_strEntityName = text('d');
        a.m_strTradingName = text('e');
        a.m_strAddressLine1 = text('f');
        a.m_strAddressLine2 = text('g');
        a.m_strSuburb = text('h');
        a.m_strState = text('i');
        a.m_strPostcode = "12345";
        a.m_strCountry = text('j');
        a.m_strPhone = "088999000011122";
        a.m_strBsb = "1234567";
        a.m_strAccountNumber = "98765432109";
        a.m_nGross = 2147483647;
        a.m_nTaxWithheld = 7;
        a.m_nGst = 99;
        a.m_strPaymentType = "PAYMENT";
        a.m_strEmail = text('k');
        a.m_strStatementBySupplier = "Y";
        a.m_strOriginal = "YES";   // only "yes" is an original

        CCards& g = g_mapPayees[2];
        g.m_nPayeeId = 2;
        g.m_strInclude = "1";
        g.m_strIndividual = "no";
        g.m_strAbn = "33102417032";
        g.m_strSurname = text('l');
        g.m_strEntityName = text('m');
        g.m_strTradingName = text('n');
        g.m_strPaymentType = "GRANT";
        g.m_strGrantDay = "31";
        g.m_strGrantMonth = "12";
        g.m_strGrantYear = "2022";
        g.m_strGrantName = text('o');
        g.m_strEmail = text('p');
        g.m_strStatementBySupplier = "N";
        g.m_strOriginal = "yes";
        g_nPayeesIncluded = 2;
        list = std::make_unique<PayerListInMemory>(listDir.path());

        // Expected, field by field at the layout's positions and widths.
        const std::string len = std::to_string(L);
        // The first width letters of the 250-letter text that starts at first: what the field
        // should keep.
        const auto cut = [](char first, size_t width) { return Letters(first, 250).substr(0, width); };
        // Put writes at 1-based positions, as in the layout. Each record starts with its length,
        // "996" or "704".
        std::string r1 = BlankRecord(L);
        Put(r1, 1, len);
        Put(r1, 4, "IDENTREGISTER1");
        Put(r1, 18, "51824753556");
        Put(r1, 29, "P3006" + std::to_string(year) + "PCM" + (is996 ? "FPAIVV02.0" : "FPAIVV01.0"));
        std::string r2 = BlankRecord(L);
        Put(r2, 1, len);
        Put(r2, 4, "IDENTREGISTER2");
        Put(r2, 18, cut('a', 200));
        Put(r2, 218, cut('b', 38));
        Put(r2, 256, "012345678901234");
        Put(r2, 271, "987654321098765");
        std::string r3 = BlankRecord(L);
        Put(r3, 1, len);
        Put(r3, 4, "IDENTREGISTER3");
        Put(r3, 18, cut('c', 38));
        Put(r3, 56, cut('d', 38));
        Put(r3, 94, cut('e', 27));
        Put(r3, 121, cut('f', 3));
        // The street postcode "08001" is cut to its first four characters, "0800".
        Put(r3, 124, "0800");
        Put(r3, 128, cut('g', 20));
        Put(r3, 148, cut('h', 38));
        Put(r3, 186, cut('i', 38));
        Put(r3, 224, cut('j', 27));
        Put(r3, 251, cut('k', 3));
        Put(r3, 254, "0801");
        Put(r3, 258, cut('l', 20));
        Put(r3, 278, cut('m', 76));
        std::string r4 = BlankRecord(L);
        Put(r4, 1, len);
        Put(r4, 4, "IDENTITY");
        Put(r4, 12, "53004085616");
        // The branch "0012" is written as its last three characters, "012".
        Put(r4, 23, "012");
        Put(r4, 26, std::to_string(year));
        Put(r4, 30, cut('n', 200));
        Put(r4, 230, cut('o', 200));
        Put(r4, 430, cut('p', 38));
        Put(r4, 468, cut('q', 38));
        Put(r4, 506, cut('r', 27));
        Put(r4, 533, cut('s', 3));
        Put(r4, 536, "800 ");
        Put(r4, 540, cut('t', 20));
        Put(r4, 560, cut('u', 38));
        Put(r4, 598, "111111111122222");
        Put(r4, 613, "333333333344444");
        Put(r4, 628, cut('v', 76));
        std::string r5 = BlankRecord(L);
        Put(r5, 1, len);
        Put(r5, 4, "SOFTWARE");
        Put(r5, 12, "COMMERCIAL Borsley Quillon");

        std::string p1 = BlankRecord(L);
        Put(p1, 1, len);
        Put(p1, 4, "DPAIVS");
        Put(p1, 10, "83914571673");
        // Payee 1 is an individual: surname, first name and second name are written, its entity
        // name 'd' is not, and position 81 stays blank.
        Put(p1, 21, cut('a', 30));
        Put(p1, 51, cut('b', 15));
        Put(p1, 66, cut('c', 15));
        Put(p1, 281, cut('e', 200));
        Put(p1, 481, cut('f', 38));
        Put(p1, 519, cut('g', 38));
        Put(p1, 557, cut('h', 27));
        Put(p1, 584, cut('i', 3));
        // The payee postcode keeps its first four characters, "1234". The BSB keeps the last six
        // of "1234567", and the account number keeps the last nine of "98765432109".
        Put(p1, 587, "1234");
        Put(p1, 591, cut('j', 20));
        Put(p1, 611, "088999000011122");
        Put(p1, 626, "234567");
        Put(p1, 632, "765432109");
        // The largest gross, 2147483647, zero-filled to eleven digits; tax and GST are zero-filled
        // the same way.
        Put(p1, 641, "02147483647");
        Put(p1, 652, "00000000007");
        Put(p1, 663, "00000000099");
        std::string p2 = BlankRecord(L);
        Put(p2, 1, len);
        Put(p2, 4, "DPAIVS");
        Put(p2, 10, "33102417032");
        // Payee 2 is not an individual, so its entity name goes at 81 and its surname 'l' is not
        // written.
        Put(p2, 81, cut('m', 200));
        Put(p2, 281, cut('n', 200));
        // Empty numeric fields are filled with zeros, not blanks.
        Put(p2, 587, "0000");
        Put(p2, 626, "000000");
        Put(p2, 632, "000000000");
        Put(p2, 641, "00000000000");
        Put(p2, 652, "00000000000");
        Put(p2, 663, "00000000000");
        if (is996) {
            // Payment type 'P', then an eight-digit grant date of zeros for a payment.
            Put(p1, 674, "P00000000");
            Put(p1, 883, cut('k', 76));
            // The supplier statement 'Y' at 959, then 'A' at 960, because "YES" is not "yes".
            Put(p1, 959, "YA");
            // 'G', then the grant date as day, month and year, 31122022, followed by the grant
            // name from 683.
            Put(p2, 674, "G31122022");
            Put(p2, 683, cut('o', 200));
            Put(p2, 883, cut('p', 76));
            Put(p2, 959, "NO");
        } else {
            // The 704 layout writes only the amendment indicator, at 674.
            Put(p1, 674, "A");
            Put(p2, 674, "O");
        }

        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        // Five headers, two payees and a total record that counts 8.
        EXPECT_EQ(ReadSaved(), r1 + r2 + r3 + r4 + r5 + p1 + p2 + ExpectedFileTotal(L, 8));
        EXPECT_EQ(g_bC01Written, 1);
    }
}

TEST_F(WriterTest, BuildWithoutDialogsGivesTheSameFile)
{
    // With false, the build opens no dialog and no progress window, and returns the text, the
    // payee count and the gross instead of saving.
    const ReportFileBuild build = BuildReportFile(Layout996(), false);
    ASSERT_EQ(build.outcome, ReportFileBuild::Outcome::Built);
    EXPECT_EQ(build.fileText, ExpectedFile996("2023"));
    EXPECT_EQ(build.payeeCount, 3);
    EXPECT_EQ(build.gross, 71234);
    EXPECT_EQ(svc.progress.log.opened, 0);
}

}   // namespace
