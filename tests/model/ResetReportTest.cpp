/*
 * Checks the report's global state in three ways: the values held at program start, captured by a
 * global test environment before the first test; the slot order of the sender and payer lists; and
 * which globals ResetReport clears and which it keeps. The reset test first gives nearly every
 * global a non-default value and fills each map, so an emptied or start value afterward can only
 * come from the reset. With no fixture, it puts the kept globals back itself before ending.
 */
#include "model/operations/ResetReport.h"
#include "ModelBuilders.h"
#include "model/report/ReportState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The state as it is when the program starts, taken before any test runs.
struct StartValues {
    // Every default here differs from the value StartsWithItsInitialValues expects. If the capture
    // never ran, that test fails rather than passing on defaults.
    CString fileTitle;
    int sortColumn = 0, sortAscending = 0, sortColumnOther = 0, sortAscendingOther = 0;
    CString toolTips, confirmExit, checkUpdates, url;
    int connectTimeout = 0, transferTimeout = 0;
    int yearEnded = -1;
    bool payeesEmpty = false;
};
StartValues g_start;

// gtest calls this once before the first test, so the copy reflects the globals before any test,
// including the reset test below, changes them.
class CaptureStart : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_start.fileTitle = g_strFileTitle;
        g_start.sortColumn = g_nSortColumn;
        g_start.sortAscending = g_bSortAscending;
        g_start.sortColumnOther = g_nSortColumnOther;
        g_start.sortAscendingOther = g_bSortAscendingOther;
        g_start.toolTips = g_strPrefToolTips;
        g_start.confirmExit = g_strPrefConfirmExit;
        g_start.checkUpdates = g_strPrefCheckUpdates;
        g_start.url = g_strUrlVersionCheck;
        g_start.connectTimeout = g_nConnectTimeout;
        g_start.transferTimeout = g_nTransferTimeout;
        g_start.yearEnded = g_nYearEnded;
        g_start.payeesEmpty = g_mapPayees.empty();
    }
};
// Registration runs during static initialisation, but SetUp runs later, once the tests start.
// gtest owns and deletes the environment, and the pointer is kept only so the call has a place to
// run.
[[maybe_unused]] ::testing::Environment* const g_captureStart = ::testing::AddGlobalTestEnvironment(new CaptureStart);

// Only the URL's scheme and path are checked, not its host.
TEST(ReportState, StartsWithItsInitialValues)
{
    EXPECT_EQ(g_start.fileTitle, "untitled");
    EXPECT_EQ(g_start.sortColumn, 1);
    EXPECT_EQ(g_start.sortAscending, 1);
    EXPECT_EQ(g_start.sortColumnOther, 1);
    EXPECT_EQ(g_start.sortAscendingOther, 1);
    EXPECT_EQ(g_start.toolTips, "1");
    EXPECT_EQ(g_start.confirmExit, "2");
    EXPECT_EQ(g_start.checkUpdates, "2");
    const CString path = "/quillon/versioncheck/release5version.html";
    EXPECT_EQ(g_start.url.Right(path.GetLength()), path);
    EXPECT_EQ(g_start.url.Left(7), "http://");
    EXPECT_EQ(g_start.connectTimeout, 20);
    EXPECT_EQ(g_start.transferTimeout, 30);
    EXPECT_EQ(g_start.yearEnded, 0);
    EXPECT_TRUE(g_start.payeesEmpty);
}

// The spot-checked positions match each entry's place in the sender or payer part of
// SenderAndPayerValues: sender 7 is the street country, sender 18 the gateway id, and payer 20 the
// reference.
TEST(ReportState, SlotListsFollowTheFixedOrder)
{
    const auto sender = SenderFields();
    EXPECT_EQ(sender[0], &g_strSenderName);
    EXPECT_EQ(sender[7], &g_strSenderStreetCountry);
    EXPECT_EQ(sender[18], &g_strSenderGatewayId);
    const auto payer = PayerBlock();
    EXPECT_EQ(payer[0], &g_strPayerName);
    EXPECT_EQ(payer[3], &g_strPayerBranch);
    EXPECT_EQ(payer[13], &g_strPayerSpare1);
    EXPECT_EQ(payer[17], &g_strPayerEmail);
    EXPECT_EQ(payer[18], &g_strPayerSpare5);
    EXPECT_EQ(payer[19], &g_strPayerReserved);
    EXPECT_EQ(payer[20], &g_strPayerRef);
}

// Every sender and payer value of the report, by name.
std::vector<CString*> SenderAndPayerValues()
{
    // Nineteen sender values are followed by twenty-one payer values. A failure index of 0 to 18
    // therefore names a sender value, and 19 to 39 a payer value.
    return {
        &g_strSenderName,
        &g_strSenderAbn,
        &g_strSenderStreetLine1,
        &g_strSenderStreetLine2,
        &g_strSenderStreetSuburb,
        &g_strSenderStreetState,
        &g_strSenderStreetPostcode,
        &g_strSenderStreetCountry,
        &g_strSenderPostalLine1,
        &g_strSenderPostalLine2,
        &g_strSenderPostalSuburb,
        &g_strSenderPostalState,
        &g_strSenderPostalPostcode,
        &g_strSenderPostalCountry,
        &g_strSenderContact,
        &g_strSenderPhone,
        &g_strSenderFax,
        &g_strSenderEmail,
        &g_strSenderGatewayId,
        &g_strPayerName,
        &g_strPayerAbn,
        &g_strPayerTradingName,
        &g_strPayerBranch,
        &g_strPayerLine1,
        &g_strPayerLine2,
        &g_strPayerSuburb,
        &g_strPayerState,
        &g_strPayerPostcode,
        &g_strPayerCountry,
        &g_strPayerContact,
        &g_strPayerPhone,
        &g_strPayerFax,
        &g_strPayerSpare1,
        &g_strPayerSpare2,
        &g_strPayerSpare3,
        &g_strPayerSpare4,
        &g_strPayerEmail,
        &g_strPayerSpare5,
        &g_strPayerReserved,
        &g_strPayerRef,
    };
}

TEST(ResetReport, ClearsTheReportAndKeepsSourceSettingsAndPayerList)
{
    // a report in progress
    g_nYearEnded = 2019;
    g_strYearEnded = "2019";
    g_strYearPrevious = "2018";
    g_nYearLowBound = 43281;
    g_nYearHighBound = 43647;
    g_nDataSource = 3;
    g_bDataFromFile = 1;
    g_strSourcePathName = g_strSourceFile = "/data/co.myo";
    g_strFileTitle = "mine.quillon";
    g_strMyobLoaded = "yes";
    g_strC01Loaded = "Yes";
    g_strC01Year = "2019";
    g_strStepPayer = g_strStepSender = g_strStepPayeeFields = "2";
    g_strStepNoGst = g_strStepDuplicateAbn = g_strStepManualCheck = "2";
    g_strPayeeCheckResult = "1";
    for (CString* value : SenderAndPayerValues())
        *value = "set";
    // The key names the same entry added to g_mapPayers below. The test shows the key is cleared
    // while that payer stays in the list.
    g_strPayerKey = "51824753556001";
    g_astrSenderReport[19] = "checked";
    g_astrPayerReport[20] = "ref";
    g_astrSenderC01[1] = "c01 sender abn";
    g_astrPayerC01[0] = "c01 payer";
    g_astrAdviceNamePart[0] = "Advice";
    g_nLastPayeeId = 5;
    g_nLastTransId = 9;
    g_nSortColumn = 3;
    g_bSortAscending = 0;
    g_nSortColumnOther = 4;
    g_bSortAscendingOther = 0;
    g_anPayeeFieldMark[0] = g_anPayeeFieldMark[26] = 1;
    g_bLoadCancelled = 1;
    g_nLatestVersion = 6001;
    g_bUpdateCheckFailed = 1;
    g_strRunVersion = "6.0.0.1";
    g_strProductVersion = "6.0.0.1";
    g_strC01Summary = "summary";
    g_bC01Written = 1;
    g_bWrongFormat = 1;
    g_strLookupAbn = "lookup";
    g_strChosenFolder = "/out/";
    g_strPathSavedFiles = "/saved";
    g_strPrefConfirmExit = "1";
    // Each map gets one entry, so emptiness after the reset proves the reset cleared it.
    g_mapPayees[1].m_nPayeeId = 1;
    g_mapPayees[1].AddTransaction(modeltest::MakeTran(1, 1, 5.0));
    g_mapAlpha[1] = alpha();
    g_mapAddr[1] = Addr();
    g_mapMemo[1] = Memo();
    g_mapInvoices[1] = CTest1();
    g_mapMyobTrans[1] = Ctran();
    g_mapTransLinks[1] = {1, 2};
    g_mapPayers["51824753556001"].SetName("Payer");

    // Everything above is set before this single call, and everything below is checked after it.
    ResetReport();

    // cleared
    EXPECT_EQ(g_nYearEnded, 0);
    EXPECT_EQ(g_strYearEnded, "");
    EXPECT_EQ(g_strYearPrevious, "");
    EXPECT_EQ(g_nYearLowBound, 0);
    EXPECT_EQ(g_nYearHighBound, 0);
    EXPECT_EQ(g_strSourcePathName, "");
    EXPECT_EQ(g_strSourceFile, "");
    EXPECT_EQ(g_strFileTitle, "Untitled");
    EXPECT_EQ(g_strMyobLoaded, "");
    for (const CString* s : {&g_strStepPayer, &g_strStepSender, &g_strStepPayeeFields, &g_strStepNoGst,
                             &g_strStepDuplicateAbn, &g_strStepManualCheck, &g_strPayeeCheckResult})
        EXPECT_EQ(*s, "");
    const std::vector<CString*> values = SenderAndPayerValues();
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(*values[i], "") << "sender or payer value " << i;
    EXPECT_EQ(g_strPayerKey, "");
    for (const CString& s : g_astrSenderReport)
        EXPECT_EQ(s, "");
    for (const CString& s : g_astrPayerReport)
        EXPECT_EQ(s, "");
    EXPECT_EQ(g_nLastPayeeId, 0);
    EXPECT_EQ(g_nLastTransId, 0);
    // The sort settings go back to 1, the same as their start values.
    EXPECT_EQ(g_nSortColumn, 1);
    EXPECT_EQ(g_bSortAscending, 1);
    EXPECT_EQ(g_nSortColumnOther, 1);
    EXPECT_EQ(g_bSortAscendingOther, 1);
    for (int mark : g_anPayeeFieldMark)
        EXPECT_EQ(mark, 0);
    EXPECT_EQ(g_bLoadCancelled, 0);
    EXPECT_EQ(g_nLatestVersion, 0);
    EXPECT_EQ(g_bUpdateCheckFailed, 0);
    EXPECT_EQ(g_strRunVersion, "");
    EXPECT_EQ(g_strC01Summary, "");
    EXPECT_EQ(g_bWrongFormat, 0);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_TRUE(g_mapAlpha.empty());
    EXPECT_TRUE(g_mapAddr.empty());
    EXPECT_TRUE(g_mapMemo.empty());
    EXPECT_TRUE(g_mapInvoices.empty());
    EXPECT_TRUE(g_mapMyobTrans.empty());
    EXPECT_TRUE(g_mapTransLinks.empty());

    // kept
    EXPECT_EQ(g_nDataSource, 3);
    EXPECT_EQ(g_bDataFromFile, 1);
    EXPECT_EQ(g_strC01Loaded, "Yes");
    EXPECT_EQ(g_strC01Year, "2019");
    EXPECT_EQ(g_astrSenderC01[1], "c01 sender abn");
    EXPECT_EQ(g_astrPayerC01[0], "c01 payer");
    EXPECT_EQ(g_astrAdviceNamePart[0], "Advice");
    EXPECT_EQ(g_bC01Written, 1);
    EXPECT_EQ(g_strLookupAbn, "lookup");
    EXPECT_EQ(g_strChosenFolder, "/out/");
    EXPECT_EQ(g_strPathSavedFiles, "/saved");
    EXPECT_EQ(g_strPrefConfirmExit, "1");
    EXPECT_EQ(g_strProductVersion, "6.0.0.1");
    // ASSERT ends the test unless the list holds exactly one entry, before begin() is
    // dereferenced.
    ASSERT_EQ(g_mapPayers.size(), 1u);
    EXPECT_EQ(g_mapPayers.begin()->second.GetName(), "Payer");

    // put the program-wide values this test changed back as they were
    g_nDataSource = 0;
    g_bDataFromFile = 0;
    g_strC01Loaded.Empty();
    g_strC01Year.Empty();
    g_astrSenderC01[1].Empty();
    g_astrPayerC01[0].Empty();
    g_astrAdviceNamePart[0].Empty();
    g_bC01Written = 0;
    g_strLookupAbn.Empty();
    g_strChosenFolder.Empty();
    g_strPathSavedFiles.Empty();
    g_strPrefConfirmExit = "2";
    g_strProductVersion.Empty();
    g_mapPayers.clear();
}

}   // namespace
