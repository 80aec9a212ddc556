// The version check against servers that the tests start on 127.0.0.1: a tiny
// HTTP server on its own thread (bounded in requests and lifetime) and, for the
// certificate check, openssl's s_server with a self-signed certificate.
#include "app/UpdateCheck.h"

#include "model/HelpPages.h"
#include "model/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Answers every request with one canned reply; stops after `maxRequests`
// requests or `lifetime`, whichever comes first.
class TinyHttpServer {
public:
    TinyHttpServer(int status, std::string body, int maxRequests = 3, std::chrono::seconds lifetime = 20s)
        : m_status(status), m_body(std::move(body)), m_maxRequests(maxRequests),
          m_deadline(std::chrono::steady_clock::now() + lifetime)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 4) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~TinyHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }
    int Port() const { return m_port; }
    int Requests() const { return m_requests; }
    std::vector<std::string> RequestLines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    std::string Url(const char* path = "/quillon/versioncheck/release5version.html") const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    void Run()
    {
        while (!m_stop && m_requests < m_maxRequests && std::chrono::steady_clock::now() < m_deadline) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_requests;
            Serve(fd);
            ::close(fd);
        }
    }
    void Serve(int fd)
    {
        std::string request;
        char buf[1024];
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 &&
               std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            request.append(buf, size_t(n));
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(request.substr(0, request.find("\r\n")));
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " Reply\r\nContent-Type: text/html\r\n" +
                                  "Content-Length: " + std::to_string(m_body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + m_body;
        size_t sent = 0;
        while (sent < reply.size()) {
            const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    }

    int m_status;
    std::string m_body;
    int m_maxRequests;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::thread m_thread;
};

// A port on 127.0.0.1 with nobody listening on it.
int UnusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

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
        g_nConnectTimeout = 5;
        g_nTransferTimeout = 10;
        svc.connection.connected = true;
    }
    void TearDown() override
    {
        g_nConnectTimeout = 20;
        g_nTransferTimeout = 30;
        SetCurlInitFailsForTests(false);
    }
    void PointAt(const std::string& url) { WriteProfileString("Web Addresses", "Version Page", url.c_str()); }

    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST(VersionNumbers, NumberRuleJoinsTheDigits)
{
    EXPECT_EQ(VersionTextToNumber("6.0.0.1"), 6001);
    EXPECT_EQ(VersionTextToNumber("6.0.0.12"), 60012);
    EXPECT_EQ(VersionTextToNumber("6.0.x.1"), 999999);
    EXPECT_EQ(VersionTextToNumber("6.0.0.2\n"), 999999);
}

TEST(VersionNumbers, CompareDigitByDigitPart)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"6.0.0.10", "6.0.0.9", 1},  {"6.0.1.0", "6.0.0.10", 1}, {"6.0.0.1", "6.0.0.1", 0},
        {"6.0.0.2", "6.0.0.1", 1},   {"7.0.0.0", "6.9.9.99", 1}, {"6.1", "6.1.0.0", 0},
        {"6.0.10.1", "6.0.9.9", 1},  {"06.0.0.1", "6.0.0.1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareVersionTexts(c.a, c.b), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareVersionTexts(c.b, c.a), -c.sign) << c.b << " vs " << c.a;
    }
    for (const char* bad : {"", "6..0.1", "6.0.0.1.2", "6.0.0.1 ", "v6.0", "6.0.0.1234567", "."})
        EXPECT_FALSE(IsVersionText(bad)) << '"' << bad << '"';
}

TEST_F(UpdateCheckTest, NewerVersionIsAnnouncedByTheAboutBox)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url());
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
    PointAt(server.Url());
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
        PointAt(server.Url());
        HelpMenuCheckForUpdate();
        const CString expected =
            c.newer ? CString("Version ") + c.reply + kNewerMenu : CString(kLatestIs) + c.reply;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{expected}) << c.running << " / " << c.reply;
        EXPECT_EQ(g_bUpdateCheckFailed, 0);
    }
    // "6.0.9.9" has the number 6099; "6.0.10.1" has none (its digits do not line up)
    EXPECT_EQ(g_strLatestVersion, "6.0.9.9");
    EXPECT_EQ(g_nLatestVersion, 6099);
    svc.messages.shown.clear();
    g_strProductVersion = "6.0.0.9";
    TinyHttpServer server(200, "6.0.10.1");
    PointAt(server.Url());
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
        PointAt(server.Url());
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
    PointAt(server.Url());
    AboutCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(UpdateCheckTest, NoListenerIsAFailedCheck)
{
    PointAt("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/quillon/versioncheck/release5version.html");
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
}

TEST_F(UpdateCheckTest, ReplyWithoutANumberIsNotComparedWithAnOldOne)
{
    for (const char* body : {"<html>Not here</html>", "6.0.x.2", "", "7", "404", "6.1"}) {
        svc.messages.shown.clear();
        g_strLatestVersion = "9.9.9.9";
        g_nLatestVersion = 9999;
        TinyHttpServer server(200, body);
        PointAt(server.Url());
        AboutCheckForUpdate();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kVersionNotIntegerText}) << body;
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
}

TEST_F(UpdateCheckTest, OversizedReplyIsRefused)
{
    TinyHttpServer server(200, std::string(kMaxVersionReplyBytes + 1000, '6'));
    PointAt(server.Url());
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
    PointAt(server.Url());
    SetCurlInitFailsForTests(true);
    HelpMenuCheckForUpdate();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
    EXPECT_EQ(g_bUpdateCheckFailed, 1);
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(UpdateCheckTest, OfflineShowsOnlyTheConnectionMessage)
{
    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url());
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
        PointAt(server.Url());
        g_strPrefCheckUpdates = pref;
        g_strRunVersion = "";
        StartupVersionCheck("6.0.0.1");
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(server.Requests(), 0) << '"' << pref << '"';
        EXPECT_TRUE(svc.messages.shown.empty());
        EXPECT_EQ(svc.connection.asked, 0);
        EXPECT_EQ(g_strRunVersion, "6.0.0.1");
    }

    TinyHttpServer server(200, "6.0.0.2");
    PointAt(server.Url());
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
        PointAt(server.Url());
        StartupVersionCheck("6.0.0.1");
        EXPECT_EQ(server.Requests(), 1);
        EXPECT_TRUE(svc.messages.shown.empty());
    }
    {
        TinyHttpServer server(500, "6.0.0.7");
        PointAt(server.Url());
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
    PointAt(server.Url());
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
    if (std::system("command -v openssl >/dev/null 2>&1 && command -v timeout >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openssl command not available";
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillon-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                             key + "' -out '" + cert +
                             "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);

    const int port = UnusedPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // only async-signal-safe calls between fork and exec
        ::setpgid(0, 0);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            ::dup2(devNull, 0);
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::execlp("timeout", "timeout", "30", "openssl", "s_server", "-accept", accept.c_str(), "-cert",
                 cert.c_str(), "-key", key.c_str(), "-www", "-quiet", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // wait until it listens
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        listening = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (!listening)
            std::this_thread::sleep_for(50ms);
    }

    if (listening) {
        PointAt("https://" + accept + "/quillon/versioncheck/release5version.html");
        CUpdateCheck check;
        check.m_strUrl = VersionPageAddress();
        EXPECT_FALSE(check.GetLatestVersion());
        EXPECT_EQ(check.m_nCurlCode, int(CURLE_PEER_FAILED_VERIFICATION));
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kServerErrorText});
        EXPECT_EQ(g_bUpdateCheckFailed, 1);
    }
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(listening) << "the test's TLS server did not start";
}

} // namespace
