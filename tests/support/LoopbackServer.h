// A web server on 127.0.0.1 for the tests that need one: plain HTTP on a thread
// of its own, or HTTPS through openssl's s_server with a certificate made for
// the run.  Every server answers each request with one canned reply, records the
// requests it got, and stops after `maxRequests` requests or `lifetime`.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

struct ReceivedRequest {
    std::string line;      // "GET /path HTTP/1.1"
    std::string headers;   // the header lines as received
    std::string body;      // by Content-Length
    std::string Header(const std::string& name) const;   // value of a header, "" when absent
};

class LoopbackServer {
public:
    enum class Scheme { Http, Https };
    struct Options {
        Scheme scheme = Scheme::Http;
        int status = 200;
        std::string body;
        int maxRequests = 3;
        std::chrono::seconds lifetime = std::chrono::seconds(20);
    };

    explicit LoopbackServer(Options options);
    LoopbackServer(int status, std::string body, int maxRequests = 3);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when it could not start (no openssl for HTTPS, no port).
    bool Started() const;
    int Port() const;
    std::string Url(const std::string& path = "/") const;   // http://127.0.0.1:port/path or https://...
    // HTTPS: the certificate file the server presents (self-signed, for 127.0.0.1).
    std::string CertificateFile() const;
    int Requests() const;
    std::vector<ReceivedRequest> Received() const;
    std::vector<std::string> RequestLines() const;

    // Whether this machine has the openssl and timeout commands HTTPS needs.
    static bool HttpsAvailable();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// A port on 127.0.0.1 with nobody listening on it.
int UnusedLoopbackPort();

} // namespace testsupport
