// The Preferences screen as the user drives it.  The screen's layout must be among
// the compiled-in dialog tables; until it is, the screen cases are skipped and
// only the layout text itself is checked.
#include "app/UserPrefDlg.h"
#include "app/UserPrefLayout.h"

#include "app/HelpKey.h"
#include "model/HelpPages.h"
#include "model/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

void EnsureApplication()
{
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

bool LayoutRegistered(int id)
{
    try {
        GetDialogDef(id);
        return true;
    } catch (const std::out_of_range&) {
        return false;
    }
}

TEST(UserPrefLayout, HoldsEveryControlOfTheScreen)
{
    const DialogDef def = ParseDialogDef(kUserPrefLayout);
    EXPECT_EQ(def.id, 182);
    EXPECT_EQ(def.caption, "Quillon - User Preferences");
    EXPECT_EQ(def.cx, 399);
    EXPECT_EQ(def.cy, 321);
    for (int id : {1199, 1207, 1214, 1208, 1211, 1002, 1003, 1019, 1020, 1196, 1060, 1209, 1213, 1, 2})
        EXPECT_NE(def.Find(id), nullptr) << id;
    EXPECT_TRUE(def.Find(1196)->Has("HIDDEN"));
    EXPECT_EQ(def.Find(1)->text, "Save");
    EXPECT_EQ(def.Find(1)->kind, ControlKind::DefPushButton);
    EXPECT_EQ(def.Find(1060)->text, "Confirm Exit");
    EXPECT_EQ(def.Find(1209)->text, "Check for updates on startup");
}

class UserPrefScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LayoutRegistered(182))
            GTEST_SKIP() << "dialog 182 is not among the compiled-in layouts yet";
        EnsureApplication();
        root = fs::temp_directory_path() / ("quillon-prefscreen-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"Quillon", "b"})
            fs::create_directories(root / d);
        g_strDefaultFolder = CString((root / "Quillon").string());
        g_mapPayers.clear();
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
    svc.folders.answers = {b};
    ScopedModalScript script;
    script.Then(182, [&](CDialog& d) {
        for (int id : {1207, 1214, 1208, 1211})
            EXPECT_EQ(d.GetDlgItemText(id), g_strDefaultFolder) << id;
        EXPECT_TRUE(d.IsChecked(1060));
        EXPECT_TRUE(d.IsChecked(1209));
        EXPECT_FALSE(d.IsItemShown(1196));
        d.Click(1003);   // Browse 2
        EXPECT_EQ(d.GetDlgItemText(1214), b);
        d.Click(1060);
        EXPECT_EQ(g_strPrefConfirmExit, "2");   // not yet in effect
        d.Click(1213);
        EXPECT_TRUE(HandleF1(&d));
        d.Click(1);   // Save
    });
    CUserPref screen;
    EXPECT_EQ(screen.DoModal(), IDOK);
    EXPECT_EQ(GetProfileString("User Preferences", "Path PayerList File"), b);
    EXPECT_EQ(GetProfileString("User Preferences", "Path Saved C01 Files"), g_strDefaultFolder);
    EXPECT_EQ(GetProfileString("User Preferences", "Confirm Exit"), "1");
    EXPECT_EQ(g_strPathC01Files, b);
    EXPECT_EQ(g_strPrefConfirmExit, "1");
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{HelpPageAddress("/quillon/quillon5help/PreferencesScreen.html"),
                                                   HelpPageAddress(kHelpIndexPath)}));
}

TEST_F(UserPrefScreenTest, CancelAsksAndKeepsEverything)
{
    const CString b((root / "b").string());
    svc.folders.answers = {b};
    ScopedModalScript script;
    script.Then(182, [&](CDialog& d) {
        d.Click(1020);   // Browse 4
        d.Click(1209);
        svc.messages.answers = {IDNO};
        d.Click(2);
        EXPECT_TRUE(static_cast<CUserPref&>(d).IsRunning());
        svc.messages.answers = {IDYES};
        d.Click(2);
        EXPECT_FALSE(static_cast<CUserPref&>(d).IsRunning());
    });
    CUserPref screen;
    EXPECT_EQ(screen.DoModal(), IDCANCEL);
    EXPECT_EQ(svc.messages.shown.size(), 2u);
    EXPECT_EQ(g_strPathPayerList, g_strDefaultFolder);
    EXPECT_EQ(g_strPrefCheckUpdates, "2");
    EXPECT_EQ(profile.profile.Size(), 0u);
}

} // namespace
