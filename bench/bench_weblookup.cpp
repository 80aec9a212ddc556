// How soon a web exchange ends when it must: the real transfer (CurlHttpService,
// as ABN Lookup and the update check use it) against a server on 127.0.0.1 of
// this program's own that takes each request and never answers.
//  - Cancel: the exchange's keepGoing turns false a moment after it began; the
//    time from then until Send returns;
//  - the time-out: a total time-out of 1 s; how long Send took beside it;
// each beside a plain exchange with the same server answering at once,
// measured in the same run.
//
// Targets: Cancel answered within 1.5 s (the transfer looks at keepGoing at
// least once a second); the time-out kept within 0.5 s.
#include "platform/CurlHttpService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Reads each request; answers it at once, or never (the connection is held
// until the client lets it go).
class TinyServer {
public:
    explicit TinyServer(bool answers) : m_answers(answers)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 8) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::fprintf(stderr, "the server did not start\n");
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TinyServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, size_t(n));
            }
            if (m_answers) {
                const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\n6.0.0.2";
                if (::send(c, reply.data(), reply.size(), MSG_NOSIGNAL) < 0)
                    std::fprintf(stderr, "the reply was not sent\n");
            } else {
                // held until the client closes it or the server stops
                while (!m_stop) {
                    pollfd q{c, POLLIN, 0};
                    if (::poll(&q, 1, 20) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0)
                        break;
                }
            }
            ::close(c);
        }
    }

    bool m_answers;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}   // namespace

int main()
{
    CurlHttpService http;

    // Baseline: a plain exchange answered at once (best of five).
    double plainMs = 1e9;
    {
        TinyServer server(true);
        for (int i = 0; i < 5; ++i) {
            HttpRequest r;
            r.url = server.Url().c_str();
            const auto t0 = Clock::now();
            const HttpReply reply = http.Send(r);
            plainMs = std::min(plainMs, Ms(t0, Clock::now()));
            if (!reply.Succeeded())
                std::fprintf(stderr, "the plain exchange failed: %s\n", reply.error.GetString());
        }
    }

    TinyServer silent(false);

    // Cancel pressed at several moments of an exchange that gets no answer.
    double slowestCancel = 0;
    for (const int atMs : {50, 300, 700, 1200}) {
        std::atomic<bool> cancelled{false};
        Clock::time_point pressed;
        HttpRequest r;
        r.url = silent.Url().c_str();
        r.totalTimeoutSeconds = 60;
        r.keepGoing = [&cancelled] { return !cancelled.load(); };
        const auto t0 = Clock::now();
        std::thread press([&] {
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(atMs));
            pressed = Clock::now();
            cancelled = true;
        });
        const HttpReply reply = http.Send(r);
        const auto end = Clock::now();
        press.join();
        const double answer = Ms(pressed, end);
        slowestCancel = std::max(slowestCancel, answer);
        std::printf("cancel at %4d ms: %s, %.0f ms after Cancel\n", atMs,
                    reply.outcome == HttpReply::Outcome::Cancelled ? "cancelled" : "NOT CANCELLED", answer);
    }

    // The total time-out of 1 s with no answer.
    double timeoutMs = 0;
    {
        HttpRequest r;
        r.url = silent.Url().c_str();
        r.totalTimeoutSeconds = 1;
        const auto t0 = Clock::now();
        const HttpReply reply = http.Send(r);
        timeoutMs = Ms(t0, Clock::now());
        if (reply.outcome != HttpReply::Outcome::Failed)
            std::fprintf(stderr, "the exchange did not fail by its time-out\n");
    }

    std::printf("\nplain exchange answered at once:    %8.1f ms\n", plainMs);
    std::printf("slowest answer to Cancel:           %8.1f ms   (target < 1500 ms)  %s\n", slowestCancel,
                slowestCancel < 1500 ? "ok" : "OVER");
    std::printf("time-out of 1000 ms ended after:    %8.1f ms   (target < 1500 ms)  %s\n", timeoutMs,
                timeoutMs < 1500 ? "ok" : "OVER");
    return 0;
}
