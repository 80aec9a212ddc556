// The six-stage load run: completion, failures that change nothing, Cancel.
#include "import/MyobLoad.h"

#include "MyobTestSupport.h"

#include <gtest/gtest.h>

using namespace myobtest;

namespace {

// The exact completion text; the first test expects it with the unlinked-transactions note
// appended, and the second test expects it without the note, so the two must agree character for
// character with what the run shows.
const char kCompleted[] = "Load process completed! \n\nYou can now update Payer and add Payees to the Report.";
const char kCancelled[] = "Load process Cancelled! \n\nYou will need to start a New Report.";
// Compared byte for byte, including the \x96 byte and the \r\n pairs; the run shows it when the
// builder's version field is changed (the "version" case).
const char kBadVersion[] =
    "Sorry \x96 Quillon has not been tested on this Version company file and so it cannot continue with this "
    "file.\r\n\r\nPlease send an email to support@borsley.com.au advising of this message.\r\n\r\nIf possible "
    "email a zipped copy of the Clearwater file that came \r\nwith your version, or create a new empty file and "
    "send it to Borsley.\r\n\r\nBorsley will then be able to test and include support for this version.";
// One text covers two refusals: a missing alpha table and an alpha table whose root holds no
// records. Note the \n\r order, unlike the \r\n of the version text.
const char kMissing[] = "This file lacks the usual data and therefore the loading process has been aborted.\n\r\n\r"
                        "Please check that this file is in fact a MYOB Company File, and if so, contact Borsley "
                        "Business Solutions.";

// Each test installs recording services for the fixture's lifetime, so message boxes and progress
// windows are captured and counted instead of shown.
class MyobLoadRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Clears whatever the test's load left in the global report. g_nDataSource is zeroed on
        // its own because the cancel test shows that a reset keeps it.
        ResetReport();
        g_nDataSource = 0;
    }
    // Records each shown message with its text and box type, and counts the progress windows
    // opened and closed along with their texts.
    ScopedRecordingServices svc;
};

}   // namespace

TEST_F(MyobLoadRun, CompletedLoadFillsTheReportAndNamesTheUnlinkedTransactions)
{
    TempCompanyFile f(SampleCompany().Build());
    PrepareReportBeforeLoad(f.Path().c_str());
    // The year globals are cleared first, so 2013 and "2013" can only come from the year passed to
    // the run.
    g_nYearEnded = 0;   // the year given to the run is the one used
    g_strYearEnded.Empty();
    ASSERT_EQ(RunMyobLoad(f.Path().c_str(), 2013), MyobLoadResult::Completed);

    ASSERT_EQ(svc.messages.shown.size(), 1u);
    // The note's count of 2 must equal g_nUnlinkedTrans below; the run builds the note from that
    // count.
    EXPECT_EQ(svc.messages.shown[0].text,
              CString(kCompleted)
                  + "\n\nNote: 2 transactions were posted into MYOB without being linked to a "
                    "Card. \n\nNone of these transactions will be included in the TPAR.\n\nSee "
                    "Help for more information");
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(g_strMyobLoaded, "yes");
    EXPECT_EQ(g_nUnlinkedTrans, 2);
    EXPECT_EQ(g_nYearEnded, 2013);
    EXPECT_EQ(g_strYearEnded, "2013");
    EXPECT_EQ(g_strYearPrevious, "2012");
    // 41456 - 41090 = 366; the year-bounds test shows both bound days fall outside, leaving 365
    // days in the year.
    EXPECT_EQ(g_nYearLowBound, 41090);
    EXPECT_EQ(g_nYearHighBound, 41456);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    // The payee that was there stays with its transaction; the cards are added.
    ASSERT_EQ(g_mapPayees.size(), 4u);
    EXPECT_EQ(g_mapPayees.at(5000).m_mapTrans.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(11).m_strInclude, "chosen");
    EXPECT_EQ(g_mapPayees.at(12).m_mapTrans.size(), 3u);
    // The value stays at 5000 even though cards 11 to 13 were added.
    EXPECT_EQ(g_nLastPayeeId, 5000);
    EXPECT_EQ(g_nLastTransId, 904);
    // All seven transactions are stored, including the one outside the year and the two unlinked
    // ones.
    EXPECT_EQ(g_mapMyobTrans.size(), 7u);
    EXPECT_EQ(g_mapMemo.size(), 2u);
    EXPECT_EQ(g_mapInvoices.size(), 3u);
    EXPECT_EQ(g_mapAddr.size(), 3u);    // two and the empty address 0
    EXPECT_EQ(g_mapAlpha.size(), 3u);   // the one there before and two
    // Six stages, six windows, all closed.
    EXPECT_EQ(svc.progress.log.opened, 6);
    EXPECT_EQ(svc.progress.log.closed, 6);
    EXPECT_EQ(svc.progress.log.texts.back(), "Stage 6 of 6 ......\n\n\rLoading data from .myo file...\n\n");
}

TEST_F(MyobLoadRun, WithoutUnlinkedTransactionsTheMessageHasNoNote)
{
    MyobFileBuilder b = SampleCompany();
    // The ctran table is present but its root has no records: the run still completes, shows the
    // no-transactions message first, and adds no note because nothing is unlinked.
    b.ctran().emptyRoot = true;
    TempCompanyFile f(b.Build());
    PrepareReportBeforeLoad(f.Path().c_str());
    ASSERT_EQ(RunMyobLoad(f.Path().c_str(), 2013), MyobLoadResult::Completed);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"There are no Transaction records in this file. \n\r\n\rThere will be no "
                                    "transactions included in the TPAR",
                                    kCompleted}));
}

TEST_F(MyobLoadRun, RefusedLoadsLeaveTheReportExactlyAsItWas)
{
    struct Case {
        const char* what;
        std::function<void(MyobFileBuilder&)> change;
        const char* message;
    };
    // Each case breaks a single table or the version, so refusals are exercised at several
    // different points of the run.
    const Case cases[] = {
        {"alpha missing", [](MyobFileBuilder& b) { b.alpha().present = false; }, kMissing},
        {"alpha without records", [](MyobFileBuilder& b) { b.alpha().emptyRoot = true; }, kMissing},
        {"ctran missing", [](MyobFileBuilder& b) { b.ctran().present = false; }, kMissing},
        {"memo too long", [](MyobFileBuilder& b) { b.memo().records.push_back(MemoRecord(9, std::string(5000, 'm'))); },
         "The MYOB company file could not be loaded.\n\nThe Memo (memo) table is damaged: Memo "
         "String too long.\n\nNothing from this file has been loaded into the report."},
        {"four index levels",
         [](MyobFileBuilder& b) {
             // Four index levels with a capacity of 3 make the inv table refuse with "Level 4 not
             // Supported".
             b.inv().levels = 4;
             b.inv().indexCapacity = 3;
         },
         "The MYOB company file could not be loaded.\n\nThe Purchase (inv) table is damaged: "
         "Level 4 not Supported. Please contact Vendor.\n\nNothing from this file has been "
         "loaded into the report."},
        {"version", [](MyobFileBuilder& b) { b.version = 9; }, kBadVersion},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case, so one case's change never carries into the next.
        MyobFileBuilder b = SampleCompany();
        c.change(b);
        TempCompanyFile f(b.Build());
        PrepareReportBeforeLoad(f.Path().c_str());
        // Taken after preparing and with whole=true, so the comparison covers the saved bytes, the
        // modified flag, every map, the payees and the load globals.
        const std::string before = ReportFingerprint();
        svc.messages.shown.clear();
        // Progress windows opened so far; only the alpha-missing case checks that this count does
        // not grow.
        const int opened = svc.progress.log.opened;
        EXPECT_EQ(RunMyobLoad(f.Path().c_str(), 2013), MyobLoadResult::Failed) << c.what;
        EXPECT_EQ(ReportFingerprint(), before) << c.what;
        ASSERT_EQ(svc.messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(svc.messages.shown[0].text, CString(c.message)) << c.what;
        // Only the alpha-missing case is held to "no window opened". The other cases are refused
        // after at least one stage has run.
        if (std::string(c.what) == "alpha missing") {
            EXPECT_EQ(svc.progress.log.opened, opened);   // no stage ran
        }
    }
    // A file that cannot be opened.
    PrepareReportBeforeLoad("/nonexistent/quillon/company.myo");
    const std::string before = ReportFingerprint();
    svc.messages.shown.clear();
    EXPECT_EQ(RunMyobLoad("/nonexistent/quillon/company.myo", 2013), MyobLoadResult::Failed);
    EXPECT_EQ(ReportFingerprint(), before);
    // An unopenable path gives its own message but follows the same rule: nothing reaches the
    // report.
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"Error opening file - ensure it is not currently in use.\n\n"
                                                          "Nothing from this file has been loaded into the report."}));
}

TEST_F(MyobLoadRun, ARetryAfterARefusedLoadStartsFromTheReportBeforeIt)
{
    // The first file fails in its last stage, after its cards were read.
    MyobFileBuilder bad;
    // The bad file carries card 77, read in an earlier stage, and a single 226-byte zeroed
    // transaction record that stage 6 refuses.
    CardSpec c;
    c.id = 77;
    c.name = "Only In The Bad File";
    bad.cards().records = {CardRecord(c)};
    bad.ctran().records = {std::string(226, '\0')};
    Put32(bad.ctran().records[0], 102, 0xFFFFFFFFu);
    TempCompanyFile badFile(bad.Build());
    TempCompanyFile good(SampleCompany().Build());
    PrepareReportBeforeLoad(badFile.Path().c_str());
    ASSERT_EQ(RunMyobLoad(badFile.Path().c_str(), 2013), MyobLoadResult::Failed);
    // The retry runs on the same report without preparing again; success here with no trace of
    // card 77 shows the failed run left nothing behind.
    ASSERT_EQ(RunMyobLoad(good.Path().c_str(), 2013), MyobLoadResult::Completed);
    EXPECT_EQ(g_mapPayees.count(77), 0u);
    // Four payees means the prepared payee 5000 plus the sample's three cards.
    EXPECT_EQ(g_mapPayees.size(), 4u);
}

TEST_F(MyobLoadRun, CancelInAnyStageResetsTheReportAtOnce)
{
    for (int stage = 1; stage <= 6; ++stage) {
        // A fresh recorder for each stage, so its opened count starts at zero and equals the stage
        // number only if no later stage began.
        ScopedRecordingServices local;
        local.progress.log.cancelInWindow = stage;   // Cancel at the stage's first pump
        TempCompanyFile f(SampleCompany().Build());
        PrepareReportBeforeLoad(f.Path().c_str());
        EXPECT_EQ(RunMyobLoad(f.Path().c_str(), 2013), MyobLoadResult::Cancelled) << stage;
        EXPECT_EQ(local.messages.Texts(), (std::vector<CString>{kCancelled})) << stage;
        EXPECT_EQ(local.progress.log.opened, stage);   // no later stage ran
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_TRUE(g_mapAlpha.empty());
        EXPECT_EQ(g_nYearEnded, 0);
        // PrepareReportBeforeLoad set the source to 3, and the cancel reset keeps it while
        // clearing the payees, alpha entries, year and loaded flag.
        EXPECT_EQ(g_nDataSource, 3);   // kept by the reset
        EXPECT_TRUE(g_strMyobLoaded.IsEmpty());
    }
}
