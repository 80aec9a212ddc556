// The sender's defaults in the profile and the Update of the report's sender.
#include "SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/SenderOps.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

using testbytes::CleanReportState;

namespace {

// Each test starts and ends with a clean report and an unmodified document, so the IsModified
// checks see only that test's changes.
class SenderOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanReportState();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        CleanReportState();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // The fixture profile's Size() tells the tests how many values were stored.
    ScopedMemoryProfile profile;
};

TEST_F(SenderOpsTest, DefaultsRoundTripAllNineteenValuesUnderTheirNames)
{
    // The value names in slot order, so names[i] is the expected name for slots[i].
    const char* const names[] = {
        "Sender Name",    "Sender ABN",    "Sender SLine 1",  "Sender SLine 2",    "Sender SSuburb",
        "Sender SState",  "Sender SPCode", "Sender SCountry", "Sender PLine 1",    "Sender PLine 2",
        "Sender PSuburb", "Sender PState", "Sender PPCode",   "Sender PCountry",   "Sender Contact",
        "Sender Phone",   "Sender Fax",    "Sender Email",    "Sender Gateway ID",
    };
    SenderSlots slots;
    // The values are distinct, so a swapped name or slot would show up as a mismatch.
    for (int i = 0; i < kSenderSlots; ++i)
        slots[i] = CString::Formatted("value %d", i);
    SaveSenderDefaults(slots);
    // Exactly 19 values are written, one per slot, with nothing extra.
    EXPECT_EQ(profile.profile.Size(), 19u);
    for (int i = 0; i < kSenderSlots; ++i)
        EXPECT_EQ(GetProfile().GetString("User Preferences", names[i]), slots[i]) << names[i];
    EXPECT_EQ(LoadSenderDefaults(), slots);
}

TEST_F(SenderOpsTest, MissingDefaultsReadAsEmpty)
{
    // When no values are stored, every slot loads as empty.
    EXPECT_EQ(LoadSenderDefaults(), SenderSlots());
}

TEST_F(SenderOpsTest, UpdateConfirmsTheSenderAndMarksTheDocument)
{
    SenderSlots slots;
    slots[kSenderName] = "Sam";
    slots[kSenderGatewayId] = "GW";
    // The slots differ from the snapshot before the update. After it, the snapshot matches (see
    // the last check below).
    EXPECT_TRUE(SenderDiffersFromSnapshot(slots));
    UpdateSenderForReport(slots);
    EXPECT_EQ(g_strSenderName, "Sam");
    EXPECT_EQ(g_strSenderGatewayId, "GW");
    // The report array holds the gateway id at index 18 and "checked" at index 19. The step
    // becomes "2".
    EXPECT_EQ(g_astrSenderReport[18], "GW");
    EXPECT_EQ(g_astrSenderReport[19], "checked");
    EXPECT_EQ(g_strStepSender, "2");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_FALSE(SenderDiffersFromSnapshot(slots));

    // The modified flag is cleared first, so the next check proves that a failed update marks the
    // document again. It also sets the step back to "0".
    GetActiveDocument()->SetModifiedFlag(false);
    SenderUpdateFailed();
    EXPECT_EQ(g_strStepSender, "0");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

TEST_F(SenderOpsTest, SameAsPayerTakesThePostalAddressAndEmptiesTheStreet)
{
    g_strPayerName = "Alpha";
    g_strPayerAbn = "51824753556";
    g_strPayerLine1 = "PO Box 9";
    g_strPayerState = "WA";
    g_strPayerPostcode = "6000";
    g_strPayerEmail = "a@b.c";
    SenderSlots current;
    current[kSenderStreetLine1] = "old street";
    current[kSenderGatewayId] = "GW";
    const SenderSlots s = SenderFromPayer(current);
    EXPECT_EQ(s[kSenderName], "Alpha");
    EXPECT_EQ(s[kSenderAbn], "51824753556");
    EXPECT_EQ(s[kSenderPostalLine1], "PO Box 9");
    EXPECT_EQ(s[kSenderPostalState], "WA");
    EXPECT_EQ(s[kSenderPostalPostcode], "6000");
    EXPECT_EQ(s[kSenderEmail], "a@b.c");
    EXPECT_TRUE(s[kSenderStreetLine1].IsEmpty());
    EXPECT_EQ(s[kSenderGatewayId], "GW");
}

}   // namespace
