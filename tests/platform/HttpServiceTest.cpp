// The real HTTP service against the tests' own servers on 127.0.0.1.
#include "platform/CurlHttpService.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using testsupport::LoopbackServer;

TEST(CurlHttpService, GetAndPostReachTheServerAsSent)
{
    LoopbackServer server(200, "reply body", 2);
    ASSERT_TRUE(server.Started());
    CurlHttpService http;

    HttpRequest get;
    get.url = server.Url("/page.txt").c_str();
    const HttpReply got = http.Send(get);
    EXPECT_EQ(got.outcome, HttpReply::Outcome::Answered);
    EXPECT_TRUE(got.Succeeded());
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "reply body");

    HttpRequest post;
    post.method = "POST";
    post.url = server.Url("/search").c_str();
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
        HttpRequest r;
        r.url = server.Url("/").c_str();
        const HttpReply reply = http.Send(r);
        EXPECT_EQ(reply.outcome, HttpReply::Outcome::Answered);
        EXPECT_EQ(reply.status, 503);
        EXPECT_FALSE(reply.Succeeded());
    }
    {
        LoopbackServer server(200, std::string(5000, 'x'));
        HttpRequest r;
        r.url = server.Url("/").c_str();
        r.maxReplyBytes = 4999;
        EXPECT_EQ(http.Send(r).outcome, HttpReply::Outcome::TooLarge);
        r.maxReplyBytes = 5000;
        EXPECT_TRUE(http.Send(r).Succeeded());
    }
    {
        LoopbackServer server(200, "never read");
        HttpRequest r;
        r.url = server.Url("/").c_str();
        int asked = 0;
        r.keepGoing = [&asked] { return ++asked < 1; };
        EXPECT_EQ(http.Send(r).outcome, HttpReply::Outcome::Cancelled);
        EXPECT_GE(asked, 1);
    }
    {
        HttpRequest r;
        r.url = ("http://127.0.0.1:" + std::to_string(testsupport::UnusedLoopbackPort()) + "/").c_str();
        r.connectTimeoutSeconds = 30;   // refused at once; the time-out only guards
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

} // namespace
