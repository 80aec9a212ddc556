// The version check through the real transfer against servers that the tests
// start on 127.0.0.1 (tests/support/LoopbackServer.h), and through the recording
// HTTP service for what it asks for.
#include "app/UpdateCheck.h"

#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/CurlHttpService.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

using testsupport::LoopbackServer;
using TinyHttpServer = LoopbackServer;
int UnusedPort()
{
    return testsupport::UnusedLoopbackPort();
}
const char kVersionPath[] = "/quillon/versioncheck/release5version.html";

const char* const kNewerAbout =
    " is now available from our website. \n\nIt is recommended you use the Download Update button to "
    "download the new version.";
const char* const kNewerMenu =
    " is now available from our website. \n\nIt is recommended you use the Download Update function from "
    "the Help menu to download the new version.";
const char* const kNewerStartup =
    " is now available from our website. \n\nIt is recommended you use the Download Update function from "
    "the Help menu and download the new version. \n\nOnce downloaded, you can un-install this version and "
    "install and use the newer version. \n\nSaved files and settings will not be affected.";
const char* const kLatestIs = "The latest available version for this Release is ";

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_strProductVersion = "6.0.0.1";
        g_strLatestVersion = "";
        g_nLatestVersion = 0;
        g_nRunVersion = 0;
        g_strRunVersion = "";
        g_bUpdateCheckFailed = 0;
        g_strPrefCheckUpdates = "2";
        // time-outs only as a guard against a hang: far above an exchange on this machine
        g_nConnectTimeout = 30;
        g_nTransferTimeout = 60;
        svc.connection.connected = true;
        GetServices().http = &curl;   // the real transfer, to the tests' own servers
    }
    void TearDown() override
    {
        g_nConnectTimeout = 20;
        g_nTransferTimeout = 30;
    }
    void PointAt(const std::string& url) { WriteProfileString("Web Addresses", "Version Page", url.c_str()); }

    CurlHttpService curl;
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(UpdateCheckTest, NewerVersionIsAnnouncedByTheAboutBox)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    AboutCheckForUpdate();
    ASSERT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Version 6.0.0.2") + kNewerAbout});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(g_bUpdateCheckFailed, 0);
    EXPECT_EQ(g_strLatestVersion, "6.0.0.2");
    EXPECT_EQ(g_nLatestVersion, 6002);
    EXPECT_EQ(g_nRunVersion, 6001);
    ASSERT_EQ(server.Requests(), 1);
    EXPECT_EQ(server.RequestLines()[0].rfind("GET /quillon/versioncheck/release5version.html HTTP/", 0), 0u);
    EXPECT_GE(svc.cursor.begun, 1);
    EXPECT_EQ(svc.cursor.depth, 0);
}

TEST_F(UpdateCheckTest, SameVersionGivesTheLatestVersionText)
{
    TinyHttpServer server(200, "6.0.0.1");
    PointAt(server.Url(kVersionPath));
    AboutCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString(kLatestIs) + "6.0.0.1"});
    EXPECT_EQ(g_bUpdateCheckFailed, 0);
}

TEST_F(UpdateCheckTest, HelpMenuComparesPartByPart)
{
    struct Case {
        const char* running;
        const char* reply;
        bool newer;
    } cases[] = {
        {"6.0.0.9", "6.0.0.10", true}, {"6.0.0.10", "6.0.0.9", false}, {"6.0.0.10", "6.0.1.0", true},
        {"6.0.0.2", "6.0.0.1", false}, {"6.0.10.1", "6.0.9.9", false},
    };
    for (const Case& c : cases) {
        svc.messages.shown.clear();
        g_strProductVersion = c.running;
        TinyHttpServer server(200, c.reply);
        PointAt(server.Url(kVersionPath));
        HelpMenuCheckForUpdate();
        const CString expected = c.newer ? CString("Version ") + c.reply + kNewerMenu : CString(kLatestIs) + c.reply;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{expected}) << c.running << " / " << c.reply;
        EXPECT_EQ(g_bUpdateCheckFailed, 0);
    }
    // "6.0.9.9" has the number 6099; "6.0.10.1" has none (its digits do not line up)
    EXPECT_EQ(g_strLatestVersion, "6.0.9.9");
    EXPECT_EQ(g_nLatestVersion, 6099);
    svc.messages.shown.clear();
    g_strProductVersion = "6.0.0.9";
    TinyHttpServer server(200, "6.0.10.1");
    PointAt(server.Url(kVersionPath));
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Version 6.0.10.1") + kNewerMenu});
    EXPECT_EQ(g_strLatestVersion, "6.0.10.1");
    EXPECT_EQ(g_nLatestVersion, 0);
}

TEST_F(UpdateCheckTest, ReplyWithLineEndIsTrimmed)
{
    for (const char* body : {"6.0.0.2\n", "6.0.0.2\r\n", "  6.0.0.2 \r\n\r\n"}) {
        svc.messages.shown.clear();
        TinyHttpServer server(200, body);
        PointAt(server.Url(kVersionPath));
        AboutCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Version 6.0.0.2") + kNewerAbout});
        EXPECT_EQ(g_strLatestVersion, "6.0.0.2");
    }
}

TEST_F(UpdateCheckTest, ErrorStatusIsAFailedCheck)
{
    g_strLatestVersion = "9.9.9.9";   // left by an earlier check or an opened report
    g_nLatestVersion = 9999;
    TinyHttpServer server(404, "6.0.0.9");
    PointAt(server.Url(kVersionPath));
    AboutCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 1);
}

// A machine whose network interfaces look connected but which reaches nothing
// (no name server, no route) hears that there is no connection, from every
// caller; a server that was reached and failed keeps the server's text.
TEST_F(UpdateCheckTest, HostThatCannotBeReachedIsAMissingConnection)
{
    g_nConnectTimeout = 1;
    g_nTransferTimeout = 2;
    const std::string unreachable[] = {
        testsupport::UnresolvableUrl(kVersionPath),
        "http://127.0.0.1:" + std::to_string(UnusedPort()) + kVersionPath,
    };
    for (const std::string& url : unreachable) {
        PointAt(url);
        for (int caller = 0; caller < 3; ++caller) {
            svc.messages.shown.clear();
            g_bUpdateCheckFailed = 0;
            if (caller == 0)
                AboutCheckForUpdate();
            else if (caller == 1)
                HelpMenuCheckForUpdate();
            else
                StartupVersionCheck("6.0.0.1");
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnectionText}) << url << " caller " << caller;
            EXPECT_EQ(svc.messages.Texts().at(0),
                      "Unable to check for updates\nas there is no Internet connection available.");
            EXPECT_EQ(g_bUpdateCheckFailed, 1);
        }
    }

    struct Failing {
        const char* what;
        LoopbackServer::Options options;
    };
    LoopbackServer::Options error500{LoopbackServer::Scheme::Http, 500, "6.0.0.9"};
    LoopbackServer::Options garbage;
    garbage.rawReply = "6.0.0.9\r\n\r\n";
    LoopbackServer::Options silent;
    silent.answers = false;
    silent.lifetime = std::chrono::seconds(10);
    for (const Failing& f :
         {Failing{"status 500", error500}, Failing{"not HTTP", garbage}, Failing{"no answer", silent}}) {
        svc.messages.shown.clear();
        LoopbackServer server(f.options);
        PointAt(server.Url(kVersionPath));
        HelpMenuCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText}) << f.what;
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
        EXPECT_EQ(server.Requests(), 1) << f.what;
    }
}

TEST_F(UpdateCheckTest, ReplyWithoutANumberIsNotComparedWithAnOldOne)
{
    for (const char* body : {"<html>Not here</html>", "6.0.x.2", "", "7", "404", "6.1"}) {
        svc.messages.shown.clear();
        g_strLatestVersion = "9.9.9.9";
        g_nLatestVersion = 9999;
        TinyHttpServer server(200, body);
        PointAt(server.Url(kVersionPath));
        AboutCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kVersionNotIntegerText}) << body;
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
}

TEST_F(UpdateCheckTest, OversizedReplyIsRefused)
{
    TinyHttpServer server(200, std::string(kMaxVersionReplyBytes + 1000, '6'));
    PointAt(server.Url(kVersionPath));
    CUpdateCheck check;
    check.m_strUrl = VersionPageAddress();
    EXPECT_FALSE(check.GetLatestVersion());
    EXPECT_EQ(check.m_nCurlCode, int(CURLE_WRITE_ERROR));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
}

TEST_F(UpdateCheckTest, FailedStartOfTheTransferIsAFailedCheck)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    curl.failStartForTests = true;
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpdateCheckTest, OfflineShowsOnlyTheConnectionMessage)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    svc.connection.connected = false;
    AboutCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnectionText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpdateCheckTest, StartupChecksOnlyWhenThePreferenceIsTwo)
{
    for (const char* pref : {"1", "", "22"}) {
        TinyHttpServer server(200, "6.0.0.2");
        PointAt(server.Url(kVersionPath));
        g_strPrefCheckUpdates = pref;
        g_strRunVersion = "";
        StartupVersionCheck("6.0.0.1");   // runs its check to the end before it returns
        EXPECT_EQ(server.Requests(), 0) << '"' << pref << '"';
        EXPECT_TRUE(svc.messages.shown.empty());
        EXPECT_EQ(svc.connection.asked, 0);
        EXPECT_EQ(g_strRunVersion, "6.0.0.1");
    }

    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    g_strPrefCheckUpdates = "2";
    g_strProductVersion = "";
    StartupVersionCheck("6.0.0.1");
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Version 6.0.0.2") + kNewerStartup});
    EXPECT_EQ(g_strVersionLabel, "Version: 6.0.0.1");
    EXPECT_EQ(g_nRunVersion, 6001);
}

TEST_F(UpdateCheckTest, StartupIsSilentWhenUpToDateOrFailing)
{
    {
        TinyHttpServer server(200, "6.0.0.1");
        PointAt(server.Url(kVersionPath));
        StartupVersionCheck("6.0.0.1");
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_TRUE(svc.messages.shown.empty());
    }
    {
        TinyHttpServer server(500, "6.0.0.7");
        PointAt(server.Url(kVersionPath));
        StartupVersionCheck("6.0.0.1");
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
    svc.messages.shown.clear();
    StartupVersionCheck("6.0.x.1");
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Error - the version number does not convert to a valid integer."});
}

TEST_F(UpdateCheckTest, RunningVersionThatIsNotANumber)
{
    TinyHttpServer server(200, "6.0.0.2", 4);
    PointAt(server.Url(kVersionPath));
    g_strProductVersion = "6.0.x.1";
    AboutCheckForUpdate();
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"Error- Version number does not convert to a valid integer.",
                                                          kVersionNotIntegerText}));
}

TEST_F(UpdateCheckTest, VersionPageAddressIsASetting)
{
    profile.profile.Clear();
    EXPECT_EQ(VersionPageAddress(), g_strUrlVersionCheck);
    const CString saved = g_strUrlVersionCheck;
    g_strUrlVersionCheck = "";
    EXPECT_EQ(VersionPageAddress(), "https://www.borsley.com.au/quillon/versioncheck/release5version.html");
    g_strUrlVersionCheck = saved;
    PointAt("http://127.0.0.1:1/v.txt");
    EXPECT_EQ(VersionPageAddress(), "http://127.0.0.1:1/v.txt");
}

// The certificate of the version page is checked: a server with a self-signed
// certificate is refused.
TEST_F(UpdateCheckTest, SelfSignedServerIsRefused)
{
    if (!LoopbackServer::HttpsAvailable())
        GTEST_SKIP() << "the openssl command could not make the test certificates";
    LoopbackServer server({LoopbackServer::Scheme::HttpsUntrusted, 200, "6.0.0.2"});
    ASSERT_TRUE(server.Started()) << "the test's TLS server did not start";
    PointAt(server.Url("/quillon/versioncheck/release5version.html"));
    CUpdateCheck check;
    check.m_strUrl = VersionPageAddress();
    EXPECT_FALSE(check.GetLatestVersion());
    EXPECT_EQ(check.m_nCurlCode, int(CURLE_PEER_FAILED_VERIFICATION));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 0);
}

// What the check asks of the HTTP service: one GET of the version page with the
// time-outs of the settings and the reply cap.
TEST_F(UpdateCheckTest, AsksForTheVersionPageWithItsLimits)
{
    GetServices().http = &svc.http;
    svc.http.replies.push_back(RecordingHttpService::Answer("6.0.0.2"));
    PointAt("https://versions.example/v.txt");
    HelpMenuCheckForUpdate();
    ASSERT_EQ(svc.http.requests.size(), 1u);
    const HttpRequest& r = svc.http.requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.url, "https://versions.example/v.txt");
    EXPECT_EQ(r.connectTimeoutSeconds, 30);
    EXPECT_EQ(r.totalTimeoutSeconds, 60);
    EXPECT_EQ(r.maxReplyBytes, kMaxVersionReplyBytes);
    EXPECT_TRUE(r.caFile.IsEmpty());
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Version 6.0.0.2") + kNewerMenu});

    // every failure of the exchange is the server message
    for (HttpReply::Outcome outcome : {HttpReply::Outcome::CannotStart, HttpReply::Outcome::Failed,
                                       HttpReply::Outcome::TooLarge, HttpReply::Outcome::Cancelled}) {
        svc.messages.shown.clear();
        HttpReply reply;
        reply.outcome = outcome;
        svc.http.replies.push_back(reply);
        HelpMenuCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText}) << int(outcome);
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
    // ... but a host that could not be reached is the missing connection
    svc.messages.shown.clear();
    HttpReply unreachable;
    unreachable.outcome = HttpReply::Outcome::Failed;
    unreachable.unreachable = true;
    svc.http.replies.push_back(unreachable);
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnectionText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
}

}   // namespace
