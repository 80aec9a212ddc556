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
const char* const kServerError =
    "An error has occurred while trying to retrieve the latest version number from the Server.";
const char* const kNoConnection = "Unable to check for updates\nas there is no Internet connection available.";
const char* const kNotInteger = "Version number does not convert to a valid integer.";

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

enum class Caller { About, HelpMenu, Startup };

void RunCheck(Caller caller, const char* running)
{
    switch (caller) {
    case Caller::About:
        g_strProductVersion = running;
        AboutCheckForUpdate();
        break;
    case Caller::HelpMenu:
        g_strProductVersion = running;
        HelpMenuCheckForUpdate();
        break;
    case Caller::Startup:
        StartupVersionCheck(running);   // runs its check to the end before it returns
        break;
    }
}

// Each reply of the version page, through each caller: the message shown, and
// the latest version kept (a check that fails, or whose reply holds no
// version, keeps the one an earlier check or an opened report left).
TEST_F(UpdateCheckTest, EachReplyGivesItsMessageAndTheLatestVersion)
{
    const auto latestIs = [](const char* version) { return std::vector<CString>{CString(kLatestIs) + version}; };
    const auto newer = [](const char* version, const char* rest) {
        return std::vector<CString>{CString("Version ") + version + rest};
    };
    const std::vector<CString> serverError{kServerError}, notInteger{kNotInteger};
    const Caller about = Caller::About, menu = Caller::HelpMenu, startup = Caller::Startup;
    const unsigned info = MB_OK | MB_ICONINFORMATION;
    struct Case {
        const char* what;
        Caller caller;
        const char* running;
        int status;
        const char* reply;
        std::vector<CString> messages;
        unsigned type;   // of the message shown
        int failed;
        const char* latest;
        int latestNumber;
    };
    const Case cases[] = {
        {"newer", about, "6.0.0.1", 200, "6.0.0.2", newer("6.0.0.2", kNewerAbout), info, 0, "6.0.0.2", 6002},
        {"the same", about, "6.0.0.1", 200, "6.0.0.1", latestIs("6.0.0.1"), info, 0, "6.0.0.1", 6001},
        {"a line feed after", about, "6.0.0.1", 200, "6.0.0.2\n", newer("6.0.0.2", kNewerAbout), info, 0, "6.0.0.2",
         6002},
        {"CR LF after", about, "6.0.0.1", 200, "6.0.0.2\r\n", newer("6.0.0.2", kNewerAbout), info, 0, "6.0.0.2", 6002},
        {"blanks about", about, "6.0.0.1", 200, "  6.0.0.2 \r\n\r\n", newer("6.0.0.2", kNewerAbout), info, 0, "6.0.0.2",
         6002},
        {"status 404", about, "6.0.0.1", 404, "6.0.0.9", serverError, MB_OK, 1, "9.9.9.9", 9999},
        {"a web page", about, "6.0.0.1", 200, "<html>Not here</html>", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        {"a letter for a part", about, "6.0.0.1", 200, "6.0.x.2", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        {"an empty reply", about, "6.0.0.1", 200, "", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        {"one number", about, "6.0.0.1", 200, "7", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        {"an error code", about, "6.0.0.1", 200, "404", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        {"two parts", about, "6.0.0.1", 200, "6.1", notInteger, MB_OK, 1, "9.9.9.9", 9999},
        // the Help menu compares part by part
        {"9, 10", menu, "6.0.0.9", 200, "6.0.0.10", newer("6.0.0.10", kNewerMenu), info, 0, "6.0.0.10", 60010},
        {"10, 9", menu, "6.0.0.10", 200, "6.0.0.9", latestIs("6.0.0.9"), info, 0, "6.0.0.9", 6009},
        {"a third part", menu, "6.0.0.10", 200, "6.0.1.0", newer("6.0.1.0", kNewerMenu), info, 0, "6.0.1.0", 6010},
        {"older", menu, "6.0.0.2", 200, "6.0.0.1", latestIs("6.0.0.1"), info, 0, "6.0.0.1", 6001},
        {"10, 9 in the third part", menu, "6.0.10.1", 200, "6.0.9.9", latestIs("6.0.9.9"), info, 0, "6.0.9.9", 6099},
        // "6.0.10.1" has no number (its digits do not line up): it keeps none
        {"no number", menu, "6.0.0.9", 200, "6.0.10.1", newer("6.0.10.1", kNewerMenu), info, 0, "6.0.10.1", 0},
        // at start-up only a newer version or a failure is told
        {"newer, start-up", startup, "6.0.0.1", 200, "6.0.0.2", newer("6.0.0.2", kNewerStartup), MB_OK, 0, "6.0.0.2",
         6002},
        {"the same, start-up", startup, "6.0.0.1", 200, "6.0.0.1", {}, 0, 0, "6.0.0.1", 6001},
        {"status 500, start-up", startup, "6.0.0.1", 500, "6.0.0.7", serverError, MB_OK, 1, "9.9.9.9", 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        svc.messages.shown.clear();
        svc.cursor = RecordingCursor();
        g_strLatestVersion = "9.9.9.9";   // left by an earlier check or an opened report
        g_nLatestVersion = 9999;
        g_nRunVersion = 0;
        g_bUpdateCheckFailed = 0;
        TinyHttpServer server(c.status, c.reply);
        PointAt(server.Url(kVersionPath));
        RunCheck(c.caller, c.running);
        EXPECT_EQ(svc.messages.Texts(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(svc.messages.shown[0].type, c.type);
        }
        EXPECT_EQ(g_bUpdateCheckFailed, c.failed);
        EXPECT_EQ(g_strLatestVersion, c.latest);
        EXPECT_EQ(g_nLatestVersion, c.latestNumber);
        ASSERT_EQ(server.Requests(), 1);
        EXPECT_EQ(server.RequestLines()[0].rfind("GET /quillon/versioncheck/release5version.html HTTP/", 0), 0u);
        EXPECT_GE(svc.cursor.begun, 1);   // the request runs under the wait cursor
        EXPECT_EQ(svc.cursor.depth, 0);
        if (c.caller == Caller::About && c.failed == 0) {
            EXPECT_EQ(g_nRunVersion, 6001);   // the number of the running "6.0.0.1"
        }
    }
}

// A machine whose network interfaces look connected but which reaches nothing
// (no name server, no route) hears that there is no connection, from every
// caller; a server that was reached and failed keeps the server's text.
TEST_F(UpdateCheckTest, HostThatCannotBeReachedIsAMissingConnection)
{
    // refused at once: the time-outs of the settings only guard against a hang
    const std::string unreachable[] = {
        testsupport::UnresolvableUrl(kVersionPath),
        "http://127.0.0.1:" + std::to_string(UnusedPort()) + kVersionPath,
    };
    for (const std::string& url : unreachable) {
        PointAt(url);
        for (const Caller caller : {Caller::About, Caller::HelpMenu, Caller::Startup}) {
            SCOPED_TRACE(url + " caller " + std::to_string(int(caller)));
            svc.messages.shown.clear();
            g_bUpdateCheckFailed = 0;
            RunCheck(caller, "6.0.0.1");
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnection});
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
    // holds the connection, unanswered, until the check gives up at the
    // settings' transfer time-out
    LoopbackServer::Options silent;
    silent.answers = false;
    for (const Failing& f :
         {Failing{"status 500", error500}, Failing{"not HTTP", garbage}, Failing{"no answer", silent}}) {
        SCOPED_TRACE(f.what);
        svc.messages.shown.clear();
        g_nTransferTimeout = f.options.answers ? 60 : 2;
        LoopbackServer server(f.options);
        PointAt(server.Url(kVersionPath));
        HelpMenuCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerError});
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
        EXPECT_TRUE(server.AwaitRequests(1));
        EXPECT_EQ(server.Requests(), 1);
        if (!f.options.answers) {
            EXPECT_TRUE(server.AwaitClientsGaveUp(1));
        }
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
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerError});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
}

TEST_F(UpdateCheckTest, FailedStartOfTheTransferIsAFailedCheck)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    curl.failStartForTests = true;
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerError});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpdateCheckTest, OfflineShowsOnlyTheConnectionMessage)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url(kVersionPath));
    svc.connection.connected = false;
    AboutCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnection});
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

TEST_F(UpdateCheckTest, RunningVersionThatIsNotANumber)
{
    TinyHttpServer server(200, "6.0.0.2", 4);
    PointAt(server.Url(kVersionPath));
    g_strProductVersion = "6.0.x.1";
    AboutCheckForUpdate();
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"Error- Version number does not convert to a valid integer.", kNotInteger}));
    // at start-up the running version is looked at before anything is asked
    svc.messages.shown.clear();
    StartupVersionCheck("6.0.x.1");
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Error - the version number does not convert to a valid integer."});
    EXPECT_EQ(server.Requests(), 2);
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
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerError});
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
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerError}) << int(outcome);
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
    // ... but a host that could not be reached is the missing connection
    svc.messages.shown.clear();
    HttpReply unreachable;
    unreachable.outcome = HttpReply::Outcome::Failed;
    unreachable.unreachable = true;
    svc.http.replies.push_back(unreachable);
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoConnection});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
}

}   // namespace
