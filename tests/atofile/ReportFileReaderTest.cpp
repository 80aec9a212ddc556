/*
 * Tests the report-file reader by loading files through recorded message and file-dialog services,
 * then checking the global report state the load leaves behind. The files come from the program's
 * own writer, or are built from the layout helpers and then edited at fixed offsets. Each test
 * uses the ReaderTest fixture, which installs a counting main view and a scripted year chooser,
 * sends saved files to a temporary directory and fixes the clock. Records are 996 bytes long, or
 * 704 in the older layout. Records 0 to 4 are headers, payees start at index 5, and a file-total
 * record ends the file. Several tests write the loaded report back with GenerateReportFile and
 * compare the bytes, so that the read and the write are checked against each other.
 */
#include "atofile/ReportFileReader.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"
#include "atofile/YearChooser.h"

#include "model/files/QuillonDoc.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "FileBeingSaved.h"
#include "KilledSave.h"
#include "OpenedAfterKilledSave.h"
#include "ShortenedFile.h"

using namespace atotest;
using ::testing::HasSubstr;

namespace {

// Tests compare message texts exactly, so these must match what the reader shows. A file whose
// length or record layout is not recognised gets kNotReportFile. A recognised layout with a bad
// field gets kErrorInFile. A load with no payees ends in kNoData. A load of the three-payee
// fixture ends in kLoaded3, and kDatesChanged is appended to it whenever the user answered Yes to
// changing the year.
const char* const kNotReportFile =
    "This does not appear to be a valid TPAR.C01 file.\n\r\nQuillon will not be able to load this file.\n\r\n\r"
    "Consult Help regarding invalid TPAR.C01 files.";
const char* const kErrorInFile = "Error in file - this is not a valid TPAR.C01 file";
const char* const kNoData = "No data loaded. See Help for assistance.";
const char* const kLoaded3 =
    "Loaded data for 3 payees. \n\nYou can now update Sender, Payer and Payee details as necessary.";
const char* const kDatesChanged =
    "\n\nTransaction dates have been changed. Ensure you change all Payment and Grant details to amounts for this "
    "year and delete any Payees not required for this year.\n\nDates for any Grant payments will need to be corrected.";

// Counts RefreshMainView calls, so a test can tell whether a load got as far as refreshing the
// view. In these tests a successful load refreshes once and a refused load not at all.
class CountingView : public IMainViewHost {
public:
    void RefreshMainView() override { ++refreshes; }
    int refreshes = 0;
};

// Stands in for the year dialog. With year empty it acts as Cancel: it returns false and leaves
// the year globals as they were. Otherwise it sets all three, so "2020" gives the string "2020",
// the number 2020 and the previous year "2019". std::stoi throws on text with no leading digits,
// so only numeric years should be scripted.
class ScriptedYearChooser : public IYearChooser {
public:
    bool RunYearChooser() override
    {
        ++runs;
        if (year.empty())
            return false;
        g_strYearEnded = year.c_str();
        g_nYearEnded = std::stoi(year);
        g_strYearPrevious = std::to_string(g_nYearEnded - 1).c_str();
        return true;
    }
    std::string year;   // empty: Cancel
    int runs = 0;
};

// Turns a calendar date into the seconds form kept in Ctran::m_dDate by going through the day
// serial. The optional is dereferenced without a check, so it must only be given real dates.
double SecondsOf(int y, int m, int d)
{
    return DaySerialToSeconds(*DaySerialFromDate(y, m, d));
}

class ReaderTest : public ::testing::Test {
protected:
    // The view host and the chooser are installed before any load can call them. Saved files are
    // sent to the temporary directory. The modified flag is cleared so that IsModified after a
    // load reflects that load alone.
    void SetUp() override
    {
        SetMainViewHost(&view);
        SetYearChooser(&chooser);
        g_strPathSavedFiles = dir.path().c_str();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // The pointers are cleared because the view and the chooser are members and are destroyed with
    // the fixture, and no later code must reach them.
    void TearDown() override
    {
        SetMainViewHost(nullptr);
        SetYearChooser(nullptr);
    }

    // Writes the report of ReportFixture.h for `year` with the writer itself.
    std::string WriteReport(int year, const std::string& name = "TPAR.C01")
    {
        // The file dialog's only queued answer is the target path. The recorded messages and
        // dialog requests are cleared after writing, so a test sees only what its own load shows.
        BuildReport(year);
        PayerListInMemory list(listDir.path());
        const std::string path = dir.File(name);
        svc.files.answers = {path.c_str()};
        GenerateReportFile();
        // If the write fails, every later read in the test would check nothing, so the write is
        // expected to succeed here.
        EXPECT_EQ(g_bC01Written, 1);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        return path;
    }
    std::string WriteBytes(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        // Binary mode keeps the bytes exactly as given, so no newline translation can change a
        // record length.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string ReadBytes(const std::string& path)
    {
        std::string bytes;
        // A failed read is reported here and returns an empty string, so the comparison that
        // follows still runs and fails visibly.
        EXPECT_TRUE(ReadWholeFile(path.c_str(), bytes));
        return bytes;
    }
    // As the new-file flow does: an empty report, then the reader.
    void Load(const std::string& path, int answer = IDNO)
    {
        // The report is emptied first, as before a new file. The single queued answer replies to
        // the year question: IDNO keeps the file's year, and IDYES runs the chooser.
        ResetReport();
        g_nDataSource = 5;
        svc.messages.shown.clear();
        svc.messages.answers = {answer};
        svc.files.answers = {path.c_str()};
        LoadTparFile();
    }
    // Checks the loaded-file copies (the loaded flag, the file's year, and the sender and payer
    // arrays). A refused or cancelled load must leave all of them empty.
    void ExpectCopiesEmpty()
    {
        EXPECT_EQ(g_strC01Loaded, "");
        EXPECT_EQ(g_strC01Year, "");
        for (const CString& s : g_astrSenderC01)
            EXPECT_EQ(s, "");
        for (const CString& s : g_astrPayerC01)
            EXPECT_EQ(s, "");
    }

    ScopedRecordingServices svc;
    // Fixes the current time for the whole test, so anything stamped with the time comes out the
    // same on every run.
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir dir;
    TempDir listDir;
    CountingView view;
    ScriptedYearChooser chooser;
};

TEST_F(ReaderTest, ReadsBackWhatThe996WriterWrote)
{
    const std::string path = WriteReport(2023);
    Load(path);

    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  "This TPAR.C01 file has a Year ended 30 June 2023. \n\nDo you want to change the Year?", kLoaded3}));
    // Only the button bits are compared, so this checks that the year question offers exactly Yes
    // and No.
    EXPECT_EQ(svc.messages.shown[0].type & MB_TYPEMASK, unsigned(MB_YESNO));
    EXPECT_EQ(g_strYearEnded, "2023");
    EXPECT_EQ(g_nYearEnded, 2023);
    EXPECT_EQ(g_strYearPrevious, "2022");
    // For a 2023 file the bounds fall one day outside the financial year on each side: 30 June
    // 2022 and 1 July 2023.
    EXPECT_EQ(g_nYearLowBound, *DaySerialFromDate(2022, 6, 30));
    EXPECT_EQ(g_nYearHighBound, *DaySerialFromDate(2023, 7, 1));
    EXPECT_EQ(g_strSourcePathName, path.c_str());
    EXPECT_EQ(g_strSourceFileName, "TPAR.C01");
    EXPECT_EQ(g_strSourceFolder, dir.path().c_str());
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_EQ(g_bPayeesChanged, 1);
    // The three payees and their three transactions take ids 1 to 3, so the next id handed out
    // continues from 3.
    EXPECT_EQ(g_nLastPayeeId, 3);
    EXPECT_EQ(g_nLastTransId, 3);

    ASSERT_EQ(g_mapPayees.size(), 3u);
    const CCards& a = g_mapPayees[1];
    EXPECT_EQ(a.m_strIndividual, "yes");
    EXPECT_EQ(a.m_strSurname, "Smith");
    EXPECT_EQ(a.m_strFirstName, "John");
    EXPECT_EQ(a.m_strSecondName, "Paul");
    EXPECT_EQ(a.m_strEntityName, "");
    EXPECT_EQ(a.m_strTradingName, "Smith Carpentry");
    EXPECT_EQ(a.m_strAbn, "83914571673");
    EXPECT_EQ(a.m_strPostcode, "0800");
    EXPECT_EQ(a.m_strBsb, "012345");
    EXPECT_EQ(a.m_strAccountNumber, "000000123");
    EXPECT_EQ(a.m_nGross, 1234);
    EXPECT_EQ(a.m_nGst, 112);
    EXPECT_EQ(a.m_nTaxWithheld, 0);
    EXPECT_EQ(a.m_nHasGross, 1);
    EXPECT_EQ(a.m_strPaymentType, "PAYMENT");
    EXPECT_EQ(a.m_strEmail, "john@example.com");
    EXPECT_EQ(a.m_strStatementBySupplier, "Y");
    EXPECT_EQ(a.m_strOriginal, "yes");
    EXPECT_EQ(a.m_strCardType, "Supplier");
    EXPECT_EQ(a.m_strCheckStatus, "1");
    EXPECT_EQ(a.m_strInclude, "1");
    EXPECT_EQ(a.m_nNoAddress, 0);

    const CCards& b = g_mapPayees[2];
    EXPECT_EQ(b.m_strIndividual, "no");
    EXPECT_EQ(b.m_strEntityName, "Acme Builders Pty Ltd");
    EXPECT_EQ(b.m_strSurname, "");
    EXPECT_EQ(b.m_strAddressLine2, "Unit 7");
    EXPECT_EQ(b.m_strPhone, "");
    EXPECT_EQ(b.m_strAccountNumber, "234567890");
    EXPECT_EQ(b.m_nTaxWithheld, 1000);
    EXPECT_EQ(b.m_strOriginal, "no");

    const CCards& g = g_mapPayees[3];
    EXPECT_EQ(g.m_strPaymentType, "GRANT");
    EXPECT_EQ(g.m_strGrantDay, "01");
    EXPECT_EQ(g.m_strGrantMonth, "07");
    EXPECT_EQ(g.m_strGrantYear, "2023");
    EXPECT_EQ(g.m_strGrantName, "Regional Arts Grant");
    EXPECT_EQ(g.m_nNoAddress, 1);
    EXPECT_EQ(g.m_strPostcode, "");   // no address line 1: the rest is not read
    EXPECT_EQ(g.m_strBsb, "");
    EXPECT_EQ(g.m_strAccountNumber, "");

    // One transaction each: 30 June of the year, the grant on its own date.
    ASSERT_EQ(a.m_mapTrans.size(), 1u);
    const Ctran& t = a.m_mapTrans.at(1);
    EXPECT_EQ(t.m_nPayeeId, 1);
    EXPECT_DOUBLE_EQ(t.m_dDate, SecondsOf(2023, 6, 30));
    EXPECT_EQ(t.m_nDateSerial, *DaySerialFromDate(2023, 6, 30));
    EXPECT_EQ(t.m_nTransType, 31);
    EXPECT_EQ(t.m_strChequeId, "0");
    EXPECT_EQ(t.m_strMemo, "0");
    EXPECT_DOUBLE_EQ(t.m_dGross, 1234.0);
    EXPECT_DOUBLE_EQ(t.m_dGst, 112.0);
    EXPECT_EQ(t.m_strInclude, "1");
    EXPECT_EQ(t.m_strMethod, "Other");
    EXPECT_EQ(t.m_strSignFlag, "0");
    // The grant's transaction is dated on the grant day (1 July 2023), but its day serial stays at
    // 30 June of the report year.
    EXPECT_DOUBLE_EQ(g.m_mapTrans.at(3).m_dDate, SecondsOf(2023, 7, 1));
    EXPECT_EQ(g.m_mapTrans.at(3).m_nDateSerial, *DaySerialFromDate(2023, 6, 30));

    // The loaded-file copies, not the report's own sender and payer.
    EXPECT_EQ(g_strC01Loaded, "Yes");
    EXPECT_EQ(g_strC01Year, "2023");
    EXPECT_EQ(g_astrSenderC01[0], "Borsley Lodgement Services");
    EXPECT_EQ(g_astrSenderC01[1], "51824753556");
    EXPECT_EQ(g_astrSenderC01[6], "800 ");   // as read
    EXPECT_EQ(g_astrSenderC01[14], "Jane Citizen");
    EXPECT_EQ(g_astrSenderC01[15], "0299998888");
    EXPECT_EQ(g_astrSenderC01[17], "jane@example.com");
    EXPECT_EQ(g_astrSenderC01[19], "checked");
    EXPECT_EQ(g_astrPayerC01[0], "Quillon Test Pty Ltd");
    EXPECT_EQ(g_astrPayerC01[3], "001");
    EXPECT_EQ(g_astrPayerC01[17], "sam@example.com");
    // The copy keeps the file's empty field, while the report's own payer block keeps its
    // "checked". The load fills only the copies.
    EXPECT_EQ(g_astrPayerC01[19], "");
    EXPECT_EQ(g_astrPayerReport[0], "Quillon Test Pty Ltd");
    EXPECT_EQ(g_astrPayerReport[19], "checked");
    // The report's own sender and payer names stay empty: nothing from the file reaches them until
    // the user takes the copies over.
    EXPECT_EQ(g_strSenderName, "");
    EXPECT_EQ(g_strPayerName, "");
}

// A report file whose last save was killed midway: reading it says so, who
// saved and when, and that the file keeps its old version inside it, before
// anything is read.  Yes reads the file as it is (here the new version, whole:
// the kill came after its last byte); No reads the file as it was (the old
// bytes in its tail), the file still named as itself; Cancel reads nothing
// (the report stays empty, with no other message).
TEST_F(ReaderTest, AFileWhoseLastSaveDidNotFinishIsReadOnlyWhenTheUserSaysSo)
{
    using namespace openedafterkilledsave;
    // Every case is built from the same 2017 report, which serves as the new version written by
    // the killed save.
    const SydneyTime sydney;
    const std::string newer = ReadBytes(WriteReport(2017, "newer.C01"));
    const struct {
        int answer;
        uid_t uid;
        std::string user;
        const char* who;
        // Each case queues one answer to the killed-save question. The year then shows which
        // version was read: 2017 for the new version, 2023 for the old one, and 0 when nothing was
        // read.
        int year;   // of the report read: 2017 the new version, 2023 the old one, 0 none
    } cases[] = {
        {IDYES, 4711, "bea", "bea", 2017},
        {IDNO, 4713, "", "user 4713", 2023},
        {IDCANCEL, 4711, "bea", "bea", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string name = "TPAR " + std::to_string(c.answer) + ".C01";
        const std::string path = WriteReport(2023, name);
        // The case depends on the file having a second name before the save is killed, so the link
        // is asserted to succeed.
        ASSERT_EQ(link(path.c_str(), dir.File("second name of " + name).c_str()), 0);   // a save in place
        ASSERT_TRUE(killedsave::KillSaveMidway(path, newer, killedsave::KillAt::Flush));
        // The file is stamped with the saving user. With an empty user name the question names the
        // user by number instead, for example "user 4713".
        ASSERT_TRUE(Restamp(path, c.uid, c.user));

        ResetReport();
        g_nDataSource = 5;
        svc.messages.shown.clear();
        svc.messages.answers = {c.answer, IDNO};   // what to open; then keep its year
        svc.files.answers = {path.c_str()};
        LoadTparFile();
        const std::vector<CString> texts = svc.messages.Texts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], AskedOfKilledSave(path.c_str(), c.who));
        // MB_DEFBUTTON3 with Yes, No and Cancel makes Cancel the default button, so pressing Enter
        // reads nothing.
        EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3));
        EXPECT_EQ(g_nYearEnded, c.year);
        // Both versions hold three payees, so Yes and No alike read three, and Cancel reads none.
        EXPECT_EQ(g_mapPayees.size(), c.year != 0 ? 3u : 0u);
        if (c.year == 0) {
            // After Cancel the year question is never asked, so the killed-save question is the
            // only message.
            EXPECT_EQ(texts.size(), 1u);
        }
    }
}

TEST_F(ReaderTest, ReadsThe704LayoutAsPaymentsOnly)
{
    // A 2017 report is written in the 704-byte layout. The fields that layout lacks come out at
    // their defaults: a payment, statement "N", no email and no grant.
    Load(WriteReport(2017));
    ASSERT_EQ(g_mapPayees.size(), 3u);
    EXPECT_EQ(g_nYearEnded, 2017);
    for (auto& [id, c] : g_mapPayees) {
        EXPECT_EQ(c.m_strPaymentType, "PAYMENT");
        EXPECT_EQ(c.m_strStatementBySupplier, "N");
        EXPECT_EQ(c.m_strEmail, "");
        EXPECT_EQ(c.m_strGrantName, "");
        EXPECT_EQ(c.m_strGrantDay, "");
        EXPECT_DOUBLE_EQ(c.m_mapTrans.begin()->second.m_dDate, SecondsOf(2017, 6, 30));
    }
    EXPECT_EQ(g_mapPayees[1].m_strOriginal, "yes");
    EXPECT_EQ(g_mapPayees[3].m_nGross, 20000);
}

TEST_F(ReaderTest, WriteReadWriteGivesTheSameBytes)
{
    // the last year of each layout and the first of the next, and one between
    for (int year : {2017, 2018, 2023, 2024, 2025}) {
        // The layout is written for each year, loaded, and then written again from what was
        // loaded.
        const std::string first = WriteReport(year, "first.C01");
        Load(first);
        ASSERT_EQ(g_mapPayees.size(), 3u);
        // The user takes the file's sender and payer into the report.
        const auto sender = SenderFields();
        // The 18 sender fields and 21 payer fields are copied from the loaded-file copies into the
        // report, as the user would take them. Without this the second write would carry the
        // report's own empty sender and payer, and the bytes would differ.
        for (size_t i = 0; i < 18; ++i)
            *sender[i] = g_astrSenderC01[i];
        const auto payer = PayerBlock();
        for (size_t i = 0; i < 21; ++i)
            *payer[i] = g_astrPayerC01[i];
        // All three payees are marked as included, so the second file holds as many payee records
        // as the first.
        g_nPayeesIncluded = 3;
        PayerListInMemory list(listDir.path());
        const std::string second = dir.File("second.C01");
        svc.files.answers = {second.c_str()};
        GenerateReportFile();
        EXPECT_EQ(ReadBytes(second), ReadBytes(first)) << year;
    }
}

// An "FPAIVV03.0" file built from the layout: each grant's NANE indicator is
// read from position 961, and the report it starts writes the same file again.
TEST_F(ReaderTest, AnFPAIVV03FileKeepsEachNaneIndicatorAndIsWrittenBackByteForByte)
{
    for (const char* nane : {"", "Y", "N", "U"}) {
        SCOPED_TRACE(std::string("NANE \"") + nane + "\"");
        // The empty indicator is tested too, and it must also read back and write back unchanged.
        const std::string bytes = ExpectedFileNane("2025", nane);
        Load(WriteBytes("nane.C01", bytes));
        ASSERT_EQ(g_mapPayees.size(), 3u);
        EXPECT_EQ(svc.messages.Texts().back(), kLoaded3);
        EXPECT_EQ(g_nYearEnded, 2025);
        EXPECT_EQ(g_mapPayees[3].m_strPaymentType, "GRANT");
        // Only the grant, payee 3, takes the indicator. The two payments read an empty one.
        EXPECT_EQ(g_mapPayees[3].GetNane(), nane);
        EXPECT_EQ(g_mapPayees[1].GetNane(), "");
        EXPECT_EQ(g_mapPayees[2].GetNane(), "");

        const auto sender = SenderFields();
        for (size_t i = 0; i < 18; ++i)
            *sender[i] = g_astrSenderC01[i];
        const auto payer = PayerBlock();
        for (size_t i = 0; i < 21; ++i)
            *payer[i] = g_astrPayerC01[i];
        g_nPayeesIncluded = 3;
        PayerListInMemory list(listDir.path());
        const std::string again = dir.File(std::string("again") + nane + ".C01");
        svc.files.answers = {again.c_str()};
        GenerateReportFile();
        EXPECT_EQ(ReadBytes(again), bytes);
    }
}

TEST_F(ReaderTest, ANaneIndicatorTheFileCannotHoldIsRefused)
{
    const std::string good = ExpectedFileNane("2025", "Y");
    // Record 7 is the third payee, the grant. Offset 960 counted from zero is position 961 of the
    // record.
    const size_t at = 7 * 996 + 960;   // the grant's NANE indicator
    // Lowercase 'y' is refused like the rest, so the reader does not fold case.
    for (const char bad : {'X', 'y', '0', '\t'}) {
        SCOPED_TRACE(int(bad));
        std::string bytes = good;
        bytes[at] = bad;
        // The copies are filled beforehand, so ExpectCopiesEmpty proves that the refusal cleared
        // them.
        g_strC01Loaded = "Yes";
        g_astrSenderC01[0] = "earlier sender";
        Load(WriteBytes("bad.C01", bytes));
        EXPECT_EQ(svc.messages.Texts().back(), kErrorInFile);
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(g_nYearEnded, 0);
        ExpectCopiesEmpty();
    }
    // A payment's indicator is read as it stands (Check All then tells of it).
    std::string payment = good;
    // Record 5 is the first payee, a payment, and its indicator is changed from the grant's "Y" to
    // "N".
    payment[5 * 996 + 960] = 'N';
    Load(WriteBytes("payment.C01", payment));
    ASSERT_EQ(g_mapPayees.size(), 3u);
    EXPECT_EQ(g_mapPayees[1].GetNane(), "N");
    EXPECT_EQ(g_mapPayees[3].GetNane(), "Y");
}

TEST_F(ReaderTest, AnFPAIVV02FileHasNoNaneIndicator)
{
    // position 961 is its filler: whatever stands there is not read
    std::string bytes = ExpectedFile996("2024");
    // Both the grant's record and a payment's record get bytes at that position, so neither record
    // may be read for an indicator.
    bytes[7 * 996 + 960] = 'Y';
    bytes[5 * 996 + 960] = 'X';
    Load(WriteBytes("v02.C01", bytes));
    ASSERT_EQ(g_mapPayees.size(), 3u);
    for (const auto& [id, payee] : g_mapPayees)
        EXPECT_EQ(payee.GetNane(), "") << id;
}

TEST_F(ReaderTest, FailuresShowTheirTextResetAndKeepNothingOfTheFile)
{
    const std::string good = ReadBytes(WriteReport(2023));
    std::string badYear = good;
    // Four bytes at offset 33 of the first header hold the year, as the 2026 test also uses.
    // "20X3" makes the year non-numeric.
    badYear.replace(33, 4, "20X3");
    std::string blankBsb = good;
    // Six bytes at 625 of record 6, the second payee, are its BSB. Blanking them must refuse the
    // file.
    blankBsb.replace(6 * 996 + 625, 6, "      ");
    std::string writerNegative = good;
    // A minus sign inside the zero padding, rather than first, is refused. Compare "-0000000005",
    // which loads as -5.
    writerNegative.replace(5 * 996 + 640, 11, "000000000-5");
    std::string crlf;
    // Each 996-byte record is followed by CR LF, so the file is a sequence of 998-byte lines and
    // no recognised layout fits.
    for (size_t i = 0; i < good.size(); i += 996)
        crlf += good.substr(i, 996) + "\r\n";

    struct Case {
        const char* name;
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", dir.File("missing.C01"), "ERROR: Cannot open file"},
        {"empty file", WriteBytes("empty.C01", ""), kNotReportFile},
        {"other record length", WriteBytes("other.C01", "123" + std::string(120, ' ')), kNotReportFile},
        {"996 with a 704 length", WriteBytes("mixed.C01", "996" + std::string(704 * 2 - 3, ' ')), kNotReportFile},
        {"records on CR LF lines", WriteBytes("crlf.C01", crlf), kNotReportFile},
        {"year not a number", WriteBytes("year.C01", badYear), kErrorInFile},
        {"blank BSB", WriteBytes("bsb.C01", blankBsb), kErrorInFile},
        {"negative in the old writer's form", WriteBytes("neg.C01", writerNegative), kErrorInFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A payer and sender offered from an earlier file must not survive a refused one.
        g_strC01Loaded = "Yes";
        g_astrSenderC01[0] = "earlier sender";
        g_astrPayerC01[0] = "earlier payer";
        view.refreshes = 0;
        ResetReport();
        // The year is set beforehand, so the check that it is empty afterwards shows that the
        // failure reset it.
        g_strYearEnded = "2020";
        svc.messages.shown.clear();
        svc.messages.answers = {IDNO};
        svc.files.answers = {c.path.c_str()};
        LoadTparFile();

        EXPECT_EQ(svc.messages.Texts().back(), c.message);
        EXPECT_TRUE(g_mapPayees.empty());
        // Every failure leaves the report empty and the year cleared, and the main view is not
        // refreshed.
        EXPECT_EQ(g_strYearEnded, "");
        EXPECT_EQ(g_nYearEnded, 0);
        EXPECT_EQ(g_astrPayerReport[0], "");
        EXPECT_EQ(view.refreshes, 0);
        ExpectCopiesEmpty();
    }
}

TEST_F(ReaderTest, AFileCutAtItsFirstLineFeedCarriesNoData)
{
    const std::string good = ReadBytes(WriteReport(2023));
    std::string lines;
    // The first case puts a line feed after every record. The second keeps only the first header
    // record. Both leave one 996-byte record before any line feed.
    for (size_t i = 0; i < good.size(); i += 996)
        lines += good.substr(i, 996) + "\n";
    for (const std::string& bytes : {lines, good.substr(0, 996)}) {
        const std::string path = WriteBytes("one.C01", bytes);
        ResetReport();
        // The sender name is filled beforehand, to show that this path neither asks the year nor
        // resets the report.
        g_strSenderName = "kept";
        view.refreshes = 0;
        svc.messages.shown.clear();
        svc.files.answers = {path.c_str()};
        LoadTparFile();
        EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNoData}));   // no year question
        EXPECT_EQ(g_strSenderName, "kept");                                 // not reset
        EXPECT_EQ(view.refreshes, 0);
        EXPECT_EQ(g_strC01Loaded, "");
    }
}

TEST_F(ReaderTest, HeadersOnlyAsksTheYearAndLoadsNothing)
{
    // A report with headers and no payees is written straight with the 996 writer. The file
    // dialog's queued answer gives that writer its path.
    BuildEmptyReport(2023);
    PayerListInMemory list(listDir.path());
    svc.files.answers = {dir.File("empty.C01").c_str()};
    WriteReportFile996();
    Load(dir.File("empty.C01"));
    // Two messages appear: the year question, then kNoData.
    EXPECT_EQ(svc.messages.Texts().size(), 2u);
    EXPECT_EQ(svc.messages.Texts().back(), kNoData);
    EXPECT_EQ(g_strC01Loaded, "Yes");
    EXPECT_EQ(g_astrSenderC01[0], "Borsley Lodgement Services");
    // The copies are loaded and the view is refreshed, but with no payees the document is not
    // marked modified.
    EXPECT_EQ(view.refreshes, 1);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(ReaderTest, GrantOn31FebruaryKeeps30June)
{
    std::string bytes = ReadBytes(WriteReport(2023));
    // Eight bytes at 674 of the grant's record hold its date as day, month and year digits. 31
    // February is not a date.
    bytes.replace(7 * 996 + 674, 8, "31022023");
    Load(WriteBytes("feb.C01", bytes));
    const CCards& g = g_mapPayees[3];
    EXPECT_EQ(g.m_strGrantDay, "31");
    EXPECT_EQ(g.m_strGrantMonth, "02");
    // The day and month strings are kept as read, but the transaction falls back to 30 June of the
    // year.
    EXPECT_DOUBLE_EQ(g.m_mapTrans.begin()->second.m_dDate, SecondsOf(2023, 6, 30));
}

TEST_F(ReaderTest, ARealNineHundredNinetyNineThousandLoads)
{
    std::string bytes = ReadBytes(WriteReport(2023));
    const size_t rec = 5 * 996;
    // Payee 1's BSB, account and three amount fields are set to their highest six-digit value,
    // which must still load.
    bytes.replace(rec + 625, 6, "999999");
    bytes.replace(rec + 631, 9, "000999999");
    bytes.replace(rec + 640, 11, "00000999999");
    bytes.replace(rec + 651, 11, "00000999999");
    bytes.replace(rec + 662, 11, "00000999999");
    Load(WriteBytes("big.C01", bytes));
    EXPECT_EQ(svc.messages.Texts().back(), kLoaded3);
    const CCards& a = g_mapPayees[1];
    EXPECT_EQ(a.m_strBsb, "999999");
    EXPECT_EQ(a.m_strAccountNumber, "000999999");
    EXPECT_EQ(a.m_nGross, 999999);
    EXPECT_EQ(a.m_nGst, 999999);
    EXPECT_EQ(a.m_nTaxWithheld, 999999);
}

TEST_F(ReaderTest, AmountsTooLargeForTheReportAreRefused)
{
    std::string bytes = ReadBytes(WriteReport(2023));
    // Eleven nines is more than the report's amounts can hold, so the whole file is refused.
    bytes.replace(5 * 996 + 640, 11, "99999999999");
    Load(WriteBytes("huge.C01", bytes));
    EXPECT_EQ(svc.messages.Texts().back(), kErrorInFile);
    EXPECT_TRUE(g_mapPayees.empty());
}

TEST_F(ReaderTest, AYearOutsideTheChooserLoadsWithItsOwnDates)
{
    std::string bytes = ReadBytes(WriteReport(2023));
    // 2026 is written into the year field. The bounds and dates are then derived from that year
    // alone: 30 June 2025, 1 July 2026, and transactions on 30 June 2026.
    bytes.replace(33, 4, "2026");
    g_strYearPrevious = "";
    Load(WriteBytes("2026.C01", bytes));
    EXPECT_EQ(g_strYearEnded, "2026");
    EXPECT_EQ(g_nYearEnded, 2026);
    EXPECT_EQ(g_nYearLowBound, *DaySerialFromDate(2025, 6, 30));
    EXPECT_EQ(g_nYearHighBound, *DaySerialFromDate(2026, 7, 1));
    EXPECT_DOUBLE_EQ(g_mapPayees[1].m_mapTrans.begin()->second.m_dDate, SecondsOf(2026, 6, 30));
}

TEST_F(ReaderTest, ChangingTheYearUsesTheChoosersYear)
{
    const std::string path = WriteReport(2023);

    // The chooser's 2020 replaces the year, so transactions move to 30 June 2020. g_strC01Year
    // still records the file's own 2023.
    chooser.year = "2020";
    Load(path, IDYES);
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(g_nYearEnded, 2020);
    EXPECT_EQ(g_strYearEnded, "2020");
    EXPECT_EQ(g_strC01Year, "2023");
    EXPECT_DOUBLE_EQ(g_mapPayees[1].m_mapTrans.begin()->second.m_dDate, SecondsOf(2020, 6, 30));
    EXPECT_EQ(svc.messages.Texts().back(), CString(kLoaded3) + kDatesChanged);

    // Cancel in the chooser: the file's year.
    chooser.year = "";
    Load(path, IDYES);
    EXPECT_EQ(g_nYearEnded, 2023);
    EXPECT_EQ(g_strYearEnded, "2023");
    EXPECT_EQ(svc.messages.Texts().back(), CString(kLoaded3) + kDatesChanged);
}

TEST_F(ReaderTest, RecordsAreReadByTheirOwnFieldsOnly)
{
    std::string bytes = ReadBytes(WriteReport(2023));
    const size_t r1 = 5 * 996, r2 = 6 * 996, r3 = 7 * 996;
    // Payee 1: a blank surname makes an entity, whatever the given names hold.
    bytes.replace(r1 + 20, 30, std::string(30, ' '));
    // Payee 2: no address line 1, so the suburb and the rest are not read; an
    // amendment indicator that is neither "O" nor "A" stays as it is.
    bytes.replace(r2 + 480, 38, std::string(38, ' '));
    // Byte 959 of payee 2's record holds the amendment indicator.
    bytes.replace(r2 + 959, 1, "X");
    // Payee 3: an amount with its sign first is a negative amount.
    bytes.replace(r3 + 640, 11, "-0000000005");
    bytes.replace(r3 + 651, 11, "+0000000007");
    Load(WriteBytes("edges.C01", bytes));
    ASSERT_EQ(svc.messages.Texts().back(), kLoaded3);

    const CCards& a = g_mapPayees[1];
    EXPECT_EQ(a.m_strIndividual, "no");
    EXPECT_EQ(a.m_strSurname, "");
    EXPECT_EQ(a.m_strFirstName, "");
    EXPECT_EQ(a.m_strSecondName, "");
    EXPECT_EQ(a.m_strEntityName, "");

    const CCards& b = g_mapPayees[2];
    EXPECT_EQ(b.m_nNoAddress, 1);
    EXPECT_EQ(b.m_strAddressLine1, "");
    EXPECT_EQ(b.m_strAddressLine2, "");
    EXPECT_EQ(b.m_strSuburb, "");
    EXPECT_EQ(b.m_strState, "");
    EXPECT_EQ(b.m_strPostcode, "");
    EXPECT_EQ(b.m_strOriginal, "X");

    const CCards& g = g_mapPayees[3];
    EXPECT_EQ(g.m_nGross, -5);
    // A negative gross sets no has-gross flag, and the transaction carries the negative amount.
    EXPECT_EQ(g.m_nHasGross, 0);
    EXPECT_EQ(g.m_nTaxWithheld, 7);
    EXPECT_DOUBLE_EQ(g.m_mapTrans.at(3).m_dGross, -5.0);
}

TEST_F(ReaderTest, ThePayeeStepContinuesTheTransactionIdsAndKeepsHeldTransactions)
{
    const std::string path = WriteReport(2023);
    CString text;
    int recordLength = 0;
    // TakeTparRecords turns the file's bytes into record text and reports the record length used
    // by ReadPayeeRecord.
    ASSERT_TRUE(TakeTparRecords(ReadBytes(path), text, recordLength));
    ResetReport();
    // Only the high bound is set here, so this test does not exercise the low bound.
    g_nYearHighBound = *DaySerialFromDate(2023, 7, 1);
    // The payee is read as id 1, which is below 40, so the last payee id stays at 40. The new
    // transaction takes 17 + 1 = 18.
    g_nLastPayeeId = 40;
    g_nLastTransId = 17;
    // A transaction already held under id 5 must survive the read beside the new one.
    Ctran held;
    held.m_nTransId = 5;
    held.m_nPayeeId = 1;
    g_mapPayees[1].AddTransaction(held);

    ASSERT_TRUE(ReadPayeeRecord(text, 996, 6, 1));
    EXPECT_EQ(g_nLastPayeeId, 40);   // a payee id read is noted: the last id never goes down
    EXPECT_EQ(g_nLastTransId, 18);
    const CCards& b = g_mapPayees[1];
    EXPECT_EQ(b.m_strEntityName, "Acme Builders Pty Ltd");   // record 6 is the second payee
    ASSERT_EQ(b.m_mapTrans.size(), 2u);
    EXPECT_EQ(b.m_mapTrans.at(18).m_nPayeeId, 1);
    EXPECT_EQ(b.m_mapTrans.count(5), 1u);
}

TEST_F(ReaderTest, CancelledFileDialogOnlyEmptiesTheCopies)
{
    g_strC01Loaded = "Yes";
    g_astrPayerC01[0] = "earlier payer";
    ResetReport();
    g_strSenderName = "kept";
    // An empty answer is a cancelled dialog. No message appears and the report is not reset, but
    // the copies from an earlier file are emptied.
    svc.files.answers = {""};
    LoadTparFile();
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(g_strSenderName, "kept");
    ExpectCopiesEmpty();
    const FileDialogRequest& req = svc.files.requests.back();
    EXPECT_TRUE(req.open);
    // The dialog must open a file and offer this exact filter string.
    EXPECT_EQ(req.filter, "TPAR Files (*.C01)|*.C01|TPAR Files (*.C02)|*.C02|TPAR Files (*.C03)|*.C03|"
                          "TPAR Files (*.tpr)|*.tpr;|All Files (*.*)|*.*||");
}

}   // namespace

TEST_F(ReaderTest, AFileWhoseTotalDoesNotCountItsRecordsIsRefused)
{
    // Fifty payees, built from the layouts; the file-total record counts 56.
    const std::string headers996 = ExpectedHeaders(996, "FPAIVV02.0", "2023");
    const std::vector<std::string> payees = PayeeRecords996(50);
    std::string all;
    for (const std::string& r : payees)
        all += r;
    const std::string whole = headers996 + all + ExpectedFileTotal(996, 56);
    std::string withoutOne = headers996;
    for (size_t i = 0; i < payees.size(); ++i)
        if (i != 19)
            withoutOne += payees[i];
    withoutOne += ExpectedFileTotal(996, 56);
    std::string countNotANumber = whole;
    // The total record's count is the eight bytes at offset 13.
    countNotANumber.replace(whole.size() - 996 + 13, 8, "0000005X");
    const std::string file704 = ExpectedFile704("2017");
    // Removing record 5, the first payee, drops the 704 file from nine records to eight.
    const std::string file704WithoutOne = file704.substr(0, 5 * 704) + file704.substr(6 * 704);

    // Every refusal starts with kErrorInFile and a blank line, followed by the counts that
    // disagree.
    const std::string refused = std::string(kErrorInFile) + "\n\n";
    const struct {
        const char* what;
        std::string bytes;
        std::string message;   // empty: loads
        size_t payees;
    } cases[] = {
        {"whole", whole, "", 50},
        {"one payee record removed", withoutOne,
         refused + "Its file-total record counts 56 records, but the file holds 55.", 0},
        {"cut just before its file-total record", whole.substr(0, whole.size() - 996),
         refused + "The file holds 55 records, but the last of them is not its file-total record.", 0},
        {"a record more than it counts", headers996 + all + payees[0] + ExpectedFileTotal(996, 56),
         refused + "Its file-total record counts 56 records, but the file holds 57.", 0},
        {"a count that is no number", countNotANumber,
         refused + "Its file-total record counts \"0000005X\" records, but the file holds 56.", 0},
        {"headers only, without a file-total record", headers996,
         refused + "The file holds 5 records, but the last of them is not its file-total record.", 0},
        {"704 layout, whole", file704, "", 3},
        {"704 layout, one payee record removed", file704WithoutOne,
         refused + "Its file-total record counts 9 records, but the file holds 8.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_strC01Loaded = "Yes";
        g_astrSenderC01[0] = "earlier sender";
        Load(WriteBytes("total.C01", c.bytes));
        ASSERT_FALSE(svc.messages.Texts().empty());
        EXPECT_EQ(g_mapPayees.size(), c.payees);
        if (c.message.empty()) {
            EXPECT_EQ(svc.messages.Texts().back(),
                      CString::Formatted("Loaded data for %d payees. \n\n", int(c.payees))
                          + "You can now update Sender, Payer and Payee details as necessary.");
            continue;
        }
        // Refused before the year question: the one message, nothing kept.
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.message.c_str()});
        EXPECT_EQ(g_strYearEnded, "");
        ExpectCopiesEmpty();
    }
}

TEST_F(ReaderTest, AFileShortenedOrChangedWhileItIsReadIsRefused)
{
    const std::string whole = ExpectedHeaders(996, "FPAIVV02.0", "2023") + [] {
        std::string all;
        for (const std::string& r : PayeeRecords996(50))
            all += r;
        return all;
    }() + ExpectedFileTotal(996, 56);
    // The same report with the first payee in another suburb.
    std::string rewritten = whole;
    const size_t suburb = rewritten.find("Darwin");
    ASSERT_NE(suburb, std::string::npos);
    // "Darwin" and "Dundee" have the same length, so the rewritten file differs only in content,
    // not in size.
    rewritten.replace(suburb, 6, "Dundee");
    for (const shortened::ReadDamage& damage : shortened::kReadDamages) {
        SCOPED_TRACE(damage.what);
        const std::string path = WriteBytes("damaged.C01", whole);
        // Each kind of damage is set to happen once the file is opened. The load must notice it
        // and show the changed-file text alone.
        const auto change = shortened::DamageOnOpen(damage, rewritten);
        Load(path);
        EXPECT_EQ(change->cuts, 1);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(path.c_str())});
        EXPECT_TRUE(g_mapPayees.empty());
        ExpectCopiesEmpty();
    }
}

TEST_F(ReaderTest, AFileAnotherProgramKeepsWritingIsRefusedAsChanged)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // the open ends, refusing the file as changed while it was read.
    std::string whole = ExpectedHeaders(996, "FPAIVV02.0", "2023");
    for (const std::string& r : PayeeRecords996(5))
        whole += r;
    whole += ExpectedFileTotal(996, 11);
    const std::string path = WriteBytes("written.C01", whole);
    {
        // The writer runs only inside this scope, and its destructor stops it before the messages
        // are checked.
        shortened::ScopedKeptWriting writer(path);
        Load(path);
        EXPECT_FALSE(writer.GaveUp()) << "the open waited until the writer stopped";
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(path.c_str())});
    EXPECT_TRUE(g_mapPayees.empty());
    ExpectCopiesEmpty();
}

TEST_F(ReaderTest, AFileAnotherProgramIsSavingWhenTheWaitEndsIsNotRead)
{
    // Another program holds the file's lock for its save until the user
    // cancels the wait: nothing is read, nothing is kept.
    const std::string path = WriteReport(2023, "busy.C01");
    // The progress log is reset, and the wait is cancelled at its second pump, as a user pressing
    // Cancel would.
    svc.progress.log = {};
    svc.progress.log.cancelAtPump = 2;
    int mapped = 0;
    // The hook counts every mapping of a file. Zero mappings shows the reader never opened the
    // contents while the other program held the lock.
    CMappedFile::SetOpenHookForTests([&](const CString&) { ++mapped; });
    {
        // The exclusive lock is held only while Load runs, then released when the scope ends.
        const beingsaved::HeldLock other(path, LOCK_EX);
        Load(path);
    }
    CMappedFile::SetOpenHookForTests({});
    EXPECT_EQ(mapped, 0);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::InUseText(path.c_str())});
    EXPECT_EQ(svc.progress.log.texts, std::vector<CString>{beingsaved::WaitText(path.c_str())});
    EXPECT_TRUE(g_mapPayees.empty());
    ExpectCopiesEmpty();
}

// A report file read by the reader and written again over itself, as the
// user does when they correct a report: each Generate to that file saves it
// without a question (the program knows the file it wrote); once a colleague
// has changed the file since, the next Generate to it asks first, and Cancel
// keeps the colleague's file.
TEST_F(ReaderTest, AReportFileWrittenOverItselfAsksOnlyOnceAnotherChangedIt)
{
    const std::string path = WriteReport(2023);
    Load(path);
    ASSERT_EQ(g_mapPayees.size(), 3u);
    // The file's sender and payer are taken into the report, so writing it again reproduces the
    // same bytes.
    const auto sender = SenderFields();
    for (size_t i = 0; i < 18; ++i)
        *sender[i] = g_astrSenderC01[i];
    const auto payer = PayerBlock();
    for (size_t i = 0; i < 21; ++i)
        *payer[i] = g_astrPayerC01[i];
    g_nPayeesIncluded = 3;
    PayerListInMemory list(listDir.path());
    const std::string written = ReadBytes(path);
    const CString saved = "TPAR.C01 file for lodgement with ATO has been saved.";
    for (int generate = 1; generate <= 2; ++generate) {
        SCOPED_TRACE(generate);
        svc.messages.shown.clear();
        svc.files.answers = {path.c_str()};
        GenerateReportFile();
        // Each Generate shows two messages, the second reporting the save, and the bytes stay
        // identical: no overwrite question is asked.
        ASSERT_EQ(svc.messages.Texts().size(), 2u);
        EXPECT_EQ(svc.messages.Texts()[1], saved);
        EXPECT_EQ(ReadBytes(path), written);
    }
    // a colleague's change of the file
    const std::string theirs = written.substr(0, written.size() - 996);
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << theirs;
    }
    svc.messages.shown.clear();
    // IDOK answers the first message. IDCANCEL answers the question about the changed file, so
    // nothing is written over it.
    svc.messages.answers = {IDOK, IDCANCEL};
    svc.files.answers = {path.c_str()};
    GenerateReportFile();
    ASSERT_EQ(svc.messages.Texts().size(), 2u);
    // The question must begin with the path and the words saying when it was changed. On failure
    // the whole text is printed.
    EXPECT_EQ(svc.messages.Texts()[1].Find("The file " + CString(path) + " was changed on "), 0)
        << svc.messages.Texts()[1].ToStdString();
    EXPECT_EQ(ReadBytes(path), theirs);
}
