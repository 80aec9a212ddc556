#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <strings.h>
#include <thread>

namespace testsupport {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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

// Takes one whole request off the front of `data`; false while it is incomplete.
bool TakeRequest(std::string& data, ReceivedRequest& out)
{
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd == std::string::npos)
        return false;
    ReceivedRequest r;
    const size_t lineEnd = data.find("\r\n");
    r.line = data.substr(0, lineEnd);
    r.headers = lineEnd < headEnd ? data.substr(lineEnd + 2, headEnd - lineEnd - 2) : std::string();
    const std::string length = r.Header("Content-Length");
    const size_t bodyLength = length.empty() ? 0 : size_t(std::strtoul(length.c_str(), nullptr, 10));
    if (data.size() < headEnd + 4 + bodyLength)
        return false;
    r.body = data.substr(headEnd + 4, bodyLength);
    data.erase(0, headEnd + 4 + bodyLength);
    out = std::move(r);
    return true;
}

bool WriteAll(int fd, const std::string& bytes, bool socket)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = socket ? ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

} // namespace

int UnusedLoopbackPort()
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

struct LoopbackServer::Impl {
    Options options;
    Clock::time_point deadline;
    int port = 0;
    bool started = false;
    std::atomic<int> requests{0};
    std::atomic<bool> stop{false};
    mutable std::mutex mutex;
    std::vector<ReceivedRequest> received;
    std::thread thread;
    // HTTP
    int listenFd = -1;
    // HTTPS
    std::filesystem::path dir;
    pid_t child = -1;
    int toChild = -1, fromChild = -1;

    std::string Reply() const
    {
        return "HTTP/1.1 " + std::to_string(options.status) + " Reply\r\nContent-Type: text/html\r\n" +
               "Content-Length: " + std::to_string(options.body.size()) + "\r\nConnection: close\r\n\r\n" +
               options.body;
    }
    void Record(ReceivedRequest r)
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.push_back(std::move(r));
    }
    bool Live() const { return !stop && requests < options.maxRequests && Clock::now() < deadline; }

    void StartHttp();
    void ServeHttp();
    void StartHttps();
    void ServeHttps();
};

void LoopbackServer::Impl::StartHttp()
{
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd, 4) != 0)
        return;
    socklen_t len = sizeof addr;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    started = true;
    thread = std::thread([this] { ServeHttp(); });
}

void LoopbackServer::Impl::ServeHttp()
{
    while (Live()) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++requests;
        std::string data;
        ReceivedRequest request;
        char buf[4096];
        const auto until = Clock::now() + 3s;
        bool whole = false;
        while (!(whole = TakeRequest(data, request)) && data.size() < (1u << 20) && Clock::now() < until) {
            pollfd q{fd, POLLIN, 0};
            if (::poll(&q, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            data.append(buf, size_t(n));
        }
        if (!whole)
            request.line = data.substr(0, data.find("\r\n"));
        Record(std::move(request));
        WriteAll(fd, Reply(), true);
        ::close(fd);
    }
}

bool LoopbackServer::HttpsAvailable()
{
    return std::system("command -v openssl >/dev/null 2>&1 && command -v timeout >/dev/null 2>&1") == 0;
}

void LoopbackServer::Impl::StartHttps()
{
    if (!HttpsAvailable())
        return;
    static std::atomic<int> serial{0};
    dir = std::filesystem::temp_directory_path() /
          ("quillon-tls-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir);
    const std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
    const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout '" +
                             key + "' -out '" + cert +
                             "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        return;

    port = UnusedLoopbackPort();
    const std::string accept = "127.0.0.1:" + std::to_string(port);
    const std::string seconds = std::to_string(options.lifetime.count() + 5);
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    child = ::fork();
    if (child == 0) {
        // only async-signal-safe calls between fork and exec
        ::setpgid(0, 0);
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        const int devNull = ::open("/dev/null", O_RDWR);
        if (devNull >= 0)
            ::dup2(devNull, 2);
        ::execlp("timeout", "timeout", seconds.c_str(), "openssl", "s_server", "-accept", accept.c_str(), "-cert",
                 cert.c_str(), "-key", key.c_str(), "-quiet",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild = in[1];
    fromChild = out[0];
    if (child < 0)
        return;
    // wait until it listens
    for (int i = 0; i < 100 && !started; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        started = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (!started)
            std::this_thread::sleep_for(50ms);
    }
    if (started)
        thread = std::thread([this] { ServeHttps(); });
}

void LoopbackServer::Impl::ServeHttps()
{
    // s_server -quiet writes what the client sent to its output and sends its
    // input to the client
    std::string data;
    char buf[4096];
    while (Live()) {
        pollfd p{fromChild, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::read(fromChild, buf, sizeof buf);
        if (n <= 0)
            break;
        data.append(buf, size_t(n));
        ReceivedRequest request;
        while (TakeRequest(data, request)) {
            ++requests;
            Record(request);
            WriteAll(toChild, Reply(), false);
        }
    }
}

LoopbackServer::LoopbackServer(Options options) : m(std::make_unique<Impl>())
{
    m->options = std::move(options);
    m->deadline = Clock::now() + m->options.lifetime;
    if (m->options.scheme == Scheme::Http)
        m->StartHttp();
    else
        m->StartHttps();
}

LoopbackServer::LoopbackServer(int status, std::string body, int maxRequests)
    : LoopbackServer(Options{Scheme::Http, status, std::move(body), maxRequests})
{
}

LoopbackServer::~LoopbackServer()
{
    m->stop = true;
    if (m->thread.joinable())
        m->thread.join();
    if (m->listenFd >= 0)
        ::close(m->listenFd);
    if (m->child > 0) {
        ::kill(-m->child, SIGTERM);
        ::kill(m->child, SIGTERM);
        int status = 0;
        ::waitpid(m->child, &status, 0);
    }
    if (m->toChild >= 0)
        ::close(m->toChild);
    if (m->fromChild >= 0)
        ::close(m->fromChild);
    if (!m->dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m->dir, ec);
    }
}

bool LoopbackServer::Started() const { return m->started; }
int LoopbackServer::Port() const { return m->port; }
int LoopbackServer::Requests() const { return m->requests; }
std::string LoopbackServer::CertificateFile() const { return m->dir.empty() ? std::string() : (m->dir / "cert.pem").string(); }

std::string LoopbackServer::Url(const std::string& path) const
{
    return std::string(m->options.scheme == Scheme::Http ? "http" : "https") + "://127.0.0.1:" +
           std::to_string(m->port) + path;
}

std::vector<ReceivedRequest> LoopbackServer::Received() const
{
    std::lock_guard<std::mutex> lock(m->mutex);
    return m->received;
}

std::vector<std::string> LoopbackServer::RequestLines() const
{
    std::vector<std::string> lines;
    for (const ReceivedRequest& r : Received())
        lines.push_back(r.line);
    return lines;
}

} // namespace testsupport
