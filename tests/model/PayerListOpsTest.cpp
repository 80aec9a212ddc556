// The payer list operations behind Add, Edit, Remove and Select for Report, and
// the payer screen's snapshot: what they do to the list, its file, the report's
// payer, the step state and the modified flag.
#include "SavedFileBytes.h"

#include "model/files/PayerList.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/FolderWriteTest.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <filesystem>

using testbytes::CleanReportState;
using testbytes::ReadFileBytes;
using testbytes::TempFolder;

namespace {

// Builds a full set of slots where only the name, ABN and branch vary; the reference is "ref "
// plus the name, so Payer("Alpha", ...) gives "ref Alpha" and tests can tell entries apart by
// reference as well as by name.
PayerSlots Payer(const char* name, const char* abn, const char* branch)
{
    PayerSlots p;
    p[kPayerName] = name;
    p[kPayerAbn] = abn;
    p[kPayerBranch] = branch;
    p[kPayerLine1] = "1 Main St";
    p[kPayerSuburb] = "Perth";
    p[kPayerState] = "WA";
    p[kPayerPostcode] = "6000";
    p[kPayerContact] = "Jo";
    p[kPayerPhone] = "08 9000 0000";
    p[kPayerEmail] = "jo@x.au";
    p[kPayerRef] = CString("ref ") + name;
    return p;
}

class PayerListOpsTest : public ::testing::Test {
protected:
    // Each test starts with an empty report state, the list folder pointed at its own temporary
    // folder, and an unmarked document, so no test sees another's list file or flag.
    void SetUp() override
    {
        CleanReportState();
        g_strPathPayerList = CString(folder.path);
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // The hook is cleared because one left set would make PayerListFolderWritable fail in
        // every later test.
        SetFolderWriteTestHook(nullptr);
        CleanReportState();
        g_strPathPayerList.Empty();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    bool Modified() const { return GetActiveDocument()->IsModified(); }
    // Reads the list back from the file on disk, not from g_mapPayers, so the checks show what was
    // actually written.
    PayerMap FileList() const { return ReadPayerListBytes(ReadFileBytes(PayerListFilePath())); }

    TempFolder folder;
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(PayerListOpsTest, AddStoresUnderAbnAndBranchAndLeavesTheReportAlone)
{
    g_strPayerName = "Report's own payer";
    // The list key is the 11-digit ABN followed by the 3-digit branch: "53004085616" and "001"
    // give "53004085616001", as the key check after the first add shows.
    g_strPayerKey = "53004085616001";
    // Kept so the check near the end of the test can show that an add to the list leaves the
    // report's own payer slots exactly as they were.
    const PayerSlots before = ReportPayerSlots();

    EXPECT_EQ(AddPayerToList(Payer("Alpha", "51824753556", "001")), PayerListChange::Stored);
    EXPECT_EQ(g_strPayerEditKey, "51824753556001");
    ASSERT_EQ(FileList().count("51824753556001"), 1u);
    EXPECT_EQ(FileList().at("51824753556001").m_strName, "Alpha");
    EXPECT_EQ(FileList().at("51824753556001").m_strRef, "ref Alpha");
    EXPECT_EQ(ReportPayerSlots(), before);
    EXPECT_EQ(g_strPayerKey, "53004085616001");
    EXPECT_FALSE(Modified());
}

TEST_F(PayerListOpsTest, AddOfATakenKeyStoresNothing)
{
    ASSERT_EQ(AddPayerToList(Payer("Alpha", "51824753556", "001")), PayerListChange::Stored);
    // The file's bytes are kept to prove that a Duplicate result rewrote nothing.
    const std::string file = ReadFileBytes(PayerListFilePath());
    // Cleared so a refused add can be shown not to set the edit key.
    g_strPayerEditKey.Empty();
    EXPECT_EQ(AddPayerToList(Payer("Other", "51824753556", "001")), PayerListChange::Duplicate);
    EXPECT_EQ(g_mapPayers.at("51824753556001").m_strName, "Alpha");
    EXPECT_EQ(ReadFileBytes(PayerListFilePath()), file);
    EXPECT_TRUE(g_strPayerEditKey.IsEmpty());
    // The same ABN with another branch makes another key, so it is stored beside the first entry.
    EXPECT_EQ(AddPayerToList(Payer("Branch 2", "51824753556", "002")), PayerListChange::Stored);
    EXPECT_EQ(FileList().size(), 2u);
}

TEST_F(PayerListOpsTest, EditReKeysAndRefusesAnotherEntrysKey)
{
    AddPayerToList(Payer("Alpha", "51824753556", "001"));
    AddPayerToList(Payer("Beta", "53004085616", "001"));

    // new branch: the entry moves to its new key
    EXPECT_EQ(EditPayerInList("51824753556001", Payer("Alpha", "51824753556", "003")), PayerListChange::Stored);
    // The old key is gone, so an edit that changes the branch moves the entry rather than copying
    // it.
    EXPECT_EQ(g_mapPayers.count("51824753556001"), 0u);
    EXPECT_EQ(g_mapPayers.at("51824753556003").m_strBranch, "003");
    EXPECT_EQ(g_strPayerEditKey, "51824753556003");
    EXPECT_EQ(FileList().count("51824753556003"), 1u);
    EXPECT_EQ(FileList().size(), 2u);

    // the ABN and branch of another entry: refused, nothing changes
    const std::string file = ReadFileBytes(PayerListFilePath());
    // The new ABN and branch form Beta's key, so the edit is refused and both entries keep their
    // names.
    EXPECT_EQ(EditPayerInList("51824753556003", Payer("Alpha", "53004085616", "001")), PayerListChange::Duplicate);
    EXPECT_EQ(g_mapPayers.at("53004085616001").m_strName, "Beta");
    EXPECT_EQ(g_mapPayers.at("51824753556003").m_strName, "Alpha");
    EXPECT_EQ(ReadFileBytes(PayerListFilePath()), file);

    // same key, other fields
    EXPECT_EQ(EditPayerInList("53004085616001", Payer("Beta Two", "53004085616", "001")), PayerListChange::Stored);
    EXPECT_EQ(FileList().at("53004085616001").m_strName, "Beta Two");
    EXPECT_FALSE(Modified());   // the report was not touched
}

TEST_F(PayerListOpsTest, EditOfTheReportsPayerCarriesTheReportAlong)
{
    AddPayerToList(Payer("Alpha", "51824753556", "001"));
    ASSERT_TRUE(SelectPayerForReport("51824753556001"));
    // The flag is cleared after the select so that the later Modified check shows the edit itself
    // marked the document.
    GetActiveDocument()->SetModifiedFlag(false);
    // The payer screen's first snapshot slot is kept; the edit updates the report's payer but
    // leaves this slot as it was.
    const CString snapshot0 = g_astrPayerReport[0];

    EditPayerInList("51824753556001", Payer("Alpha New", "51824753556", "002"));
    EXPECT_EQ(g_strPayerKey, "51824753556002");
    EXPECT_EQ(g_strPayerName, "Alpha New");
    EXPECT_EQ(g_strPayerBranch, "002");
    EXPECT_EQ(g_strPayerRef, "ref Alpha New");
    EXPECT_EQ(g_astrPayerReport[0], snapshot0);   // shown as a change on the payer screen
    EXPECT_TRUE(Modified());

    // Set to 2 beforehand so that a result of 0 proves the match found the new key.
    g_nPayerLookupResult = 2;
    MatchPayerWithList();
    EXPECT_EQ(g_nPayerLookupResult, 0);
}

TEST_F(PayerListOpsTest, SelectForReportSetsThePayerTheStepAndTheFlag)
{
    AddPayerToList(Payer("Alpha", "51824753556", "001"));
    // Set before the select to show that selecting overwrites only the fields the list holds.
    g_strPayerSpare1 = "spare stays";
    EXPECT_TRUE(SelectPayerForReport("51824753556001"));
    EXPECT_EQ(g_strPayerKey, "51824753556001");
    EXPECT_EQ(g_strPayerName, "Alpha");
    EXPECT_EQ(g_strPayerAbn, "51824753556");
    EXPECT_EQ(g_strPayerEmail, "jo@x.au");
    EXPECT_EQ(g_strPayerRef, "ref Alpha");
    EXPECT_EQ(g_strPayerSpare1, "spare stays");
    // The payer step is set to "2" by the select.
    EXPECT_EQ(g_strStepPayer, "2");
    EXPECT_TRUE(Modified());
    MatchPayerWithList();
    EXPECT_EQ(g_nPayerLookupResult, 0);

    // unchanged payer: still marks the document
    GetActiveDocument()->SetModifiedFlag(false);
    EXPECT_TRUE(SelectPayerForReport("51824753556001"));
    EXPECT_TRUE(Modified());
}

TEST_F(PayerListOpsTest, LookupsNeverCreateEntries)
{
    // An unknown key gives null and a false select, and neither may add an entry to g_mapPayers.
    EXPECT_EQ(FindPayer("nope"), nullptr);
    EXPECT_FALSE(SelectPayerForReport("nope"));
    EXPECT_TRUE(g_mapPayers.empty());
    EXPECT_TRUE(g_strPayerKey.IsEmpty());
    EXPECT_TRUE(g_strStepPayer.IsEmpty());
    EXPECT_FALSE(Modified());
}

TEST_F(PayerListOpsTest, RemoveRewritesTheFileAndWarnsForTheReportsPayer)
{
    AddPayerToList(Payer("Alpha", "51824753556", "001"));
    AddPayerToList(Payer("Beta", "53004085616", "001"));
    SelectPayerForReport("51824753556001");

    // Only the report's own payer gets the extra warning; any other payer gets the plain question.
    EXPECT_EQ(RemovePayerQuestion("53004085616001"), "Are you sure you want to remove this Payer?");
    const CString own = RemovePayerQuestion("51824753556001");
    EXPECT_NE(own.Find("This Payer is the Payer chosen for this Report."), -1);
    EXPECT_NE(own.Find("Are you sure you want to remove this Payer?"), -1);

    // Removing the report's payer changes the list and its file only; the report keeps its payer.
    RemovePayerFromList("51824753556001");
    EXPECT_EQ(FileList().size(), 1u);
    EXPECT_EQ(FileList().count("53004085616001"), 1u);
    EXPECT_EQ(g_strPayerKey, "51824753556001");   // the report's payer is left as it was
    EXPECT_EQ(g_strPayerName, "Alpha");
}

TEST_F(PayerListOpsTest, RowsInKeyOrderWithTheAbnInGroups)
{
    AddPayerToList(Payer("Beta", "53004085616", "001"));
    AddPayerToList(Payer("Alpha", "51824753556", "001"));
    const auto rows = PayerListRows();
    ASSERT_EQ(rows.size(), 2u);
    // A row holds the key, reference, name, an empty column and the ABN in groups of 2-3-3-3;
    // Alpha comes first because its key sorts lower, although it was added second.
    EXPECT_EQ(rows[0], (std::vector<CString>{"51824753556001", "ref Alpha", "Alpha", "", "51 824 753 556"}));
    EXPECT_EQ(rows[1][0], "53004085616001");
}

TEST_F(PayerListOpsTest, FolderWriteTestUsesAUniqueFileAndShowsString105)
{
    // The real folder test leaves nothing behind: the temporary file it writes is removed.
    EXPECT_TRUE(PayerListFolderWritable());
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path + "/mytemp.foo"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));

    // A hook that returns a default FolderWriteResult makes the folder test fail, which must give
    // false and show only kPayerListNoWriteAccess.
    SetFolderWriteTestHook([](const CString&) { return FolderWriteResult{}; });
    EXPECT_FALSE(PayerListFolderWritable());
    ASSERT_EQ(svc.messages.Texts(), std::vector<CString>{kPayerListNoWriteAccess});
}

TEST_F(PayerListOpsTest, PayerScreenSnapshotAndUpdateMarkTheDocument)
{
    // a changed snapshot marks the document; an unchanged one does not
    g_strPayerName = "Alpha";
    // The first snapshot differs from the empty one held after CleanReportState, so it marks the
    // document; the same snapshot taken again does not.
    TakePayerSnapshot();
    EXPECT_TRUE(Modified());
    EXPECT_EQ(g_astrPayerReport[0], "Alpha");
    // After CleanReportState and with only the name set, slot 19 of the snapshot reads "checked".
    EXPECT_EQ(g_astrPayerReport[19], "checked");
    GetActiveDocument()->SetModifiedFlag(false);
    TakePayerSnapshot();
    EXPECT_FALSE(Modified());
    EXPECT_FALSE(PayerDiffersFromSnapshot());

    g_strPayerRef = "new ref";
    EXPECT_TRUE(PayerDiffersFromSnapshot());
    g_strPayerRef.Empty();
    // Changing this slot leaves PayerDiffersFromSnapshot false, since the snapshot does not
    // compare it.
    g_strPayerSpare2 = "spare";   // not one of the compared slots
    EXPECT_FALSE(PayerDiffersFromSnapshot());

    // Update: step 2 done marks the document
    UpdatePayerForReport();
    EXPECT_EQ(g_strStepPayer, "2");
    EXPECT_TRUE(Modified());
    GetActiveDocument()->SetModifiedFlag(false);
    UpdatePayerForReport();
    EXPECT_FALSE(Modified());
}

}   // namespace
