#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "model/ReportState.h"
#include "platform/AtomicFile.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace atotest;
using ::testing::HasSubstr;

namespace {

const char* const kSaved = "TPAR.C01 file for lodgement with ATO has been saved.";

// Message boxes that also note whether the progress window was open when each was shown.
class ProgressAwareMessages : public RecordingMessages {
public:
    explicit ProgressAwareMessages(RecordingProgress& progress) : m_progress(progress) {}
    int Show(const CString& text, const CString& caption, unsigned type) override
    {
        progressOpen.push_back(m_progress.IsOpen());
        return RecordingMessages::Show(text, caption, type);
    }
    std::vector<bool> progressOpen;

private:
    RecordingProgress& m_progress;
};

class WriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildReport(2023);
        g_strPathSavedFiles = saveDir.path().c_str();
        list = std::make_unique<PayerListInMemory>(listDir.path());
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
    }
    void TearDown() override { SetAtomicWriteFailHook(nullptr); }

    std::string SavePath() const { return saveDir.File("TPAR.C01"); }
    std::string ReadSaved() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(SavePath().c_str(), bytes));
        return bytes;
    }
    // Nothing written, nothing asked, nothing changed.
    void ExpectNothingWritten()
    {
        EXPECT_EQ(saveDir.CountFiles(), 0u);
        EXPECT_EQ(g_strC01Summary, "summary of an earlier run");
        EXPECT_EQ(g_bC01Written, 0);
        EXPECT_EQ(g_bLoadCancelled, 0);
        EXPECT_EQ(svc.progress.log.opened, svc.progress.log.closed);
    }

    ScopedRecordingServices svc;
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir saveDir;
    TempDir listDir;
    std::unique_ptr<PayerListInMemory> list;
};

TEST_F(WriterTest, Writes996FileByteForByte)
{
    svc.files.answers.push_back(SavePath().c_str());
    WriteReportFile996();

    const std::string bytes = ReadSaved();
    EXPECT_EQ(bytes.size(), 8964u);
    EXPECT_EQ(bytes, ExpectedFile996("2023"));
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(bytes.substr(8 * 996 + 13, 8), "00000009");

    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"Summary of File: \r\n\r\nTotal Gross = 71234\r\n\r\nTotal GST = 4657\r\n\r\n"
                                    "Total Tax = 1000\r\n\r\nTotal Payees Count = 3\r\n\r\n"
                                    "Count based on file size = 3.000000",
                                    kSaved}));
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(g_bC01Written, 1);
    EXPECT_EQ(g_strPayerKey, "530040856161");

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
    EXPECT_EQ(p.titles.front(), "Progress ...");
    EXPECT_EQ(p.texts, (std::vector<CString>{"Adding Payees to ATO file ..."}));
    EXPECT_EQ(p.upper, 3);
    EXPECT_EQ(p.pumps, 3);   // the payee out of the report does not step the bar
    EXPECT_EQ(p.opened, 1);
    EXPECT_EQ(p.closed, 1);
}

TEST_F(WriterTest, GenerateChoosesTheLayoutByYear)
{
    BuildReport(2017);
    svc.files.answers.push_back(SavePath().c_str());
    GenerateReportFile();
    std::string bytes = ReadSaved();
    EXPECT_EQ(bytes.size(), 6336u);
    EXPECT_EQ(bytes, ExpectedFile704("2017"));
    EXPECT_EQ(bytes[5 * 704 + 673], 'O');   // amendment indicator at position 674
    EXPECT_EQ(bytes[6 * 704 + 673], 'A');
    EXPECT_EQ(g_bC01Written, 1);

    BuildReport(2018);
    svc.files.answers.push_back(SavePath().c_str());
    GenerateReportFile();
    bytes = ReadSaved();
    EXPECT_EQ(bytes.size(), 8964u);
    EXPECT_EQ(bytes.substr(40, 10), "FPAIVV02.0");
}

TEST_F(WriterTest, EmptyReportsWriteTheHeadersAndTheTotal)
{
    struct Case {
        int year;
        size_t size;
        int length;
        const char* version;
    };
    for (const Case& c : {Case{2023, 5976, 996, "FPAIVV02.0"}, Case{2016, 4224, 704, "FPAIVV01.0"}}) {
        BuildEmptyReport(c.year);
        svc.messages.shown.clear();
        svc.files.answers.push_back(SavePath().c_str());
        GenerateReportFile();
        const std::string bytes = ReadSaved();
        EXPECT_EQ(bytes.size(), c.size);
        const std::string year = std::to_string(c.year);
        EXPECT_EQ(bytes, ExpectedHeaders(c.length, c.version, year) + ExpectedFileTotal(c.length, 6));
        ASSERT_FALSE(svc.messages.shown.empty());
        EXPECT_THAT(svc.messages.shown[0].text.str(),
                    HasSubstr("Total Payees Count = 0\r\n\r\nCount based on file size = 0.000000"));
    }
}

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
         "An error condition occurred - contact Vendor and quote error #234 - Statement by Supplier", nullptr,
         nullptr},
        {"negative gross", [] { g_mapPayees[5].m_nGross = -5; }, nullptr, "payee 5 (Acme Builders Pty Ltd)",
         "gross amount"},
        {"negative GST", [] { g_mapPayees[1].m_nGst = -1; }, nullptr, "payee 1 (Smith, John)", "negative"},
        {"payee telephone of 16", [] { g_mapPayees[1].m_strPhone = "0123456789012345"; }, nullptr,
         "payee 1 (Smith, John)", "the telephone holds 16 characters where the file needs exactly 15"},
        {"payee ABN of 10", [] { g_mapPayees[9].m_strAbn = "3310241703"; }, nullptr,
         "payee 9 (Community Arts Inc)", "the ABN holds 10 characters"},
        {"sender telephone of 16", [] { g_strSenderPhone = "0123456789012345"; }, nullptr, "IDENTREGISTER2",
         "sender contact telephone holds 16 characters"},
        {"payer fax of 16", [] { g_strPayerFax = "0123456789012345"; }, nullptr, "IDENTITY record (payer)",
         "payer facsimile"},
        {"sender ABN of 12", [] { g_strSenderAbn = "518247535560"; }, nullptr, "IDENTREGISTER1", "sender ABN"},
        {"no year", [] { g_nYearEnded = 0; g_strYearEnded = ""; }, nullptr, "No year has been chosen",
         "choose the Year"},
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
            const bool errorOf996 = c.message && std::string(c.message).find("error #") != std::string::npos;
            if (errorOf996 && year == 2017)
                continue;   // the 704-character layout has no such fields
            g_strC01Summary = "summary of an earlier run";
            g_bC01Written = 1;
            svc.messages.shown.clear();
            svc.files.requests.clear();
            svc.files.answers = {SavePath().c_str()};

            GenerateReportFile();

            ExpectNothingWritten();
            EXPECT_TRUE(svc.files.requests.empty()) << "no save dialog";
            ASSERT_EQ(svc.messages.shown.size(), 1u);
            const std::string shown = svc.messages.shown[0].text.str();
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

TEST_F(WriterTest, TheSevenhundredLayoutIgnoresTheGrantFields)
{
    BuildReport(2017);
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
        svc.progress.log = ProgressLog{};
        svc.progress.log.cancelAtPump = 3;   // while the third payee is reached
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        ExpectNothingWritten();
        EXPECT_TRUE(svc.messages.shown.empty());
        EXPECT_TRUE(svc.files.requests.empty());
    }
}

TEST_F(WriterTest, TheProgressWindowIsClosedBeforeTheMessagesInBothLayouts)
{
    ProgressAwareMessages messages(svc.progress);
    GetServices().messages = &messages;
    for (int year : {2023, 2017}) {
        BuildReport(year);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        messages.progressOpen.clear();
        svc.files.answers = {SavePath().c_str()};
        GenerateReportFile();
        ASSERT_EQ(messages.progressOpen.size(), 2u);
        EXPECT_FALSE(messages.progressOpen[0]) << year;
        EXPECT_FALSE(messages.progressOpen[1]) << year;
    }
    GetServices().messages = &svc.messages;
}

// Messages that press "Generate File for ATO" again while the first run waits.
class ReenteringMessages : public RecordingMessages {
public:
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
    EXPECT_EQ(messages.shown.size(), 2u);   // the totals and the saved message of the one run
    EXPECT_EQ(svc.files.requests.size(), 1u);
    EXPECT_EQ(svc.progress.log.opened, 1);
    EXPECT_EQ(ReadSaved(), ExpectedFile996("2023"));
}

TEST_F(WriterTest, CancelledSaveDialogWritesNothing)
{
    svc.files.answers = {""};
    WriteReportFile996();
    ExpectNothingWritten();
    EXPECT_EQ(svc.files.requests.size(), 1u);
    EXPECT_EQ(svc.messages.shown.size(), 1u);   // the totals message only
}

std::string AccessDeniedPath(const TempDir& dir)
{
    // Root may write anywhere it can; /sys refuses file creation even to root.
    if (geteuid() == 0)
        return "/sys/TPAR.C01";
    const std::string locked = dir.File("locked");
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return locked + "/TPAR.C01";
}

TEST_F(WriterTest, SaveFailuresShowTheirTextsAndKeepTheNewSummary)
{
    struct Case {
        int year;
        bool denied;
        const char* message;
    };
    const Case cases[] = {
        {2023, true, "Sorry1 - you do not seem to have write access to this folder, please try a different location."},
        {2017, true,
         "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location."},
        {2023, false, "An error occurred - File was not saved - Ref #222."},
        {2017, false, "An error occurred - File was not saved - Ref #222."},
    };
    for (const Case& c : cases) {
        BuildReport(c.year);
        list = std::make_unique<PayerListInMemory>(listDir.path());
        g_strC01Summary = "summary of an earlier run";
        g_bC01Written = 1;
        svc.messages.shown.clear();
        const std::string path = c.denied ? AccessDeniedPath(saveDir) : saveDir.File("no-such-folder/TPAR.C01");
        svc.files.answers = {path.c_str()};
        GenerateReportFile();
        ASSERT_EQ(svc.messages.shown.size(), 2u);
        EXPECT_EQ(svc.messages.shown[1].text, c.message) << c.year;
        EXPECT_EQ(g_bC01Written, 0);
        EXPECT_THAT(g_strC01Summary.str(), HasSubstr("TPAR File Name = " + path));
        EXPECT_FALSE(std::filesystem::exists(path));
    }

    // A write that fails after the file was opened leaves no file either.
    BuildReport(2023);
    list = std::make_unique<PayerListInMemory>(listDir.path());
    SetAtomicWriteFailHook([](const CString&) { return false; });
    svc.messages.shown.clear();
    svc.files.answers = {SavePath().c_str()};
    WriteReportFile996();
    EXPECT_EQ(svc.messages.shown.back().text, "An error occurred - File was not saved - Ref #222.");
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    EXPECT_EQ(g_bC01Written, 0);
}

TEST_F(WriterTest, PayeesOutOfTheReportAreNeitherWrittenNorCounted)
{
    g_mapPayees[3].m_nPayeeId = 3;
    g_mapPayees[3].m_strInclude = "chosen";
    g_mapPayees[4].m_nPayeeId = 4;
    g_mapPayees[4].m_strInclude = "3";
    svc.files.answers.push_back(SavePath().c_str());
    WriteReportFile996();
    EXPECT_EQ(ReadSaved(), ExpectedFile996("2023"));
    EXPECT_EQ(svc.progress.log.pumps, 3);
}

TEST_F(WriterTest, BuildWithoutDialogsGivesTheSameFile)
{
    const ReportFileBuild build = BuildReportFile(Layout996(), false);
    ASSERT_EQ(build.outcome, ReportFileBuild::Outcome::Built);
    EXPECT_EQ(build.fileText.str(), ExpectedFile996("2023"));
    EXPECT_EQ(build.payeeCount, 3);
    EXPECT_EQ(build.gross, 71234);
    EXPECT_EQ(svc.progress.log.opened, 0);
}

} // namespace
