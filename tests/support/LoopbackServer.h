// A web server on 127.0.0.1 for the tests that need one, on a thread of its
// own: plain HTTP, HTTPS with a server certificate the test run's CA signed (the
// CA is trusted only where a test names CaFile()), or HTTPS with a self-signed
// certificate nobody trusts.  It answers each connection's one request with one
// canned reply (or never answers: it then holds the connection open until the
// client closes it), records every request it read, and stops after
// `maxRequests` connections or `lifetime`, whichever comes first.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct ReceivedRequest {
    std::string line;                                    // "GET /path HTTP/1.1"
    std::string headers;                                 // the header lines as received
    std::string body;                                    // by Content-Length
    std::string Header(const std::string& name) const;   // value of a header, "" when absent
};

class LoopbackServer {
public:
    enum class Scheme { Http, Https, HttpsUntrusted };
    struct Options {
        Scheme scheme = Scheme::Http;
        int status = 200;
        std::string body;
        int maxRequests = 3;
        // a guard against a client that never ends: far above any test's exchanges
        std::chrono::seconds lifetime = std::chrono::seconds(60);
        std::string contentType = "text/html";
        bool answers = true;   // false: read each request, never answer it, wait for the client to close
        std::string rawReply = std::string();   // when not empty: these bytes in place of an HTTP reply
    };

    explicit LoopbackServer(Options options);
    LoopbackServer(int status, std::string body, int maxRequests = 3);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when it could not start (no certificates for HTTPS, no port).
    bool Started() const;
    int Port() const;
    std::string Url(const std::string& path = "/") const;   // http://127.0.0.1:port/path or https://...
    int Connections() const;                                // accepted, handshake or not
    int Requests() const;                                   // read whole or in part
    int ClientsGaveUp() const;                              // unanswered connections the client closed
    std::vector<ReceivedRequest> Received() const;
    std::vector<std::string> RequestLines() const;

    // Wait until `n` requests were read, or until `n` clients closed the
    // connections held unanswered: events of the server's thread, which may
    // come after the client's exchange ended.  False when they did not come
    // within kAwaitGuard (a guard against a hang only).
    bool AwaitRequests(int n) const;
    bool AwaitClientsGaveUp(int n) const;
    static constexpr std::chrono::seconds kAwaitGuard{60};

    // Whether this machine could make the certificates HTTPS needs.
    static bool HttpsAvailable();
    // The CA that signed the certificate of Scheme::Https.
    static std::string CaFile();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// A port on 127.0.0.1 with nobody listening on it.
int UnusedLoopbackPort();

// An http address whose host name can never be resolved: one of its labels is
// longer than the 63 characters a name may have, so the system's resolver
// refuses it without asking any name server (nothing leaves the machine).
std::string UnresolvableUrl(const std::string& path = "/");

}   // namespace testsupport
