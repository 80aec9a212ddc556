/*
 * Runs a small HTTP or HTTPS server on the loopback address for tests. The constructor copies the
 * options, sets the deadline and calls Start, which prepares a TLS context when needed, binds a
 * free port and launches Run on a worker thread. Run accepts one connection at a time. For each
 * one, Serve reads a single request, records it, then replies, writes raw bytes or holds the line
 * until the client closes. Records and the give-up count are shared with the test thread under one
 * mutex, each change signals the condition variable Await waits on, and the destructor joins the
 * thread before releasing the socket and context.
 */
#include "support/LoopbackServer.h"

#include "support/TestCertificates.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <strings.h>
#include <thread>

namespace testsupport {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Walks the header block line by line and matches the name regardless of case. The colon must sit
// exactly at name.size(), so "Content-Length-X" never matches "Content-Length". For
// "content-length:  12" the spaces are skipped and "12" returned. At the last line end is size(),
// so pos passes size() and the loop stops.
std::string ReceivedRequest::Header(const std::string& name) const
{
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find("\r\n", pos);
        if (end == std::string::npos)
            end = headers.size();
        const std::string line = headers.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon == name.size() && ::strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        pos = end + 2;
    }
    return std::string();
}

namespace {

// Splits `data` into a request once it is whole; false while it is incomplete.
bool ParseRequest(const std::string& data, ReceivedRequest& out)
{
    // Nothing is parsed until the blank line that ends the head has arrived.
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    const size_t lineEnd = data.find("\r\n");
    out.line = data.substr(0, lineEnd);
    // When the first line end is the blank line itself, as in "GET / HTTP/1.1\r\n\r\n" where both
    // sit at 14, there are no header lines.
    out.headers = lineEnd < headEnd ? data.substr(lineEnd + 2, headEnd - lineEnd - 2) : std::string();
    const std::string length = out.Header("Content-Length");
    // A missing or non-numeric Content-Length gives a body of zero bytes.
    const size_t bodyLength = length.empty() ? 0 : size_t(std::strtoul(length.c_str(), nullptr, 10));
    // The body follows the four bytes of the blank line: with the head ending at 30 and a length
    // of 5, 39 bytes must be buffered before the request counts as whole.
    if (data.size() < headEnd + 4 + bodyLength)
        return false;
    out.body = data.substr(headEnd + 4, bodyLength);
    return true;
}

sockaddr_in Loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    return addr;
}

// One accepted connection, plain or TLS.
struct Connection {
    int fd;
    SSL* ssl = nullptr;
    // A result of 0 or less, from OpenSSL or recv alike, means the connection ended or failed.
    int Read(char* buf, int size) { return ssl ? SSL_read(ssl, buf, size) : int(::recv(fd, buf, size_t(size), 0)); }
    bool WriteAll(const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // Writes in chunks of at most 65536 bytes so each fits the int the write calls take.
            const int chunk = int(std::min<size_t>(bytes.size() - sent, 1 << 16));
            const int n = ssl ? SSL_write(ssl, bytes.data() + sent, chunk)
                              : int(::send(fd, bytes.data() + sent, size_t(chunk), MSG_NOSIGNAL));
            // A failed or empty write stops at once and leaves the rest unsent.
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }
};

}   // namespace

int UnusedLoopbackPort()
{
    // Binding port 0 lets the system choose a free port, which is read back and released by
    // closing the socket, so nothing listens on it afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

std::string UnresolvableUrl(const std::string& path)
{
    return "http://" + std::string(64, 'q') + ".invalid" + path;
}

// connections and stop are atomics read without the lock; received and gaveUp change only under
// mutex, and every change is announced through changed.
struct LoopbackServer::Impl {
    Options options;
    // Set before Start, so Live() can end the thread even when the destructor is never reached.
    Clock::time_point deadline;
    int port = 0;
    int listenFd = -1;
    SSL_CTX* ctx = nullptr;
    std::atomic<int> connections{0};
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<ReceivedRequest> received;
    int gaveUp = 0;
    std::thread thread;

    bool Live() const { return !stop && Clock::now() < deadline; }
    bool Start();
    void Run();
    void Serve(Connection& c);
    void HoldUntilTheClientGivesUp(Connection& c);
    bool Await(const std::function<bool()>& done) const;
};

bool LoopbackServer::Impl::Start()
{
    // Https loads the server certificate and key, HttpsUntrusted the rogue pair. Any failure
    // returns before the thread exists, so Started() reports false.
    if (options.scheme != Scheme::Http) {
        const TestCertificates& certs = TestCertificates::Shared();
        const bool trusted = options.scheme == Scheme::Https;
        ctx = SSL_CTX_new(TLS_server_method());
        if (!certs.Ok() || !ctx
            || SSL_CTX_use_certificate_chain_file(ctx, (trusted ? certs.ServerCert() : certs.RogueCert()).c_str()) != 1
            || SSL_CTX_use_PrivateKey_file(ctx, (trusted ? certs.ServerKey() : certs.RogueKey()).c_str(),
                                           SSL_FILETYPE_PEM)
                   != 1)
            return false;
    }
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = Loopback(0);
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::listen(listenFd, 8) != 0)
        return false;
    socklen_t len = sizeof addr;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    // The thread starts last, after port is set, so Port() and Url() are valid once the
    // constructor returns.
    thread = std::thread([this] { Run(); });
    return true;
}

void LoopbackServer::Impl::Run()
{
    // maxRequests bounds accepted connections, not parsed requests. The 50 ms poll lets Run notice
    // stop or the deadline between connections.
    while (Live() && connections < options.maxRequests) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Counted at accept, before any handshake, so a client that rejects the certificate still
        // raises Connections().
        ++connections;
        timeval tv{30, 0};   // a guard against a client that stops mid-request
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        Connection c{fd};
        if (ctx) {
            c.ssl = SSL_new(ctx);
            SSL_set_fd(c.ssl, fd);
            // A failed handshake skips Serve, so nothing is recorded for that connection.
            if (SSL_accept(c.ssl) == 1)
                Serve(c);
            SSL_free(c.ssl);
            // Clears this thread's OpenSSL error queue so a failed connection leaves no errors
            // behind for the next one.
            ERR_clear_error();
        } else {
            Serve(c);
        }
        ::close(fd);
    }
}

void LoopbackServer::Impl::Serve(Connection& c)
{
    std::string data;
    ReceivedRequest request;
    char buf[4096];
    bool whole = false;
    // Reads until the request is whole, the peer stops sending, or at least 1048576 bytes are
    // buffered.
    while (!(whole = ParseRequest(data, request)) && data.size() < (1u << 20)) {
        const int n = c.Read(buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
    }
    // A connection that sent nothing is not recorded as a request.
    if (data.empty())
        return;
    // A partial request keeps only its first line, or all of data when no line end arrived.
    if (!whole)
        request.line = data.substr(0, data.find("\r\n"));
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(std::move(request));
    }
    changed.notify_all();
    if (!options.answers) {
        HoldUntilTheClientGivesUp(c);
        return;
    }
    // Raw bytes go out as given, with no TLS shutdown afterwards.
    if (!options.rawReply.empty()) {
        c.WriteAll(options.rawReply);
        return;
    }
    c.WriteAll("HTTP/1.1 " + std::to_string(options.status) + " Canned\r\nContent-Type: " + options.contentType
               + "\r\nContent-Length: " + std::to_string(options.body.size()) + "\r\nConnection: close\r\n\r\n"
               + options.body);
    // Sends the TLS close notice before Run frees the session and closes the socket.
    if (c.ssl)
        SSL_shutdown(c.ssl);
}

// The connection stays open, unanswered, until the client closes it (or the
// server stops): an exchange with this server ends only on the client's side.
void LoopbackServer::Impl::HoldUntilTheClientGivesUp(Connection& c)
{
    char buf[4096];
    while (Live()) {
        pollfd p{c.fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        // Further data is read and dropped. A read of 0 or less (close or failure) is what counts
        // as giving up, and leaving because Live() turned false counts nothing.
        if (c.Read(buf, sizeof buf) > 0)
            continue;   // more of the request: still unanswered
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++gaveUp;
        }
        changed.notify_all();
        return;
    }
}

bool LoopbackServer::Impl::Await(const std::function<bool()>& done) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked under the lock at each wake-up. The last result is returned, which
    // is false when kAwaitGuard passes first.
    return changed.wait_for(lock, kAwaitGuard, done);
}

LoopbackServer::LoopbackServer(Options options) : m(std::make_unique<Impl>())
{
    // a client that gives up mid-exchange must not end the test program
    ::signal(SIGPIPE, SIG_IGN);
    m->options = std::move(options);
    m->deadline = Clock::now() + m->options.lifetime;
    // The result of Start is not kept: Started() learns it from whether the thread was launched.
    m->Start();
}

// Options is aggregate-initialised in member order (scheme, status, body, maxRequests), and the
// rest keep their defaults.
LoopbackServer::LoopbackServer(int status, std::string body, int maxRequests)
    : LoopbackServer(Options{Scheme::Http, status, std::move(body), maxRequests})
{
}

LoopbackServer::~LoopbackServer()
{
    // Stop is set and the thread joined before the listening socket and TLS context are released,
    // since Run and Serve still use them.
    m->stop = true;
    if (m->thread.joinable())
        m->thread.join();
    if (m->listenFd >= 0)
        ::close(m->listenFd);
    if (m->ctx)
        SSL_CTX_free(m->ctx);
}

bool LoopbackServer::Started() const
{
    return m->thread.joinable();
}
int LoopbackServer::Port() const
{
    return m->port;
}
int LoopbackServer::Connections() const
{
    // Read from the atomic without the lock.
    return m->connections;
}

int LoopbackServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return int(m->received.size());
}

int LoopbackServer::ClientsGaveUp() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->gaveUp;
}

bool LoopbackServer::AwaitRequests(int n) const
{
    // The predicate runs with mutex held inside Await, as every other reader of received does.
    return m->Await([this, n] { return int(m->received.size()) >= n; });
}

bool LoopbackServer::AwaitClientsGaveUp(int n) const
{
    return m->Await([this, n] { return m->gaveUp >= n; });
}

std::string LoopbackServer::Url(const std::string& path) const
{
    // Both HTTPS schemes give an https address.
    return std::string(m->options.scheme == Scheme::Http ? "http" : "https") + "://127.0.0.1:" + std::to_string(m->port)
           + path;
}

std::vector<ReceivedRequest> LoopbackServer::Received() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    // Returns a copy taken under the lock, which the caller can use while the server keeps
    // recording.
    return m->received;
}

std::vector<std::string> LoopbackServer::RequestLines() const
{
    std::vector<std::string> lines;
    for (const ReceivedRequest& r : Received())
        lines.push_back(r.line);
    return lines;
}

bool LoopbackServer::HttpsAvailable()
{
    return TestCertificates::Shared().Ok();
}
std::string LoopbackServer::CaFile()
{
    return TestCertificates::Shared().CaFile();
}

}   // namespace testsupport
