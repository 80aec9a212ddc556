/*
 * Covers the preferences screen state, CUserPrefState, against a real temporary folder tree and a
 * fixture profile. The screen holds four folders and two check boxes. Browse and the setters
 * change only the screen, and Save applies the values to the globals and the profile, or refuses
 * and writes nothing. Before accepting a folder, Browse and Save both ask TestFolderWritable,
 * which a test hook can replace so that chosen folders fail with a given errno. Recording services
 * supply the folder-picker answers and message-box replies, and capture what was shown.
 */
#include "model/program/UserPref.h"

#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Browse shows this text when the write test reports access denied (EACCES).
const char* const kSorry1Browse =
    "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
// Browse shows this text for other write errors, such as ENOSPC.
const char* const kSorry3Browse =
    "Sorry3 - you do not seem to have write access to this \nfolder, please try a different location.";
// Cancel asks this with Yes/No/Cancel buttons when there are unsaved changes, or on a first run.
const char* const kCancelQuestion =
    "Changes have not been Saved. Are you sure you want \nto close this screen without saving the Preference "
    "changes?";

class UserPrefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each process and test gets its own root, so tests never share folders.
        root = fs::temp_directory_path()
               / ("quillon-prefs-" + std::to_string(::getpid()) + "-"
                  + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes any leftovers from an earlier run before the five folders are created again.
        fs::remove_all(root);
        for (const char* d : {"Quillon", "a", "b", "c", "d"})
            fs::create_directories(root / d);
        // All four folder settings start at root/Quillon, which is what the first-run checks
        // expect.
        g_strDefaultFolder = Dir("Quillon");
        g_bPathSavedFilesChecked = g_bPathC01FilesChecked = g_bPathPdfAdvicesChecked = g_bPathPayerListChecked = 0;
        g_mapPayers.clear();
        // One payer is present, so a test can see whether Save cleared the payer map.
        g_mapPayers[CString("12345678901000")] = CPayers();
        // Reads from the empty fixture profile, which gives the first-run defaults checked at the
        // start of the first test.
        ReadUserPreferences();
    }
    void TearDown() override
    {
        // Clears any deny hook so the next test's write checks run for real.
        SetFolderWriteTestHook(nullptr);
        fs::remove_all(root);
    }
    CString Dir(const char* name) const { return CString((root / name).string()); }
    // The "<missing>" fallback separates an absent value from a stored one.
    CString Stored(const char* name) { return GetProfileString(kPrefSection, name, "<missing>"); }
    // Every setting the screen can touch, to prove that nothing changed.
    std::vector<CString> Snapshot() const
    {
        // The last entry packs the four checked flags and the payer count into one string, so a
        // single comparison covers them.
        return {g_strPathSavedFiles,
                g_strPathC01Files,
                g_strPathPdfAdvices,
                g_strPathPayerList,
                g_strPrefConfirmExit,
                g_strPrefCheckUpdates,
                g_strPrefSet,
                g_strPrefToolTips,
                CString::Formatted("%d%d%d%d %zu", g_bPathSavedFilesChecked, g_bPathC01FilesChecked,
                                   g_bPathPdfAdvicesChecked, g_bPathPayerListChecked, g_mapPayers.size())};
    }
    // Makes the write test fail only for `folder`, with sysError set to err. accessDenied is set
    // only for EACCES, which is what picks Sorry1 over Sorry3. Every other folder reports
    // writable.
    void DenyWritesTo(const CString& folder, int err)
    {
        SetFolderWriteTestHook([folder, err](const CString& f) {
            FolderWriteResult r;
            if (f == folder) {
                r.sysError = err;
                r.accessDenied = err == EACCES;
            } else {
                r.writable = true;
            }
            return r;
        });
    }

    fs::path root;
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(UserPrefTest, FirstRunShowsDefaultsAndSaveWritesExactlySevenValues)
{
    EXPECT_EQ(g_strPrefConfirmExit, "2");
    EXPECT_EQ(g_strPrefCheckUpdates, "2");
    EXPECT_EQ(g_strPrefSet, "0");
    EXPECT_EQ(g_strPrefSet1, "0");
    EXPECT_EQ(g_strPrefToolTips, "");

    CUserPrefState screen;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen.Folder(i), Dir("Quillon"));
    EXPECT_TRUE(screen.ConfirmExitChecked());
    EXPECT_TRUE(screen.CheckUpdatesChecked());

    ASSERT_TRUE(screen.Save());
    // Seven values are written: four folder paths, "Tool Tips", "Confirm Exit" and "Check
    // Updates". g_strPrefSet then becomes "1".
    EXPECT_EQ(profile.profile.Size(), 7u);
    for (const char* name : {"Path Saved Files", "Path PDF Advices", "Path PayerList File", "Path Saved C01 Files"})
        EXPECT_EQ(Stored(name), Dir("Quillon")) << name;
    EXPECT_EQ(Stored("Tool Tips"), "");
    EXPECT_EQ(Stored("Confirm Exit"), "2");
    EXPECT_EQ(Stored("Check Updates"), "2");
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(g_strPrefSet, "1");
    // the default folder holds nothing left over from the write test
    EXPECT_TRUE(fs::is_empty(root / "Quillon"));
}

TEST_F(UserPrefTest, BrowsedFoldersAreStoredUnderTheirValueNames)
{
    CUserPrefState screen;
    svc.folders.answers = {Dir("a"), Dir("b"), Dir("c"), Dir("d")};
    EXPECT_TRUE(screen.Browse(kFolderSavedFiles));
    EXPECT_TRUE(screen.Browse(kFolderC01Files));
    EXPECT_TRUE(screen.Browse(kFolderPdfAdvices));
    EXPECT_TRUE(screen.Browse(kFolderPayerList));
    // The picker titles follow the Browse order, one title per folder.
    EXPECT_EQ(svc.folders.titles,
              (std::vector<CString>{
                  "Please select a folder for .quillon  files:", "Please select a folder for TPAR.C01 files:",
                  "Please select a folder for PDF Advices:", "Please select a folder for the PayerList file:"}));
    // nothing in effect before Save
    EXPECT_EQ(g_strPathC01Files, Dir("Quillon"));
    EXPECT_EQ(g_mapPayers.size(), 1u);

    // The value names cross over. The C01 folder is stored as "Path PayerList File", and the
    // payer-list folder is stored as "Path Saved C01 Files". The globals still receive their own
    // folders.
    ASSERT_TRUE(screen.Save());
    EXPECT_EQ(Stored("Path Saved Files"), Dir("a"));
    EXPECT_EQ(Stored("Path PayerList File"), Dir("b"));   // the report-file folder
    EXPECT_EQ(Stored("Path PDF Advices"), Dir("c"));
    EXPECT_EQ(Stored("Path Saved C01 Files"), Dir("d"));   // the payer-list folder
    EXPECT_EQ(g_strPathSavedFiles, Dir("a"));
    EXPECT_EQ(g_strPathC01Files, Dir("b"));
    EXPECT_EQ(g_strPathPdfAdvices, Dir("c"));
    EXPECT_EQ(g_strPathPayerList, Dir("d"));
    // The payer-list folder changed, so Save empties g_mapPayers.
    EXPECT_TRUE(g_mapPayers.empty());   // the new folder's list is read when the payer list opens
    EXPECT_EQ(profile.profile.Size(), 7u);
}

TEST_F(UserPrefTest, UnwritableFolderOnBrowseShowsSorryAndChangesNothing)
{
    // The loop runs once with EACCES and once with ENOSPC, and each must show its own Sorry text.
    for (auto [err, text] : {std::pair{EACCES, kSorry1Browse}, std::pair{ENOSPC, kSorry3Browse}}) {
        svc.messages.shown.clear();
        CUserPrefState screen;
        DenyWritesTo(Dir("b"), err);
        svc.folders.answers = {Dir("b")};
        // A refused Browse returns false, shows one message and keeps the previous folder.
        EXPECT_FALSE(screen.Browse(kFolderPayerList));
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{text});
        EXPECT_EQ(screen.Folder(kFolderPayerList), Dir("Quillon"));
        // The hook is cleared first so that Save's own write test passes. The stored and in-effect
        // payer-list folder then stay at the default, and the map keeps its payer.
        SetFolderWriteTestHook(nullptr);
        ASSERT_TRUE(screen.Save());
        EXPECT_EQ(Stored("Path Saved C01 Files"), Dir("Quillon"));
        EXPECT_EQ(g_strPathPayerList, Dir("Quillon"));
        EXPECT_EQ(g_mapPayers.size(), 1u);   // no new payer-list folder, so the list stays
    }
}

TEST_F(UserPrefTest, UnwritableFolderOnSaveKeepsTheScreenOpenAndWritesNothing)
{
    struct Case {
        int folder;
        int err;
        const char* text;
    } cases[] = {
        {kFolderSavedFiles, EACCES,
         "Sorry1 - you do not seem to have write access to the Saved Quillon file folder, Click Browse 1 to "
         "select a different location."},
        {kFolderC01Files, EIO,
         "Sorry3 - you do not seem to have write access to the Saved TPAR.C01 files folder, Click Browse 2 to "
         "select a different location."},
        {kFolderPdfAdvices, EACCES,
         "Sorry1 - you do not seem to have write access to the PDF Advice folder, Click Browse 3 to select a "
         "different location."},
        {kFolderPayerList, EACCES,
         "Sorry1 - you do not seem to have write access to the QLPayerList folder, Click Browse 4 to select a "
         "different location."},
    };
    for (const Case& c : cases) {
        svc.messages.shown.clear();
        const char* names[] = {"a", "b", "c", "d"};
        // Each folder is given its own directory, so denying one directory fails exactly one
        // folder.
        g_strPathSavedFiles = Dir("a");
        g_strPathC01Files = Dir("b");
        g_strPathPdfAdvices = Dir("c");
        g_strPathPayerList = Dir("d");
        DenyWritesTo(Dir(names[c.folder]), c.err);
        const auto before = Snapshot();
        CUserPrefState screen;
        // Even with a changed check box, a refused Save must leave every global and the profile
        // untouched.
        screen.SetConfirmExit(false);
        EXPECT_FALSE(screen.Save());
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.text});
        // Zero values are written, because the refusal happens before anything is stored.
        EXPECT_EQ(profile.profile.Size(), 0u);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(UserPrefTest, CancelAfterChangesAsksAndLeavesEverythingAsItWas)
{
    CUserPrefState first;
    // A first Save makes the stored values match what is in effect, so that later Cancels are
    // judged against a saved state.
    ASSERT_TRUE(first.Save());   // stored values now match what is in effect
    const auto before = Snapshot();
    std::string storedBefore = Stored("Path Saved Files").ToStdString() + Stored("Confirm Exit").ToStdString();

    {
        CUserPrefState screen;
        // With no changes, Cancel returns true without showing anything.
        EXPECT_TRUE(screen.Cancel());   // nothing changed: closes without asking
        EXPECT_TRUE(svc.messages.shown.empty());
    }

    CUserPrefState screen;
    svc.folders.answers = {Dir("a"), Dir("d")};
    ASSERT_TRUE(screen.Browse(kFolderSavedFiles));
    ASSERT_TRUE(screen.Browse(kFolderPayerList));
    screen.SetConfirmExit(false);
    screen.SetCheckUpdates(false);

    svc.messages.answers = {IDNO};
    // A No answer keeps the screen open (Cancel returns false), and a Yes answer then closes it.
    // The question is asked both times.
    EXPECT_FALSE(screen.Cancel());
    svc.messages.answers = {IDYES};
    EXPECT_TRUE(screen.Cancel());
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kCancelQuestion, kCancelQuestion}));
    EXPECT_EQ(svc.messages.shown[0].type & MB_TYPEMASK, unsigned(MB_YESNOCANCEL));

    // Cancelling discards the browsed folders and the check boxes, both in effect and in the
    // profile.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Stored("Path Saved Files").ToStdString() + Stored("Confirm Exit").ToStdString(), storedBefore);
}

TEST_F(UserPrefTest, FirstRunCancelAsksEvenWithoutChanges)
{
    // This runs before any Save, and Cancel still asks even though nothing changed. A Yes answer
    // stores nothing.
    CUserPrefState screen;
    svc.messages.answers = {IDYES};
    EXPECT_TRUE(screen.Cancel());
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kCancelQuestion});
    EXPECT_EQ(profile.profile.Size(), 0u);
}

TEST_F(UserPrefTest, CheckBoxesAreAppliedOnlyBySave)
{
    CUserPrefState screen;
    // The setters change only the screen. The globals keep "2" until Save, which writes "1" for an
    // unchecked box.
    screen.SetConfirmExit(false);
    screen.SetCheckUpdates(false);
    EXPECT_EQ(g_strPrefConfirmExit, "2");
    ASSERT_TRUE(screen.Save());
    EXPECT_EQ(g_strPrefConfirmExit, "1");
    EXPECT_EQ(g_strPrefCheckUpdates, "1");
    EXPECT_EQ(Stored("Confirm Exit"), "1");
    EXPECT_EQ(Stored("Check Updates"), "1");

    // After the preferences are read again, a new screen shows the box unchecked. Checking it
    // gives the value "2".
    ReadUserPreferences();
    CUserPrefState again;
    EXPECT_FALSE(again.ConfirmExitChecked());
    again.SetConfirmExit(true);
    EXPECT_EQ(again.ConfirmExitValue(), "2");
}

TEST_F(UserPrefTest, PayerListNoteIsAskedWhenAListWasSaved)
{
    // With g_strPrefSet1 set to "1", a payer-list Browse first asks for confirmation with the
    // note.
    g_strPrefSet1 = "1";
    const char* note =
        "Note: This will not move your Payer List. Before changing the Payer List location, you should export "
        "your existing Payer List. \n\nThis will allow you to later import all the Payers into another Payer "
        "List file at the new location. \n\nDo you want to proceed with changing the Payer List location?";
    CUserPrefState screen;
    svc.messages.answers = {IDNO};
    svc.folders.answers = {Dir("d")};
    // A No answer ends Browse before the folder picker opens, so no title is recorded.
    EXPECT_FALSE(screen.Browse(kFolderPayerList));
    EXPECT_TRUE(svc.folders.titles.empty());
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{note});

    // Yes goes on; an existing list in the new folder is announced
    std::ofstream(root / "d" / "QLPayerList.mpl") << "x";
    svc.messages.answers = {IDYES};
    // A Yes answer continues. Because QLPayerList.mpl already exists in the chosen folder, the
    // last message announces that it will be used.
    EXPECT_TRUE(screen.Browse(kFolderPayerList));
    EXPECT_EQ(svc.messages.Texts().back(), "Quillon will use the existing Payer List file located in this folder.");
    EXPECT_EQ(screen.Folder(kFolderPayerList), Dir("d"));
    // Sets the global back, because this test changed it directly.
    g_strPrefSet1 = "0";
}

TEST_F(UserPrefTest, HelpOpensThePreferencesPage)
{
    CUserPrefState screen;
    screen.Help();
    // Help opens exactly one address: the preferences page.
    EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress("/quillon/quillon5help/PreferencesScreen.html")});
}

TEST(FolderWriteTest, CreatesAndRemovesOnlyItsOwnFile)
{
    const fs::path dir = fs::temp_directory_path() / ("quillon-writetest-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "mytemp.foo") << "the user's own file";

    // No hook is set here, so this is the real write test on disk.
    const FolderWriteResult r = TestFolderWritable(CString(dir.string()));
    EXPECT_TRUE(r.writable);
    // The result converts to true when writable is set.
    EXPECT_TRUE(r);
    // the user's file is untouched and nothing else is left behind
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    // The folder holds only the file that was already there, so the probe file was removed. The
    // content check below confirms the existing file was not rewritten.
    EXPECT_EQ(names, std::vector<std::string>{"mytemp.foo"});
    std::ifstream in(dir / "mytemp.foo");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "the user's own file");

    const FolderWriteResult missing = TestFolderWritable(CString((dir / "no-such-folder").string()));
    EXPECT_FALSE(missing.writable);
    EXPECT_FALSE(missing.accessDenied);
    // A missing folder is not writable, and it is not treated as access denied. sysError is
    // ENOENT.
    EXPECT_EQ(missing.sysError, ENOENT);

    // an empty folder setting is no folder: the working directory is not tested in its place
    const fs::path cwd = fs::current_path();
    fs::create_directories(dir / "cwd");
    // Moves into a fresh folder where a relative write would succeed. So a false result for the
    // empty setting shows that the working directory was not probed instead.
    fs::current_path(dir / "cwd");
    const FolderWriteResult empty = TestFolderWritable(CString());
    // The working directory is restored before the checks, so a failure cannot leave it changed.
    fs::current_path(cwd);
    EXPECT_FALSE(empty.writable);
    EXPECT_FALSE(empty.accessDenied);
    fs::remove_all(dir);
}

}   // namespace
