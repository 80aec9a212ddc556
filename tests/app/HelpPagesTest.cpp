#include "model/HelpPages.h"

#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class HelpPagesTest : public ::testing::Test {
protected:
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(HelpPagesTest, F1AndHelpTopicsOpenTheIndexPage)
{
    EXPECT_TRUE(OnHelpInfo());
    EXPECT_TRUE(OnHelpIndex());
    const CString index = "https://www.borsley.com.au/quillon/quillon5help/index.html";
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{index, index}));
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(svc.cursor.depth, 0);
    EXPECT_GE(svc.cursor.begun, 2);
}

TEST_F(HelpPagesTest, EachHelpButtonOpensItsRegisteredPage)
{
    WriteProfileString(kWebSection, "Help Site", "http://127.0.0.1:8080/");
    struct Case {
        int dialog;
        const char* path;
    } cases[] = {
        {206, "/quillon/quillon5help/YearEndedScreen.html"},
        {182, "/quillon/quillon5help/PreferencesScreen.html"},
        {144, "/quillon/quillon5help/index.html"},
        {214, "/quillon/quillon5help/GenerateScreen.html#NoABN"},
        {228, "/quillon/quillon8help/index.html?ABNLookup.html"},
        {137, "/quillon/quillon5help/ManualCheck.html"},
        {219, "/quillon/quillon5help/index.html"},   // no page of its own
    };
    for (const Case& c : cases) {
        svc.web.opened.clear();
        EXPECT_TRUE(OpenHelpPageFor(c.dialog));
        EXPECT_EQ(svc.web.opened, std::vector<CString>{CString("http://127.0.0.1:8080") + c.path}) << c.dialog;
    }

    // every register entry opens a page of the help site, one entry per screen
    int count = 0;
    const HelpPageEntry* entries = HelpPageRegister(&count);
    EXPECT_EQ(count, 28);
    std::set<int> dialogs;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(dialogs.insert(entries[i].dialogId).second) << entries[i].screen;
        EXPECT_EQ(std::string(entries[i].path).rfind("/quillon/quillon", 0), 0u) << entries[i].screen;
        svc.web.opened.clear();
        OpenHelpPageFor(entries[i].dialogId);
        EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress(entries[i].path)});
    }
}

TEST_F(HelpPagesTest, FailingBrowserShowsTheExactText)
{
    svc.web.fail = true;
    WriteProfileString(kWebSection, "Support Address", "help@example.test");
    EXPECT_FALSE(OpenHelpPageFor(206));
    EXPECT_FALSE(OnHelpInfo());
    EXPECT_FALSE(OnDownloadUpdate());
    EXPECT_FALSE(OnVisitWebsite());
    EXPECT_FALSE(OpenAtoNilReportPage());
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
    for (const ShownMessage& m : svc.messages.shown)
        EXPECT_EQ(m.type & MB_TYPEMASK, unsigned(MB_OK));
    EXPECT_EQ(svc.cursor.depth, 0);
}

TEST_F(HelpPagesTest, MakerPagesFollowTheirSettings)
{
    EXPECT_EQ(MakerWebsiteAddress(), "https://www.borsley.com.au/quillon/quillon1.php");
    EXPECT_EQ(AtoNilReportAddress().Right(15), "/TPARnilreport/");
    WriteProfileString(kWebSection, "Download Page", "http://127.0.0.1:9/get");
    WriteProfileString(kWebSection, "Web Site", "http://127.0.0.1:9/site");
    OnDownloadUpdate();
    OnVisitWebsite();
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{"http://127.0.0.1:9/get", "http://127.0.0.1:9/site"}));
}

} // namespace
