// The Preferences screen as the user drives it.
#include "app/UserPrefDlg.h"

#include "app/HelpKey.h"
#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"
#include "screens/ScreenShot.h"
#include "support/ScreenTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using testsupport::RunScreen;

// Each run gets a folder under the system temporary directory named by process id, with Quillon
// and b inside it. SetUp first removes what an earlier run with the same id left there, and
// TearDown removes the whole tree.
class UserPrefScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("quillon-prefscreen-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"Quillon", "b"})
            fs::create_directories(root / d);
        g_strDefaultFolder = CString((root / "Quillon").string());
        g_mapPayers.clear();
        // The payers are cleared and the default folder is set before the preferences are read
        // from the empty in-memory profile. Because the profile is empty, every folder preference
        // comes out as the default folder, which the first test checks on each of the four folder
        // fields.
        ReadUserPreferences();
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(UserPrefScreenTest, BrowseUntickAndSave)
{
    const CString b((root / "b").string());
    // The folder picker is given one queued answer, and the single browse click in each test takes
    // it.
    svc.folders.answers = {b};
    CUserPref screen;
    EXPECT_EQ(RunScreen(screen,
                        [&](CUserPref& d) {
                            for (int id : {CUserPref::kSavedFilesFolder, CUserPref::kC01Folder, CUserPref::kPdfFolder,
                                           CUserPref::kPayerListFolder})
                                EXPECT_EQ(d.GetDlgItemText(id), g_strDefaultFolder) << id;
                            EXPECT_TRUE(d.IsChecked(CUserPref::kConfirmExit));
                            EXPECT_TRUE(d.IsChecked(CUserPref::kCheckUpdates));
                            EXPECT_FALSE(d.IsItemShown(CUserPref::kToolTips));
                            screenstest::Snap(d, "preferences.png");
                            d.Click(CUserPref::kBrowseC01);
                            EXPECT_EQ(d.GetDlgItemText(CUserPref::kC01Folder), b);
                            // Clicking unticks Confirm Exit on screen only. The global keeps "2"
                            // until Save, and then both the global and the profile hold "1".
                            d.Click(CUserPref::kConfirmExit);
                            EXPECT_EQ(g_strPrefConfirmExit, "2");   // not yet in effect
                            // The Help button and F1 each open a page, in that order: first the
                            // Preferences help page, then the help index, as the final check on
                            // svc.web.opened shows.
                            d.Click(CUserPref::kHelp);
                            EXPECT_TRUE(HandleF1(&d));
                            d.Click(IDOK);   // Save
                        }),
              IDOK);
    EXPECT_EQ(GetProfileString("User Preferences", "Path PayerList File"), b);
    EXPECT_EQ(GetProfileString("User Preferences", "Path Saved C01 Files"), g_strDefaultFolder);
    EXPECT_EQ(GetProfileString("User Preferences", "Confirm Exit"), "1");
    EXPECT_EQ(g_strPathC01Files, b);
    EXPECT_EQ(g_strPrefConfirmExit, "1");
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{HelpPageAddress("/quillon/quillon5help/PreferencesScreen.html"),
                                                    HelpPageAddress(kHelpIndexPath)}));
}

// Cancelling after a change asks before closing. The first click is answered No and leaves the
// screen running. The second is answered Yes and closes it with IDCANCEL.
TEST_F(UserPrefScreenTest, CancelAsksAndKeepsEverything)
{
    const CString b((root / "b").string());
    svc.folders.answers = {b};
    CUserPref screen;
    EXPECT_EQ(RunScreen(screen,
                        [&](CUserPref& d) {
                            d.Click(CUserPref::kBrowsePayerList);
                            d.Click(CUserPref::kCheckUpdates);
                            // Each answer is queued before its click, because the question is
                            // asked during the click.
                            svc.messages.answers = {IDNO};
                            d.Click(IDCANCEL);
                            EXPECT_TRUE(d.IsRunning());
                            svc.messages.answers = {IDYES};
                            d.Click(IDCANCEL);
                            EXPECT_FALSE(d.IsRunning());
                        }),
              IDCANCEL);
    // Only the two cancel questions were shown. Neither the browsed folder nor the unticked update
    // check reached the globals, and the profile was never written.
    EXPECT_EQ(svc.messages.shown.size(), 2u);
    EXPECT_EQ(g_strPathPayerList, g_strDefaultFolder);
    EXPECT_EQ(g_strPrefCheckUpdates, "2");
    EXPECT_EQ(profile.profile.Size(), 0u);
}

}   // namespace
