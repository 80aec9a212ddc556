// An HTTPS server on 127.0.0.1 for the ABN Lookup tests: a throw-away CA and a
// server certificate made with the openssl command at test time (the CA is
// trusted only through the tests' CA setting), a server on its own thread that
// records every request it reads and answers each with one canned reply (or
// never answers), bounded in requests and in lifetime.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace abntest {

// The certificates of one test run, in a temporary folder.
class TestCertificates {
public:
    // Makes a folder unique to this process and writes the server's extension file. It then runs
    // four openssl commands joined by &&, so the first failure skips the rest and leaves Ok()
    // false.
    TestCertificates()
    {
        // The process id and a random number keep runs that go on at the same time out of each
        // other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("quillon-abn-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
        std::filesystem::create_directories(m_dir);
        const std::string d = m_dir.string();
        {
            // The inner block closes the stream, so the file is complete on disk before openssl
            // reads it.
            std::ofstream ext(d + "/server.ext");
            ext << "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n";
        }
        // A P-256 key, written without a passphrase (-nodes) so the server can load it unattended;
        // all command output is discarded.
        const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string q = " >/dev/null 2>&1";
        m_ok = Run("openssl req -x509" + ec + " -keyout '" + d + "/ca.key' -out '" + d +
                   "/ca.pem' -days 2 -subj '/CN=Quillon Test CA' -addext basicConstraints=critical,CA:TRUE"
                   " -addext keyUsage=critical,keyCertSign,cRLSign" + q) &&
               Run("openssl req" + ec + " -keyout '" + d + "/server.key' -out '" + d +
                   "/server.csr' -subj '/CN=127.0.0.1'" + q) &&
               Run("openssl x509 -req -in '" + d + "/server.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
                   "/ca.key' -CAcreateserial -out '" + d + "/server.pem' -days 2 -extfile '" + d + "/server.ext'" + q) &&
               // a certificate for the same address that no trusted CA signed
               Run("openssl req -x509" + ec + " -keyout '" + d + "/rogue.key' -out '" + d +
                   "/rogue.pem' -days 2 -subj '/CN=127.0.0.1' -addext subjectAltName=IP:127.0.0.1" + q);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TestCertificates()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // When false, some of the paths below may name files that do not exist.
    bool Ok() const { return m_ok; }
    std::string CaFile() const { return (m_dir / "ca.pem").string(); }
    std::string ServerCert() const { return (m_dir / "server.pem").string(); }
    std::string ServerKey() const { return (m_dir / "server.key").string(); }
    std::string RogueCert() const { return (m_dir / "rogue.pem").string(); }
    std::string RogueKey() const { return (m_dir / "rogue.key").string(); }

private:
    // True only when the shell reports exit status 0.
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
    std::filesystem::path m_dir;
    bool m_ok = false;
};

// One request as the server read it.
struct RecordedRequest {
    std::string method, path;
    std::vector<std::string> headers;   // "Name: value" as received
    std::string body;
    // Matches the name without regard to case, followed directly by a colon, and returns the value
    // with leading spaces dropped. The first match wins, and the result is empty when no header
    // matches. For example, "Content-Length: 12" looked up as "content-length" gives "12".
    std::string Header(const std::string& name) const
    {
        for (const std::string& h : headers)
            if (h.size() > name.size() && strncasecmp(h.c_str(), name.c_str(), name.size()) == 0 &&
                h[name.size()] == ':')
                return h.substr(h.find_first_not_of(' ', name.size() + 1));
        return std::string();
    }
};

// Answers each accepted connection with at most one request and one reply, then closes it.
class HttpsTestServer {
public:
    using seconds = std::chrono::seconds;

    // answer < 0: read each request and never answer it.
    HttpsTestServer(const std::string& cert, const std::string& key, int status, std::string body,
                    std::string contentType = "text/xml; charset=utf-8", int maxRequests = 4,
                    seconds lifetime = seconds(60))
        : m_status(status), m_body(std::move(body)), m_contentType(std::move(contentType)), m_maxRequests(maxRequests),
          m_deadline(std::chrono::steady_clock::now() + lifetime)
    {
        // a client that gives up mid-handshake must not end the test program
        ::signal(SIGPIPE, SIG_IGN);
        // If the certificate or key cannot be loaded, the constructor returns before any socket or
        // thread exists, and Port() stays 0.
        m_ctx = SSL_CTX_new(TLS_server_method());
        if (!m_ctx || SSL_CTX_use_certificate_chain_file(m_ctx, cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(m_ctx, key.c_str(), SSL_FILETYPE_PEM) != 1)
            return;
        // addr is zeroed, so sin_port is 0 and the kernel picks a free port on the loopback
        // address; getsockname then reads which one.
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listen, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        // The thread starts last, after every field it reads has been set.
        m_thread = std::thread([this] { Run(); });
    }
    // m_stop is seen by Running() within one 50 ms poll or 20 ms sleep, so join returns promptly.
    // The socket is closed only after that.
    ~HttpsTestServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
        if (m_ctx)
            SSL_CTX_free(m_ctx);
    }
    int Port() const { return m_port; }
    // Counts accepted connections, including those whose handshake failed, not recorded requests.
    int Connections() const { return m_connections; }
    // Returns a copy taken under the lock, so the server thread can keep appending.
    std::vector<RecordedRequest> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort()
    {
        // Binds to port 0 so the kernel picks a port, reads the number back and closes the socket,
        // leaving nothing listening there.
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(s);
        return ntohs(addr.sin_port);
    }

private:
    // False once the destructor asks to stop or the lifetime has passed.
    bool Running() const { return !m_stop && std::chrono::steady_clock::now() < m_deadline; }

    // Polls every 50 ms so that stop and the deadline are noticed while idle. It ends after
    // m_maxRequests accepted connections, whether or not they succeeded.
    void Run()
    {
        while (Running() && m_connections < m_maxRequests) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++m_connections;
            // Five-second read and write timeouts keep a stalled client from holding the thread.
            timeval tv{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, fd);
            // A handshake the client abandons, for example over a certificate it does not trust,
            // skips Serve but still counts as a connection.
            if (SSL_accept(ssl) == 1)
                Serve(ssl);
            SSL_free(ssl);
            ::close(fd);
            // Clears this connection's OpenSSL errors so they are not seen when the next one is
            // handled.
            ERR_clear_error();
        }
    }

    // Reads until the headers and Content-Length body bytes have arrived, up to 1 MiB. It returns
    // without recording anything if the client stops sending first, or if no blank line ever ends
    // the headers.
    void Serve(SSL* ssl)
    {
        std::string data;
        char buf[4096];
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        while (data.size() < (1u << 20)) {
            // For example, with the blank line at offset 100 and Content-Length 12, reading stops
            // at 116 bytes.
            if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
                break;
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0)
                return;
            data.append(buf, size_t(n));
            // The headers are parsed once, when the blank line first appears, to learn the body
            // length.
            if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
                RecordedRequest probe = Parse(data.substr(0, headerEnd), "");
                // A missing header gives an empty string, which strtoul reads as 0.
                contentLength = std::strtoul(probe.Header("Content-Length").c_str(), nullptr, 10);
            }
        }
        if (headerEnd == std::string::npos)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Bytes beyond Content-Length are not kept in the body.
            m_requests.push_back(Parse(data.substr(0, headerEnd), data.substr(headerEnd + 4, contentLength)));
        }
        // Holds the connection open without replying until stop or the deadline, so the client
        // sees its own timeout.
        if (m_status < 0) {   // never answers
            while (Running())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return;
        }
        const std::string reply = "HTTP/1.1 " + std::to_string(m_status) + " Canned\r\nContent-Type: " +
                                  m_contentType + "\r\nContent-Length: " + std::to_string(m_body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + m_body;
        size_t sent = 0;
        while (sent < reply.size()) {
            // Writes at most 64 KiB per call and loops over partial writes; a failed write
            // abandons the reply.
            const int n = SSL_write(ssl, reply.data() + sent, int(std::min<size_t>(reply.size() - sent, 1 << 16)));
            if (n <= 0)
                return;
            sent += size_t(n);
        }
        // Sends the TLS close notice after the full reply.
        SSL_shutdown(ssl);
    }

    // Splits on CRLF. The first line gives the method and the path between its first and last
    // space; for example, "POST /a/b HTTP/1.1" gives "POST" and "/a/b". Empty lines after it are
    // skipped.
    static RecordedRequest Parse(const std::string& head, std::string body)
    {
        RecordedRequest r;
        size_t start = 0;
        bool first = true;
        while (start <= head.size()) {
            size_t end = head.find("\r\n", start);
            if (end == std::string::npos)
                end = head.size();
            const std::string line = head.substr(start, end - start);
            if (first) {
                const size_t a = line.find(' '), b = line.rfind(' ');
                r.method = line.substr(0, a);
                r.path = a == std::string::npos || b <= a ? std::string() : line.substr(a + 1, b - a - 1);
                first = false;
            } else if (!line.empty()) {
                r.headers.push_back(line);
            }
            start = end + 2;
        }
        r.body = std::move(body);
        return r;
    }

    // Below zero, the server records each request and never answers it.
    int m_status;
    std::string m_body, m_contentType;
    int m_maxRequests;
    std::chrono::steady_clock::time_point m_deadline;
    SSL_CTX* m_ctx = nullptr;
    int m_listen = -1;
    int m_port = 0;
    // Written by the destructor and read by the server thread.
    std::atomic<bool> m_stop{false};
    // Incremented on the server thread and read by the test through Connections().
    std::atomic<int> m_connections{0};
    std::thread m_thread;
    // Guards m_requests between the server thread and Requests().
    std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
};

}  // namespace abntest
