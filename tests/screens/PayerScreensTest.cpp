// The payer screen, the payer list and the add and edit payer screens, driven
// as the user drives them, with a temporary payer list folder and scripted
// answers.
#include "FileBeingSaved.h"
#include "ImportScreensSupport.h"
#include "KilledSave.h"
#include "ScreenShot.h"

#include "model/files/PayerList.h"
#include "model/operations/PayerListOps.h"
#include "platform/FolderWriteTest.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"
#include "screens/Add_Payer.h"
#include "screens/CPayer3.h"
#include "screens/Edit_Payer.h"
#include "screens/Payer_List.h"
#include "support/ListClicks.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include <QLabel>
#include <QLineEdit>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/file.h>

using namespace importscreenstest;

namespace {

// Types a valid payer into the add or edit screen.
void TypePayer(CDialog& d, const char* name, const char* abn, const char* branch)
{
    // Fills the name, ABN, branch, address, contact, phone and ref with values the save accepts in
    // these tests, so a test can break one field afterwards. The ref is built from the name, so a
    // later check can expect "ref Alpha".
    d.SetDlgItemText(CPayerForm::kName, name);
    d.SetDlgItemText(CPayerForm::kAbn, abn);
    d.SetDlgItemText(CPayerForm::kBranch, branch);
    d.SetDlgItemText(CPayerForm::kLine1, "1 Main St");
    d.SetDlgItemText(CPayerForm::kSuburb, "Perth");
    d.SelectComboText(CPayerForm::kState, "WA");
    d.SetDlgItemText(CPayerForm::kPostcode, "6000");
    d.SetDlgItemText(CPayerForm::kContact, "Jo");
    d.SetDlgItemText(CPayerForm::kPhone, "08 9000 0000");
    d.SetDlgItemText(CPayerForm::kRef, CString("ref ") + name);
}

// Builds the same payer as slots to load straight into the map, without the screen. No ref or
// trading name slot is set, so those columns stay empty in the copied table.
PayerSlots Entry(const char* name, const char* abn, const char* branch)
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
    return p;
}

// Gives the rows whose box is ticked. Tests compare it to a one-element vector to mean exactly one
// row is chosen.
std::vector<int> TickedRows(Payer_List& d)
{
    return d.Pattern().TickedRows();
}

class PayerScreensTest : public ImportScreenTest {
protected:
    void SetUp() override
    {
        // Clears every payer global a previous test may have set. Then it points the payer list
        // path at this test's temporary folder, so saves, the screens and FileList all use the
        // same file.
        ImportScreenTest::SetUp();
        g_mapPayers.clear();
        g_strPayerKey.Empty();
        g_strPayerEditKey.Empty();
        g_bPayerListEditing = 0;
        g_strC01Loaded.Empty();
        g_strPathPayerList = CString(dir.path().c_str());
    }
    void TearDown() override
    {
        // Empties the shared map and the path before the base tears down, so nothing from this
        // test reaches the next one through the globals.
        g_mapPayers.clear();
        g_strPathPayerList.Empty();
        ImportScreenTest::TearDown();
    }
    void PutPayers(std::initializer_list<PayerSlots> payers)
    {
        // Keys each payer by ABN followed by branch: "51824753556" and "001" give
        // "51824753556001", the key the list shows in column 0. A repeated key overwrites the
        // earlier entry.
        for (const PayerSlots& p : payers)
            g_mapPayers[p[kPayerAbn] + p[kPayerBranch]] = PayerFromSlots(p);
        // Writes the file so the screen under test loads the payers from disk.
        ASSERT_TRUE(SavePayerList());
    }
    PayerMap FileList() const
    {
        // Reads what is on disk rather than g_mapPayers, so a test can tell a change kept only in
        // memory from one that was saved.
        std::ifstream f(PayerListFilePath().ToStdString(), std::ios::binary);
        return ReadPayerListBytes(std::string(std::istreambuf_iterator<char>(f), {}));
    }
    // Runs the payer list with `step` acting on it.
    // Runs the payer list with `step` acting on it; `then` answers the screens it opens.
    void RunList(const std::function<void(Payer_List&)>& step, const testsupport::ScreenSteps& then = {})
    {
        // The dialog lives only for this call. The entries in `then` are matched by dialog id,
        // such as Add_Payer::IDD, to the screens the step opens.
        Payer_List dlg;
        testsupport::RunScreen(dlg, step, then);
    }
};

TEST_F(PayerScreensTest, AddOfAValidPayerWritesTheFileAndTicksTheNewRow)
{
    // One payer is stored first, so the add must produce a second row, and the new row must be the
    // only ticked one.
    PutPayers({Entry("Beta", "53004085616", "001")});
    RunList(
        [&](Payer_List& list) {
            EXPECT_EQ(list.List().GetItemCount(), 1);
            list.Click(Payer_List::kAdd);
            ASSERT_EQ(list.List().GetItemCount(), 2);
            const std::vector<int> ticked = TickedRows(list);
            ASSERT_EQ(ticked.size(), 1u);
            // The key has the ABN's blanks removed: "51 824 753 556" plus "001" gives
            // "51824753556001". Column 4 shows the ABN grouped in threes.
            EXPECT_EQ(list.List().GetItemText(ticked[0], 0), "51824753556001");
            EXPECT_EQ(list.List().GetItemText(ticked[0], 4), "51 824 753 556");
            list.Click(Payer_List::kClose);
        },
        {{Add_Payer::IDD, [](CDialog& d) {
              TypePayer(d, "Alpha", "51 824 753 556", "001");
              d.Click(CPayerForm::kSave);
              // Save closes the form only when the payer was stored.
              EXPECT_FALSE(d.IsRunning());
          }}});
    // Checks the disk, not the map, so the add must have been saved.
    ASSERT_EQ(FileList().count("51824753556001"), 1u);
    EXPECT_EQ(FileList().at("51824753556001").m_strRef, "ref Alpha");
    EXPECT_TRUE(g_strPayerName.IsEmpty());   // the report's payer is not scratch space
    // Adding to the list does not choose a payer for the report.
    EXPECT_TRUE(g_strPayerKey.IsEmpty());
}

TEST_F(PayerScreensTest, AddOfAnExistingAbnAndBranchShowsTheDuplicateTextAndStoresNothing)
{
    PutPayers({Entry("Alpha", "51824753556", "001")});
    const PayerMap before = FileList();
    // Set so the test can show a refused add leaves the report's step as it was.
    g_strStepPayer = "2";
    RunList(
        [&](Payer_List& list) {
            list.Click(Payer_List::kAdd);
            list.Click(Payer_List::kClose);
        },
        {{Add_Payer::IDD, [](CDialog& d) {
              TypePayer(d, "Other", "51824753556", "001");
              // The name is also made to fail on top of the duplicate key. The test then shows the
              // name's mark appears, a later mark does not, and the only message is the duplicate
              // text.
              d.SetDlgItemText(CPayerForm::kName, "Bad!");
              d.Click(CPayerForm::kSave);
              EXPECT_TRUE(d.IsRunning());
              EXPECT_TRUE(d.IsItemShown(1221));    // the name's mark
              EXPECT_FALSE(d.IsItemShown(1228));   // later checks did not run
              d.Click(CPayerForm::kCancel);
          }}});
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kDuplicatePayerMessage});
    EXPECT_EQ(FileList().size(), before.size());
    // The map still holds the original Alpha under the shared key, so the refused entry did not
    // overwrite it.
    EXPECT_EQ(g_mapPayers.at("51824753556001").m_strName, "Alpha");
    EXPECT_EQ(g_strStepPayer, "2");
}

TEST_F(PayerScreensTest, FailedChecksLeaveTheReportsPayerAlone)
{
    g_strPayerName = "Report payer";
    g_strStepPayer = "2";
    RunList([&](Payer_List& list) { list.Click(Payer_List::kAdd); },
            {{Add_Payer::IDD, [](CDialog& d) {
                  d.Click(CPayerForm::kSave);   // the empty form
                  EXPECT_TRUE(d.IsRunning());
                  // These two loops pin which marks appear for a blank form and which stay hidden.
                  // A change to the form's checks must update both lists.
                  for (int mark : {1221, 1223, 1225, 1227, 1228, 1230, 1231, 1232})
                      EXPECT_TRUE(d.IsItemShown(mark)) << mark;
                  for (int mark : {1222, 1224, 1226, 1229, 1233, 1234, 1236})
                      EXPECT_FALSE(d.IsItemShown(mark)) << mark;
                  // Writes a picture only when QUILLON_SCREENSHOTS names a folder, and does
                  // nothing otherwise.
                  screenstest::Snap(d, "add-payer-marks.png");
                  d.Click(CPayerForm::kCancel);
              }}});
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kPayerCheckMessage});
    EXPECT_EQ(g_strPayerName, "Report payer");
    EXPECT_EQ(g_strStepPayer, "2");   // the step goes with the report's payer
    // Nothing was added: SetUp left the map empty and the cancelled form stored nothing.
    EXPECT_TRUE(g_mapPayers.empty());
}

TEST_F(PayerScreensTest, EditReKeysTheEntryAndRefusesAnotherEntrysKey)
{
    PutPayers({Entry("Alpha", "51824753556", "001"), Entry("Beta", "53004085616", "001")});
    RunList(
        [&](Payer_List& list) {
            // The row order is not assumed, so Alpha's row is found by its Legal Name column.
            const int alpha = list.List().GetItemText(0, 2) == "Alpha" ? 0 : 1;
            // Only Alpha is left ticked, so Edit opens on it.
            list.Pattern().TickAll(false);
            list.List().SetCheck(alpha, true);
            list.Click(Payer_List::kEdit);
            const std::vector<int> ticked = TickedRows(list);
            ASSERT_EQ(ticked.size(), 1u);
            // After the edit, the tick follows the entry to its new key with branch 002.
            EXPECT_EQ(list.List().GetItemText(ticked[0], 0), "51824753556002");
        },
        {{Edit_Payer::IDD, [](CDialog& d) {
              EXPECT_EQ(d.GetDlgItemText(CPayerForm::kAbn), "51 824 753 556");
              EXPECT_EQ(d.GetDlgItemText(CPayerForm::kName), "Alpha");
              d.SetDlgItemText(CPayerForm::kAbn, "53004085616");   // Beta's key
              d.Click(CPayerForm::kSave);
              // The form stays open because the typed ABN and branch give Beta's key.
              EXPECT_TRUE(d.IsRunning());
              // Going back to Alpha's ABN with branch 002 gives a key that no entry holds, so this
              // Save succeeds.
              d.SetDlgItemText(CPayerForm::kAbn, "51824753556");
              d.SetDlgItemText(CPayerForm::kBranch, "002");
              d.Click(CPayerForm::kSave);
              EXPECT_FALSE(d.IsRunning());
          }}});
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kDuplicatePayerMessage});
    const PayerMap file = FileList();
    EXPECT_EQ(file.size(), 2u);
    // The old key is gone rather than kept beside the new one: the edit re-keys the entry.
    EXPECT_EQ(file.count("51824753556001"), 0u);
    EXPECT_EQ(file.at("51824753556002").m_strName, "Alpha");
    EXPECT_EQ(file.at("53004085616001").m_strName, "Beta");
}

TEST_F(PayerScreensTest, RemoveAsksAndRewritesTheFile)
{
    PutPayers({Entry("Alpha", "51824753556", "001"), Entry("Beta", "53004085616", "001")});
    // Alpha is made the report's payer, so the remove question carries the "chosen for this
    // Report" text.
    g_strPayerKey = "51824753556001";
    RunList([&](Payer_List& list) {
        list.Pattern().TickAll(false);
        list.Click(Payer_List::kRemove);   // no tick
        for (int r = 0; r < list.List().GetItemCount(); ++r)
            if (list.List().GetItemText(r, 0) == "51824753556001")
                list.List().SetCheck(r, true);
        // Each answers list gives the reply to the question the next click asks. No must leave
        // both rows.
        svc.messages.answers = {IDNO};
        list.Click(Payer_List::kRemove);
        EXPECT_EQ(list.List().GetItemCount(), 2);
        svc.messages.answers = {IDYES};
        list.Click(Payer_List::kRemove);
        EXPECT_EQ(list.List().GetItemCount(), 1);
    });
    const std::vector<CString> texts = svc.messages.Texts();
    // There are three messages: the no-tick prompt, then the question once for No and once for
    // Yes.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Please place a tick next to the \nPayer you want to Remove.");
    EXPECT_EQ(texts[1], RemovePayerQuestion("51824753556001"));
    EXPECT_NE(texts[1].Find("chosen for this Report"), -1);
    EXPECT_EQ(FileList().size(), 1u);
    EXPECT_EQ(FileList().count("53004085616001"), 1u);
}

TEST_F(PayerScreensTest, SelectForReportSetsThePayerTheStepAndTheFlag)
{
    PutPayers({Entry("Alpha", "51824753556", "001"), Entry("Beta", "53004085616", "001")});
    RunList([&](Payer_List& list) {
        EXPECT_TRUE(TickedRows(list).empty());   // two rows, no payer chosen yet
        // Select with nothing ticked only shows the prompt.
        list.Click(Payer_List::kSelect);
        for (int r = 0; r < list.List().GetItemCount(); ++r)
            if (list.List().GetItemText(r, 2) == "Beta")
                list.List().SetCheck(r, true);
        list.Click(Payer_List::kSelect);
        EXPECT_FALSE(list.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Please place a tick next to the \nPayer you want to use for this Report."});
    EXPECT_EQ(g_strPayerKey, "53004085616001");
    EXPECT_EQ(g_strPayerName, "Beta");
    EXPECT_EQ(g_strStepPayer, "2");
    // Choosing a payer marks the document changed and refreshes the main view.
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_GE(mainView.refreshes, 1);
    // The chosen payer is then looked up against the saved list, and the test expects a result of
    // 0.
    MatchPayerWithList();
    EXPECT_EQ(g_nPayerLookupResult, 0);
}

TEST_F(PayerScreensTest, TickingARowClearsTheOthers)
{
    PutPayers({Entry("Alpha", "51824753556", "001"), Entry("Beta", "53004085616", "001")});
    RunList([&](Payer_List& list) {
        // TickAsUser goes the way a user's click does, so the list's one-tick rule runs. Ticking
        // row 1 after row 0 leaves only row 1.
        testsupport::TickAsUser(list.List(), 0);
        testsupport::TickAsUser(list.List(), 1);
        EXPECT_EQ(TickedRows(list), std::vector<int>{1});
    });
}

TEST_F(PayerScreensTest, CopyTableTextOfAnEmptyAndAFilledList)
{
    RunList([&](Payer_List& list) {
        // An empty list still gives the header row and a blank line, each ending in CR LF.
        EXPECT_EQ(list.Pattern().TableText(), "Key\tRef\tLegal Name\tTrading Name\tABN\r\n\r\n");
    });
    PutPayers({Entry("Alpha", "51824753556", "001")});
    RunList([&](Payer_List& list) {
        // The copy goes to the scripted clipboard in svc, which is checked after the screen
        // closes.
        list.Pattern().CopyTableToClipboard();
        screenstest::Snap(list, "payer-list.png");
    });
    // Ref and Trading Name are empty because Entry sets neither.
    EXPECT_EQ(svc.clipboard.text,
              "Key\tRef\tLegal Name\tTrading Name\tABN\r\n\r\n51824753556001\t\tAlpha\t\t51 824 753 556\r\n");
}

TEST_F(PayerScreensTest, NoWriteAccessBlocksTheChanges)
{
    PutPayers({Entry("Alpha", "51824753556", "001")});
    // The hook returns a default FolderWriteResult, which these screens take as no write access.
    // Add, Edit and Remove are each refused with the same message.
    SetFolderWriteTestHook([](const CString&) { return FolderWriteResult{}; });
    RunList([&](Payer_List& list) {
        list.Click(Payer_List::kAdd);
        list.Click(Payer_List::kEdit);
        list.Click(Payer_List::kRemove);
    });
    // Reset, so later tests use the real folder check.
    SetFolderWriteTestHook(nullptr);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{kPayerListNoWriteAccess, kPayerListNoWriteAccess, kPayerListNoWriteAccess}));
    // The refused changes must not leave mytemp.foo in the list folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/mytemp.foo"));
}

// After No to opening a payer list whose last save did not finish, the list
// screen shows nothing of the file, and Add, Edit, Remove and Import each say
// why the list is not changed, open nothing, and leave the file as it is.
TEST_F(PayerScreensTest, AListTheUserDeclinedToOpenIsNotChanged)
{
    PutPayers({Entry("Alpha", "51824753556", "001"), Entry("Beta", "53004085616", "001")});
    const CString path = PayerListFilePath();
    ASSERT_EQ(link(path, (dir.path() + "/second name.mpl").c_str()), 0);   // a save in place
    g_mapPayers.erase("53004085616001");
    // The save of the map without Beta is stopped at its flush. The file is left as an unfinished
    // save, which the list asks about when it opens.
    ASSERT_TRUE(
        killedsave::KillSaveMidway(path.ToStdString(), PayerListToBytes(g_mapPayers), killedsave::KillAt::Flush));
    const auto bytesOf = [](const CString& file) {
        std::ifstream f(file.ToStdString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    // These are the bytes after the killed save. They are compared at the end to show that nothing
    // touched the file.
    const std::string fileBytes = bytesOf(path);
    g_mapPayers.clear();   // a fresh start

    svc.messages.answers = {IDCANCEL};   // open nothing
    RunList([&](Payer_List& list) {
        EXPECT_EQ(list.List().GetItemCount(), 0);
        // Each of the four buttons must refuse with the same not-opened message. None asks for a
        // file, and the rows stay empty.
        for (const int button : {Payer_List::kAdd, Payer_List::kEdit, Payer_List::kRemove, Payer_List::kImport})
            list.Click(button);
        EXPECT_EQ(list.List().GetItemCount(), 0);
    });
    const CString refused = PayerListNotOpenedMessage(path);
    ASSERT_EQ(svc.messages.Texts().size(), 5u);
    // The first message is the question about the unfinished save, found at the start of its text.
    EXPECT_EQ(svc.messages.Texts()[0].Find("The last save of " + path + " did not finish"), 0);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{svc.messages.Texts()[0], refused, refused, refused, refused}));
    EXPECT_TRUE(svc.files.requests.empty());
    EXPECT_TRUE(g_mapPayers.empty());
    EXPECT_TRUE(bytesOf(path) == fileBytes);
}

TEST_F(PayerScreensTest, PayerScreenCancelAsksOnlyAfterAChange)
{
    PutPayers({Entry("Alpha", "51824753556", "001")});
    {
        // In the first run nothing is changed, so Cancel closes without any question.
        CPayer3 dlg;
        testsupport::RunScreen(dlg, [](CPayer3& d) {
            screenstest::Snap(d, "payer-screen.png");
            d.Click(CPayer3::kCancel);
            EXPECT_FALSE(d.IsRunning());
        });
    }
    EXPECT_TRUE(svc.messages.shown.empty());

    CPayer3 dlg;
    testsupport::RunScreen(dlg,
                           [&](CPayer3& d) {
                               // Select opens the list, where the single row comes ticked and
                               // Select picks it. This fills the name and the grouped ABN.
                               d.Click(CPayer3::kSelect);
                               EXPECT_EQ(d.GetDlgItemText(CPayer3::kName), "Alpha");
                               EXPECT_EQ(d.GetDlgItemText(CPayer3::kAbn), "51 824 753 556");
                               // Cancel to the question keeps the screen open, and No then closes
                               // it.
                               svc.messages.answers = {IDCANCEL};
                               d.Click(CPayer3::kCancel);
                               EXPECT_TRUE(d.IsRunning());
                               svc.messages.answers = {IDNO};
                               d.Click(CPayer3::kCancel);
                               EXPECT_FALSE(d.IsRunning());
                           },
                           {{Payer_List::IDD, [](CDialog& l) {
                                 EXPECT_EQ(static_cast<Payer_List&>(l).Pattern().TickedRows(),
                                           std::vector<int>{0});   // one row: ticked
                                 l.Click(Payer_List::kSelect);
                             }}});
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{CPayer3::kCancelQuestion, CPayer3::kCancelQuestion}));
    EXPECT_EQ(g_strPayerName, "Alpha");   // No keeps the chosen payer
    // Leaving with No does not copy the chosen name into the report array.
    EXPECT_NE(g_astrPayerReport[0], "Alpha");
}

TEST_F(PayerScreensTest, PayerScreenUpdateConfirmsAndMarksTheDocument)
{
    g_strPayerAbn = "51824753556";
    CPayer3 dlg;
    testsupport::RunScreen(dlg, [](CPayer3& d) {
        // Cleared here, so the later check shows that Update itself marked the document.
        GetActiveDocument()->SetModifiedFlag(false);
        d.Click(CPayer3::kUpdate);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(g_strStepPayer, "2");
    EXPECT_EQ(g_strPayerAbn, "51824753556");
    // Update copies the ABN into slot 1 of the report array and sets the step to "2".
    EXPECT_EQ(g_astrPayerReport[1], "51824753556");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

TEST_F(PayerScreensTest, EditScreenPicture)
{
    PutPayers({Entry("Alpha", "51824753556", "001")});
    // Edit_Payer opens on the entry this key names.
    g_strPayerEditKey = "51824753556001";
    Edit_Payer dlg;
    testsupport::RunScreen(dlg, [](Edit_Payer& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - Payer List - Edit Payer");
        EXPECT_EQ(d.GetDlgItemText(CPayerForm::kTitle), "Payer List - Edit an existing Payer");
        // The Add screen's kLoadC01 control is absent from the Edit screen.
        EXPECT_FALSE(d.HasItem(Add_Payer::kLoadC01));
        screenstest::Snap(d, "edit-payer.png");
    });
}

}   // namespace

// An add whose save failed (a full disk, the list file in use by another
// program with the wait cancelled) shows why, keeps the Add Payer screen open
// with everything typed, and the list shows only what the file holds.
TEST_F(PayerScreensTest, AnAddThatCouldNotBeSavedKeepsWhatWasTypedAndIsNotListed)
{
    PutPayers({Entry("Beta", "53004085616", "001")});
    const CString path = PayerListFilePath();
    const PayerMap before = FileList();
    // The save fails in two ways: through a write error injected by the hook, and through a lock
    // the test holds on the file as another program would.
    struct Case {
        const char* label;
        bool inUse;
    };
    for (const Case c : {Case{"a full disk", false}, Case{"the file in use", true}}) {
        SCOPED_TRACE(c.label);
        svc.messages.shown.clear();
        svc.progress.log = {};
        // Cancels the progress wait, so the locked case ends in failure instead of blocking.
        svc.progress.log.cancelInWindow = 1;
        std::optional<beingsaved::HeldLock> other;
        RunList(
            [&](Payer_List& list) {
                // The lock or hook is set inside the step, after the list is open, so the failure
                // meets the save that Add makes.
                if (c.inUse)
                    other.emplace(path.ToStdString(), LOCK_EX);
                else
                    SetAtomicWriteErrorHook([](AtomicWriteStep step, const CString&) {
                        // ENOSPC at the Write step makes the save report a full disk. Every other
                        // step returns 0 and passes.
                        return step == AtomicWriteStep::Write ? ENOSPC : 0;
                    });
                list.Click(Payer_List::kAdd);
                EXPECT_EQ(list.List().GetItemCount(), 1);
                EXPECT_EQ(list.List().GetItemText(0, 0), "53004085616001");
                list.Click(Payer_List::kClose);
            },
            {{Add_Payer::IDD, [&](CDialog& d) {
                  TypePayer(d, "Alpha", "51 824 753 556", "001");
                  d.Click(CPayerForm::kSave);
                  other.reset();   // the other program is done with the file
                  // A failed save keeps the form open with everything typed, and the ABN keeps its
                  // blanks.
                  EXPECT_TRUE(d.IsRunning());
                  EXPECT_EQ(d.GetDlgItemText(CPayerForm::kName), "Alpha");
                  EXPECT_EQ(d.GetDlgItemText(CPayerForm::kAbn), "51 824 753 556");
                  EXPECT_EQ(d.GetDlgItemText(CPayerForm::kBranch), "001");
                  EXPECT_EQ(d.GetDlgItemText(CPayerForm::kLine1), "1 Main St");
                  EXPECT_EQ(d.GetDlgItemText(CPayerForm::kRef), "ref Alpha");
                  d.Click(CPayerForm::kCancel);
              }}});
        // Both failures are undone before the checks, so the second case starts clean.
        SetAtomicWriteErrorHook(nullptr);
        other.reset();
        ASSERT_EQ(svc.messages.Texts().size(), 1u);
        // Each message must begin with its own text, found at position 0.
        EXPECT_EQ(svc.messages.Texts()[0].Find(c.inUse ? "The file " + path
                                                             + " is being saved by another program. This change was "
                                                               "not made: try again in a moment."
                                                       : "The file " + path + " could not be saved: the disk is full."),
                  0)
            << svc.messages.Texts()[0].ToStdString();
        // Neither the file nor the map gained Alpha.
        EXPECT_EQ(FileList().size(), before.size());
        EXPECT_EQ(g_mapPayers.size(), before.size());
        EXPECT_EQ(g_mapPayers.count("51824753556001"), 0u);
    }
}
