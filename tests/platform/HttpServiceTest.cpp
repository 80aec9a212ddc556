// The real HTTP service against the tests' own servers on 127.0.0.1.
#include "platform/CurlHttpService.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

using testsupport::LoopbackServer;

// A request to `url` whose time-outs only guard against a hang.
HttpRequest Guarded(const std::string& url)
{
    HttpRequest r;
    r.url = url.c_str();
    r.connectTimeoutSeconds = 30;
    r.totalTimeoutSeconds = 60;
    return r;
}

TEST(CurlHttpService, GetAndPostReachTheServerAsSent)
{
    LoopbackServer server(200, "reply body", 2);
    ASSERT_TRUE(server.Started());
    CurlHttpService http;

    const HttpRequest get = Guarded(server.Url("/page.txt"));
    const HttpReply got = http.Send(get);
    EXPECT_EQ(got.outcome, HttpReply::Outcome::Answered);
    EXPECT_TRUE(got.Succeeded());
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "reply body");

    HttpRequest post = Guarded(server.Url("/search"));
    post.method = "POST";
    post.body = "name=Acme%20Pty&abn=51824753556";
    post.contentType = "application/x-www-form-urlencoded";
    EXPECT_TRUE(http.Send(post).Succeeded());

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].line.rfind("GET /page.txt HTTP/", 0), 0u);
    EXPECT_EQ(received[1].line.rfind("POST /search HTTP/", 0), 0u);
    EXPECT_EQ(received[1].body, "name=Acme%20Pty&abn=51824753556");
    EXPECT_EQ(received[1].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST(CurlHttpService, StatusesFailuresCapAndCancel)
{
    CurlHttpService http;
    {
        LoopbackServer server(503, "busy");
        HttpRequest r = Guarded(server.Url("/"));
        const HttpReply reply = http.Send(r);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Answered);
        EXPECT_EQ(reply.status, 503);
        EXPECT_FALSE(reply.Succeeded());
    }
    {
        LoopbackServer server(200, std::string(5000, 'x'));
        HttpRequest r = Guarded(server.Url("/"));
        r.maxReplyBytes = 4999;
        EXPECT_EQ(http.Send(r).outcome, HttpReply::Outcome::TooLarge);
        r.maxReplyBytes = 5000;
        EXPECT_TRUE(http.Send(r).Succeeded());
    }
    {
        LoopbackServer server(200, "never read");
        HttpRequest r = Guarded(server.Url("/"));
        int asked = 0;
        r.keepGoing = [&asked] { return ++asked < 1; };
        EXPECT_EQ(http.Send(r).outcome, HttpReply::Outcome::Cancelled);
        EXPECT_GE(asked, 1);
    }
    {
        // refused at once
        HttpRequest r = Guarded("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/");
        const HttpReply reply = http.Send(r);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.status, 0);
        EXPECT_FALSE(reply.error.IsEmpty());
    }
    {
        CurlHttpService broken;
        broken.failStartForTests = true;
        HttpRequest r;
        r.url = "http://127.0.0.1:1/";
        EXPECT_EQ(broken.Send(r).outcome, HttpReply::Outcome::CannotStart);
    }
}

// A listener on 127.0.0.1 whose queue of waiting connections is full: the
// system drops every new attempt to connect to it, so that a connection is
// neither made nor refused and connecting can only time out.  The queue is
// filled by connections that are never accepted, until the system itself says
// it is full.
class FullListener {
public:
    FullListener()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 0) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        for (int i = 0; i < 64 && !QueueFull(); ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            m_clients.push_back(fd);
            ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            // made while the queue has room (the wait only guards against a hang)
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 30000);
        }
    }
    ~FullListener()
    {
        for (int fd : m_clients)
            ::close(fd);
        if (m_listen >= 0)
            ::close(m_listen);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    // What the system says of the listener: more connections wait than it takes.
    bool QueueFull() const
    {
        tcp_info info{};
        socklen_t len = sizeof info;
        return ::getsockopt(m_listen, IPPROTO_TCP, TCP_INFO, &info, &len) == 0 && info.tcpi_unacked > info.tcpi_sacked;
    }
    int Port() const { return m_port; }

private:
    int m_listen = -1;
    int m_port = 0;
    std::vector<int> m_clients;
};

// A host that cannot be resolved or reached is told apart from a server that
// was reached and failed: the one is a missing connection, the other the
// server's fault.
TEST(CurlHttpService, UnreachableHostIsToldApartFromOtherFailures)
{
    CurlHttpService http;
    // time-outs far above an exchange on this machine, but where a test sets its own
    auto send = [&http](const std::string& url, long connectTimeout = 30, long totalTimeout = 60) {
        HttpRequest r;
        r.url = url.c_str();
        r.connectTimeoutSeconds = connectTimeout;
        r.totalTimeoutSeconds = totalTimeout;
        return http.Send(r);
    };

    // the host is not there
    {
        const HttpReply reply = send(testsupport::UnresolvableUrl());
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.transportCode, int(CURLE_COULDNT_RESOLVE_HOST));
        EXPECT_TRUE(reply.unreachable);
    }
    {
        const HttpReply reply = send("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/");
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.transportCode, int(CURLE_COULDNT_CONNECT));
        EXPECT_TRUE(reply.unreachable);
    }
    {
        FullListener listener;
        ASSERT_TRUE(listener.QueueFull()) << "the listener's queue did not fill";
        for (const char* scheme : {"http", "https"}) {
            const HttpReply reply =
                send(scheme + std::string("://127.0.0.1:") + std::to_string(listener.Port()) + "/", 1);
            EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
            EXPECT_EQ(reply.transportCode, int(CURLE_OPERATION_TIMEDOUT));
            EXPECT_TRUE(reply.unreachable) << scheme << ": " << reply.error.GetString();
        }
    }

    // the server was reached
    {
        LoopbackServer server(500, "broken");
        const HttpReply reply = send(server.Url());
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Answered);
        EXPECT_EQ(reply.status, 500);
        EXPECT_FALSE(reply.unreachable);
    }
    {
        LoopbackServer::Options garbage;
        garbage.rawReply = "this is no reply\r\n\r\n";
        LoopbackServer server(garbage);
        const HttpReply reply = send(server.Url());
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_FALSE(reply.unreachable) << reply.error.GetString();
    }
    {
        // a server that holds every connection open, unanswered, until the
        // client gives up: each exchange ends by its own time-out
        LoopbackServer::Options silent;
        silent.answers = false;
        LoopbackServer server(silent);
        // connected, and no reply to the request
        HttpReply reply = send(server.Url("/silent"), 30, 1);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.transportCode, int(CURLE_OPERATION_TIMEDOUT));
        EXPECT_FALSE(reply.unreachable) << reply.error.GetString();
        ASSERT_TRUE(server.AwaitClientsGaveUp(1));
        EXPECT_EQ(server.RequestLines().at(0).rfind("GET /silent HTTP/", 0), 0u);
        // connected, but the secure handshake never ends (within the connect time-out)
        reply = send("https" + server.Url().substr(4), 1, 30);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.transportCode, int(CURLE_OPERATION_TIMEDOUT));
        EXPECT_FALSE(reply.unreachable) << reply.error.GetString();
        EXPECT_TRUE(server.AwaitClientsGaveUp(2));
    }
    if (LoopbackServer::HttpsAvailable()) {
        LoopbackServer server({LoopbackServer::Scheme::HttpsUntrusted, 200, "6.0.0.2"});
        const HttpReply reply = send(server.Url());
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
        EXPECT_EQ(reply.transportCode, int(CURLE_PEER_FAILED_VERIFICATION));
        EXPECT_FALSE(reply.unreachable);
    }
}

// Peer and host are always verified: a server is refused unless a test names
// the CA that signed its certificate as the one to trust.
TEST(CurlHttpService, HttpsTrustsOnlyTheGivenCertificates)
{
    if (!LoopbackServer::HttpsAvailable())
        GTEST_SKIP() << "the openssl command could not make the test certificates";
    LoopbackServer server({LoopbackServer::Scheme::Https, 200, "6.0.0.2", 3});
    ASSERT_TRUE(server.Started());
    CurlHttpService http;
    HttpRequest r;
    r.method = "POST";
    r.url = server.Url("/lookup").c_str();
    r.body = "abn=51824753556";
    r.contentType = "application/x-www-form-urlencoded";
    r.connectTimeoutSeconds = 30;   // guards against a hang only
    r.totalTimeoutSeconds = 60;
    EXPECT_EQ(http.Send(r).outcome, HttpReply::Outcome::Failed);

    r.caFile = LoopbackServer::CaFile().c_str();
    const HttpReply reply = http.Send(r);
    EXPECT_TRUE(reply.Succeeded()) << reply.error.GetString();
    EXPECT_EQ(reply.body, "6.0.0.2");
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].line.rfind("POST /lookup HTTP/", 0), 0u);
    EXPECT_EQ(received[0].body, "abn=51824753556");
}

}   // namespace
