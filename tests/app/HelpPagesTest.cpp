/*
 * Tests that each way of opening a help or web page sends the expected address to the web service,
 * using recording services and an in-memory profile instead of a real browser and settings store.
 * Addresses come from profile settings in the web section, and built-in defaults apply when none
 * is written. When opening fails, each page shows its own failure text, which names the support
 * address setting. The busy cursor must be balanced after every call.
 */
#include "model/program/HelpPages.h"

#include "app/DateSet.h"
#include "app/NilReports.h"
#include "app/UserPrefDlg.h"
#include "screens/ABNLookUp.h"
#include "screens/Add_Payer.h"
#include "screens/AdviceName.h"
#include "screens/CCDF.h"
#include "screens/Edit_Payer.h"
#include "screens/ManualReview.h"

#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Each test gets fresh recording services and an empty in-memory profile, so opened pages, shown
// messages, cursor counts and profile writes never carry over between tests.
class HelpPagesTest : public ::testing::Test {
protected:
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(HelpPagesTest, F1AndHelpTopicsOpenTheIndexPage)
{
    OnHelpInfo();
    OnHelpIndex();
    const CString index = "https://www.borsley.com.au/quillon/quillon5help/index.html";
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{index, index}));
    EXPECT_TRUE(svc.messages.shown.empty());
    // Depth 0 means every busy-cursor begin was matched by an end; at least two begins means one
    // for each of the two opens.
    EXPECT_EQ(svc.cursor.depth, 0);
    EXPECT_GE(svc.cursor.begun, 2);
}

TEST_F(HelpPagesTest, EachHelpButtonOpensItsScreensPage)
{
    WriteProfileString(kWebSection, "Help Site", "http://127.0.0.1:8080/");
    struct Case {
        const ScreenIds& screen;
        const char* path;   // nullptr: no Help button
    } cases[] = {
        {CDateSet::Ids(), "/quillon/quillon5help/YearEndedScreen.html"},
        {CUserPref::Ids(), "/quillon/quillon5help/PreferencesScreen.html"},
        {CCDF::Ids(), "/quillon/quillon5help/index.html"},
        {AdviceName::Ids(), "/quillon/quillon5help/GenerateScreen.html#NoABN"},
        {CABNLookUp::Ids(), "/quillon/quillon8help/index.html?ABNLookup.html"},
        {CManualReview::Ids(), "/quillon/quillon5help/ManualCheck.html"},
        {Add_Payer::Ids(), "/quillon/quillon5help/AddPayerScreen.html"},
        {Edit_Payer::Ids(), "/quillon/quillon5help/EditPayerScreen.html"},
        {CNilReports::Ids(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.screen);
        // A screen has a Help button exactly when its case has a path; the nil reports case has
        // none and is skipped.
        EXPECT_EQ(c.screen.helpButton != 0, c.path != nullptr);
        if (!c.path)
            continue;
        svc.web.opened.clear();
        OpenHelpPage(c.screen.helpPage);
        EXPECT_EQ(svc.web.opened, std::vector<CString>{CString("http://127.0.0.1:8080") + c.path});
    }

    // every page is a page of the help site, each its own
    std::set<std::string> paths;
    for (int i = 0; i < kHelpPageCount; ++i) {
        const HelpPage page = HelpPage(i);
        // insert(...).second is false on a duplicate, so no two pages may share a path.
        EXPECT_TRUE(paths.insert(HelpPagePath(page)).second) << i;
        // rfind from position 0 returning 0 is a starts-with check on the path.
        EXPECT_EQ(std::string(HelpPagePath(page)).rfind("/quillon/quillon", 0), 0u) << i;
        svc.web.opened.clear();
        OpenHelpPage(page);
        EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress(HelpPagePath(page))});
    }
    EXPECT_STREQ(HelpPagePath(HelpPage::Index), kHelpIndexPath);
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(HelpPagesTest, FailingBrowserShowsTheExactText)
{
    // With fail set, every open fails, so each of the five calls below adds one message, in call
    // order; the page and the F1 key both give the help page text.
    svc.web.fail = true;
    WriteProfileString(kWebSection, "Support Address", "help@example.test");
    OpenHelpPage(CDateSet::Ids().helpPage);
    OnHelpInfo();
    OnDownloadUpdate();
    OnVisitWebsite();
    OpenAtoNilReportPage();
    const CString help = "An error occurred while trying to access the Quillon Help page.\n\r\n\rPlease send an "
                         "email to help@example.test with this message.";
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  help, help,
                  "An error occurred while trying to access the Quillon Updates page.\n\r\n\rPlease send an email "
                  "to help@example.test with this message.",
                  "An error occurred while trying to access the Borsley website.\n\r\n\rPlease send an email to "
                  "help@example.test with this message.",
                  "An error occurred while trying to access the ATO Web Site.\n\r\n\rPlease send an email to "
                  "help@example.test with this message."}));
    // Every failure message offers only an OK button.
    for (const ShownMessage& m : svc.messages.shown)
        EXPECT_EQ(m.type & MB_TYPEMASK, unsigned(MB_OK));
    EXPECT_EQ(svc.cursor.depth, 0);
}

TEST_F(HelpPagesTest, MakerPagesFollowTheirSettings)
{
    // With no settings written, the built-in addresses apply; only the tail of the ATO address is
    // checked.
    EXPECT_EQ(MakerWebsiteAddress(), "https://www.borsley.com.au/quillon/quillon1.php");
    EXPECT_EQ(AtoNilReportAddress().Right(15), "/TPARnilreport/");
    WriteProfileString(kWebSection, "Download Page", "http://127.0.0.1:9/get");
    WriteProfileString(kWebSection, "Web Site", "http://127.0.0.1:9/site");
    OnDownloadUpdate();
    OnVisitWebsite();
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{"http://127.0.0.1:9/get", "http://127.0.0.1:9/site"}));
}

}   // namespace
