// scripts/serve-vnc, which scripts/run uses where there is no display.  The
// program's window is this user's alone: its X display opens only with the
// run's cookie, and its VNC server offers no other user a way in without a
// password (nor anything at all on the network).  The servers end with the
// program: when it ends, on SIGTERM, on Ctrl+C typed in the terminal (the
// program first, with no X error) and when the script itself is killed,
// leaving nothing running and no folder behind.  A small windowed stand-in
// (tests/app/standin/) plays the program.
#include "SaveAccess.h"
#include "atofile/ReportFixture.h"
#include "support/ProjectVersion.h"
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testsupport::HaveTool;
using testsupport::Quote;
using testsupport::Ran;
using testsupport::RunShell;

// A hang guard only: every wait below ends as soon as what it waits for is there.
constexpr auto kHangGuard = std::chrono::seconds(60);

bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// (read plainly: a file of /proc whose process ends during the read makes
// the read fail, which a stream reports by throwing)
std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

bool ServingToolsMissing(std::string* why)
{
    for (const char* tool : {"Xvnc", "openbox", "xauth", "tigervncpasswd", "setpriv", "ss"}) {
        if (!HaveTool(tool)) {
            *why = std::string(tool) + " is missing (scripts/deps installs it): serving a window with no display"
                   + " cannot be tried here";
            return true;
        }
    }
    return false;
}

// A listening socket and the processes holding it, as `ss -lpH` shows it: a
// TCP address and port, or a Unix socket's path ("@..." in the abstract
// namespace).
struct Listener {
    bool tcp = false;
    std::string address;   // "127.0.0.1", "::1", "*", ... or a path
    int port = 0;
    std::set<pid_t> pids;
};

std::vector<Listener> Listeners()
{
    std::vector<Listener> found;
    static const std::regex pidField(R"(pid=([0-9]+))");
    for (const bool tcp : {true, false}) {
        std::istringstream lines(RunShell(tcp ? "ss -ltnpH" : "ss -lpH -A unix_stream").output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string state, recvQ, sendQ, local;
            if (!(fields >> state >> recvQ >> sendQ >> local))
                continue;
            Listener l;
            l.tcp = tcp;
            l.address = local;
            if (tcp) {
                const size_t colon = local.rfind(':');
                if (colon == std::string::npos)
                    continue;
                l.address = local.substr(0, colon);
                if (l.address.size() >= 2 && l.address.front() == '[' && l.address.back() == ']')
                    l.address = l.address.substr(1, l.address.size() - 2);
                l.port = std::atoi(local.c_str() + colon + 1);
            }
            for (std::sregex_iterator m(line.begin(), line.end(), pidField), end; m != end; ++m)
                l.pids.insert(pid_t(std::stol((*m)[1])));
            found.push_back(l);
        }
    }
    return found;
}

std::string Named(const Listener& l)
{
    return l.tcp ? l.address + ":" + std::to_string(l.port) : l.address;
}

std::string XSocket(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

// A process, told from a later one with its number by its start time.
struct Process {
    pid_t pid = 0;
    std::string startTime;
    std::string name;
};

// The fields of /proc/<pid>/stat after the name: [0] state, [1] parent, [19] start time.
std::vector<std::string> StatFields(pid_t pid, std::string* name = nullptr)
{
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos)
        return {};
    if (name)
        *name = stat.substr(open + 1, close - open - 1);
    std::istringstream in(stat.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string f; in >> f;)
        fields.push_back(f);
    return fields.size() > 19 ? fields : std::vector<std::string>{};
}

// (a process that has ended but whose parent has not yet collected it has ended)
bool StillRuns(const Process& p)
{
    const std::vector<std::string> f = StatFields(p.pid);
    return !f.empty() && f[19] == p.startTime && f[0] != "Z" && f[0] != "X";
}

bool IgnoresSignal(pid_t pid, int signal)
{
    std::istringstream status(ReadAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigIgn:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1u;
    }
    return false;
}

// `parent` and the processes it started.
std::vector<Process> WithChildren(pid_t parent)
{
    std::vector<Process> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        Process p;
        p.pid = pid_t(std::stol(name));
        const std::vector<std::string> f = StatFields(p.pid, &p.name);
        if (f.empty() || (p.pid != parent && f[1] != std::to_string(parent)))
            continue;
        p.startTime = f[19];
        found.push_back(p);
    }
    return found;
}

// A connection to a listening socket, closed with it; a read or write that
// gets nowhere gives up after the hang guard.
class Connection {
public:
    explicit Connection(const Listener& to)
    {
        if (to.tcp) {
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(uint16_t(to.port));
            if (inet_pton(AF_INET, to.address.c_str(), &addr.sin_addr) != 1) {
                m_error = "not an IPv4 address";
                return;
            }
            Open(AF_INET, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        } else {
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            if (to.address.empty() || to.address.size() >= sizeof addr.sun_path) {
                m_error = "no such socket path";
                return;
            }
            std::memcpy(addr.sun_path, to.address.data(), to.address.size());
            if (to.address[0] == '@')   // the abstract namespace
                addr.sun_path[0] = '\0';
            Open(AF_UNIX, reinterpret_cast<const sockaddr*>(&addr),
                 socklen_t(offsetof(sockaddr_un, sun_path) + to.address.size() + (to.address[0] == '@' ? 0 : 1)));
        }
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }

    bool Send(const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    // Exactly `n` bytes, or false.
    bool Receive(size_t n, std::string& into)
    {
        into.assign(n, '\0');
        for (size_t done = 0; done < n;) {
            const ssize_t got = ::recv(m_fd, into.data() + done, n - done, 0);
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

private:
    void Open(int family, const sockaddr* addr, socklen_t len)
    {
        m_fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0) {
            m_error = std::strerror(errno);
            return;
        }
        timeval guard{};
        guard.tv_sec = std::chrono::seconds(kHangGuard).count();
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &guard, sizeof guard);
        if (::connect(m_fd, addr, len) != 0) {
            m_error = std::strerror(errno);
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd = -1;
    std::string m_error;
};

// The X server's answer to a connection setup (X11, little-endian) with this
// MIT-MAGIC-COOKIE-1, or with no authorization when `cookie` is empty:
// "refused", "accepted", "asks for more", or why there was no answer.
std::string XSetup(const Listener& display, const std::string& cookie)
{
    Connection c(display);
    if (!c.Connected())
        return "cannot connect: " + c.Error();
    const std::string name = cookie.empty() ? "" : "MIT-MAGIC-COOKIE-1";
    std::string setup = {'l', '\0'};
    const auto add16 = [&](size_t v) {
        setup += char(v & 0xff);
        setup += char((v >> 8) & 0xff);
    };
    const auto addPadded = [&](const std::string& s) {
        setup += s;
        setup.append((4 - s.size() % 4) % 4, '\0');
    };
    add16(11);   // protocol 11.0
    add16(0);
    add16(name.size());
    add16(cookie.size());
    add16(0);
    addPadded(name);
    addPadded(cookie);
    std::string answer;
    if (!c.Send(setup) || !c.Receive(1, answer))
        return "no answer";
    switch (answer[0]) {
    case 0:
        return "refused";
    case 1:
        return "accepted";
    case 2:
        return "asks for more";
    }
    return "an unknown answer";
}

// The MIT-MAGIC-COOKIE-1 of display `number` in an Xauthority file, "" when it
// has none.  Each entry: family, then address, display number, name and data,
// each a 16-bit big-endian length and its bytes.
std::string CookieOf(const std::string& file, int number)
{
    const std::string b = ReadAll(file);
    size_t at = 0;
    const auto field = [&](std::string& into) {
        if (at + 2 > b.size())
            return false;
        const size_t n = (size_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]);
        at += 2;
        if (at + n > b.size())
            return false;
        into = b.substr(at, n);
        at += n;
        return true;
    };
    std::string family, address, display, name, data;
    while (at + 2 <= b.size()) {
        at += 2;   // the family
        if (!field(address) || !field(display) || !field(name) || !field(data))
            break;
        if (display == std::to_string(number) && name == "MIT-MAGIC-COOKIE-1")
            return data;
    }
    return "";
}

// VNC authentication's answer to a 16-byte challenge: the challenge encrypted
// with DES (ECB) under the password's first 8 bytes, each byte's bits in
// reverse order; "" when DES cannot be had.  Single DES is in OpenSSL's legacy
// provider, loaded here into a library context of this function's own.
std::string VncAuthAnswer(const std::string& challenge, const std::string& password)
{
    unsigned char key[8] = {};
    for (size_t i = 0; i < 8 && i < password.size(); ++i) {
        const auto byte = uint8_t(password[i]);
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (1u << bit))
                key[i] |= uint8_t(0x80u >> bit);
        }
    }
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> lib(OSSL_LIB_CTX_new(), OSSL_LIB_CTX_free);
    OSSL_PROVIDER* legacy = lib ? OSSL_PROVIDER_load(lib.get(), "legacy") : nullptr;
    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> des(
        legacy ? EVP_CIPHER_fetch(lib.get(), "DES-ECB", nullptr) : nullptr, EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::string answer(16, '\0');
    int n = 0, last = 0;
    const bool ok =
        des && cipher && challenge.size() == 16
        && EVP_EncryptInit_ex2(cipher.get(), des.get(), key, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_set_padding(cipher.get(), 0) == 1
        && EVP_EncryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(answer.data()), &n,
                             reinterpret_cast<const unsigned char*>(challenge.data()), 16)
               == 1
        && EVP_EncryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(answer.data()) + n, &last) == 1
        && n + last == 16;
    cipher.reset();
    des.reset();
    if (legacy)
        OSSL_PROVIDER_unload(legacy);
    return ok ? answer : std::string();
}

// The RFB 3.8 opening up to the security types: the types offered, as
// "types 2 19", or what stopped it ("cannot connect: ...", "refused", ...).
std::string RfbOpening(Connection& c, std::string* types = nullptr)
{
    if (!c.Connected())
        return "cannot connect: " + c.Error();
    std::string greeting, count, offered;
    if (!c.Receive(12, greeting) || greeting.compare(0, 4, "RFB ") != 0)
        return "no RFB greeting";
    if (!c.Send("RFB 003.008\n") || !c.Receive(1, count))
        return "no security types";
    if (count[0] == 0)
        return "refused";
    if (!c.Receive(uint8_t(count[0]), offered))
        return "no security types";
    if (types)
        *types = offered;
    std::string said = "types";
    for (const char t : offered)
        said += " " + std::to_string(int(uint8_t(t)));
    return said;
}

// What a VNC endpoint offers whoever connects, as RfbOpening says it.
std::string RfbOffer(const Listener& endpoint)
{
    Connection c(endpoint);
    return RfbOpening(c);
}

// Logs in to a VNC endpoint with VNC authentication and this password: the
// desktop's name once in ("desktop <name>"), or what went wrong.
std::string RfbLogIn(const Listener& endpoint, const std::string& password)
{
    Connection c(endpoint);
    std::string types;
    const std::string opening = RfbOpening(c, &types);
    if (types.find('\x02') == std::string::npos)
        return opening + " (no VNC authentication)";
    std::string challenge, result;
    if (!c.Send("\x02") || !c.Receive(16, challenge))
        return "no challenge";
    const std::string answer = VncAuthAnswer(challenge, password);
    if (answer.empty())
        return "no DES here (OpenSSL's legacy provider)";
    if (!c.Send(answer) || !c.Receive(4, result))
        return "no security result";
    if (result != std::string(4, '\0'))
        return "refused";
    std::string init, name;
    if (!c.Send("\x01") || !c.Receive(24, init))   // shared; width, height, pixel format, name length
        return "no server init";
    const size_t nameLength = (size_t(uint8_t(init[20])) << 24) | (size_t(uint8_t(init[21])) << 16)
                              | (size_t(uint8_t(init[22])) << 8) | uint8_t(init[23]);
    if (nameLength > 1000 || !c.Receive(nameLength, name))
        return "no desktop name";
    return "desktop " + name;
}

// What the stand-in reported once its window was shown.
struct Shown {
    std::string platform;
    int display = -1;
    std::string xauthority;
    std::string runtimeDir;
    std::string window;   // its X id, in decimal
    std::string umask;    // as /proc/<pid>/status says it: "0022"
};

// One start of scripts/serve-vnc on the stand-in, with no display named, as
// from a user's shell in a terminal: a stand-in for the shell leads a session
// whose controlling terminal is a pseudo-terminal and runs the script as its
// foreground job (a process group of its own, given the terminal); once the
// job ends it takes the terminal back and ends with the job's exit code (128 +
// the signal that ended it).  What the script prints goes to a file.  The
// shell has the umask `shellUmask`.
class Serving {
public:
    Serving(const atotest::TempDir& dir, int index, mode_t shellUmask = 022)
        : m_out(dir.File("output" + std::to_string(index))), m_report(dir.File("shown" + std::to_string(index))),
          m_stop(dir.File("stop" + std::to_string(index)))
    {
        char terminal[128] = {};
        m_terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_terminal < 0 || ::grantpt(m_terminal) != 0 || ::unlockpt(m_terminal) != 0
            || ::ptsname_r(m_terminal, terminal, sizeof terminal) != 0)
            return;

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string name = var.substr(0, var.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM"
                && name != "QUILLON_VNC_PORT" && name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_CACHE_HOME"
                && name != "XDG_RUNTIME_DIR" && name != "XAUTHORITY")
                env.push_back(var);
        }
        env.push_back("HOME=" + dir.path());   // the user's own folders stay untouched
        if (!std::getenv("ASAN_OPTIONS"))
            env.push_back("ASAN_OPTIONS=detect_leaks=0");
        const std::vector<std::string> args = {testsupport::SourceDir() + "/scripts/serve-vnc", QUILLON_VNC_STAND_IN,
                                               m_report, m_stop};
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        int jobPid[2];
        if (::pipe2(jobPid, O_CLOEXEC) != 0)
            return;
        // (between fork and exec only what a signal handler may call)
        m_shell = ::fork();
        if (m_shell == 0) {
            struct sigaction byDefault {};
            byDefault.sa_handler = SIG_DFL;
            for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTTOU, SIGTTIN, SIGTSTP})
                ::sigaction(sig, &byDefault, nullptr);
            sigset_t none, ttou;
            sigemptyset(&none);
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::umask(shellUmask);
            ::setsid();
            const int tty = ::open(terminal, O_RDWR);   // the session's controlling terminal
            const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (tty < 0 || out < 0)
                ::_exit(127);
            const pid_t job = ::fork();
            if (job == 0) {
                ::setpgid(0, 0);
                ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
                ::tcsetpgrp(tty, ::getpid());
                ::sigprocmask(SIG_SETMASK, &none, nullptr);
                ::dup2(tty, 0);
                ::dup2(out, 1);
                ::dup2(out, 2);
                ::close(tty);
                ::close(out);
                ::execve(argv[0], argv.data(), envp.data());
                ::_exit(127);
            }
            ::setpgid(job, job);
            [[maybe_unused]] const ssize_t n = ::write(jobPid[1], &job, sizeof job);
            int status = 0;
            while (::waitpid(job, &status, 0) < 0 && errno == EINTR) {
            }
            ::sigprocmask(SIG_BLOCK, &ttou, nullptr);
            ::tcsetpgrp(tty, ::getpgrp());
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        ::close(jobPid[1]);
        if (m_shell < 0 || ::read(jobPid[0], &m_pid, sizeof m_pid) != ssize_t(sizeof m_pid))
            m_pid = 0;
        ::close(jobPid[0]);
    }
    ~Serving()
    {
        if (m_shell > 0 && !m_ended) {   // a failed test leaves nothing running
            if (m_pid > 0)
                ::kill(-m_pid, SIGKILL);
            ::kill(m_shell, SIGKILL);
            ::waitpid(m_shell, nullptr, 0);
        }
        if (m_terminal >= 0)
            ::close(m_terminal);
    }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

    pid_t Pid() const { return m_pid; }
    std::string Output() const { return ReadAll(m_out); }
    bool WaitUntilShown()
    {
        return WaitFor([&] { return std::filesystem::exists(m_report) || HasEnded(); })
               && std::filesystem::exists(m_report);
    }
    Shown WhatWasShown() const
    {
        Shown shown;
        std::istringstream lines(ReadAll(m_report));
        std::string line;
        std::smatch m;
        if (std::getline(lines, line) && std::regex_match(line, m, std::regex(R"((\S+) :([0-9]+))"))) {
            shown.platform = m[1];
            shown.display = std::stoi(m[2]);
        }
        while (std::getline(lines, line)) {
            const std::string value = line.substr(line.find('=') + 1);
            if (line.rfind("XAUTHORITY=", 0) == 0)
                shown.xauthority = value;
            else if (line.rfind("XDG_RUNTIME_DIR=", 0) == 0)
                shown.runtimeDir = value;
            else if (line.rfind("WINDOW=", 0) == 0)
                shown.window = value;
            else if (line.rfind("UMASK=", 0) == 0)
                shown.umask = value;
        }
        return shown;
    }
    // Where the script said it serves: its VNC socket's path and password
    // ("" when it did not say), and the run's folder that holds the socket.
    std::string VncSocket() const { return Said(R"(at the socket (/\S+),)"); }
    std::string Password() const { return Said(R"(with the password (\S+) \()"); }
    std::string RunFolder() const { return std::filesystem::path(VncSocket()).parent_path().string(); }

    // the terminal's foreground process group, which Ctrl+C typed there reaches
    pid_t ForegroundGroup() const { return ::tcgetpgrp(m_terminal); }
    void StopProgram() const { std::ofstream(m_stop) << "stop\n"; }
    void Signal(int signal) const { ::kill(m_pid, signal); }
    // the terminal's interrupt character, as a user types Ctrl+C
    void TypeCtrlC() const { [[maybe_unused]] const ssize_t n = ::write(m_terminal, "\x03", 1); }
    // The script's exit code as its shell says it (128 + the signal when a
    // signal ended it), -1 when it did not end.
    int WaitForEnd()
    {
        if (!WaitFor([&] { return HasEnded(); }))
            return -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    }

private:
    bool HasEnded()
    {
        if (!m_ended && ::waitpid(m_shell, &m_status, WNOHANG) == m_shell)
            m_ended = true;
        return m_ended;
    }
    std::string Said(const char* pattern) const
    {
        const std::string output = Output();
        std::smatch m;
        return std::regex_search(output, m, std::regex(pattern)) ? std::string(m[1]) : std::string();
    }

    std::string m_out, m_report, m_stop;
    int m_terminal = -1;
    pid_t m_shell = 0;   // the stand-in for the terminal's shell
    pid_t m_pid = 0;     // the script
    bool m_ended = false;
    int m_status = 0;
};

// Whether `path` lies inside `folder`.
bool Inside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.rfind(folder + "/", 0) == 0;
}

// The window, served, as this user and as another user (a number with no
// account) try to reach it: the X display by each of its sockets, with and
// without the run's cookie, and every other endpoint of the X server, which
// serves VNC, with and without the password.
TEST(ServeVnc, TheServedWindowIsThisUsersAlone)
{
    std::string why;
    if (ServingToolsMissing(&why))
        GTEST_SKIP() << why;
    if (!saveaccess::IsSuperuser())
        GTEST_SKIP() << "only the superuser can try the served window as another user";
    atotest::TempDir dir;
    Serving run(dir, 0);
    ASSERT_GT(run.Pid(), 0);
    ASSERT_TRUE(run.WaitUntilShown()) << run.Output();
    const std::string output = run.Output();
    const Shown shown = run.WhatWasShown();
    ASSERT_EQ(shown.platform, "xcb") << ReadAll(dir.File("shown0"));
    ASSERT_GE(shown.display, 0);

    // what this user needs to connect lies in a folder of the run's that is
    // this user's alone
    const std::string socket = run.VncSocket(), password = run.Password(), folder = run.RunFolder();
    EXPECT_FALSE(socket.empty()) << output;
    EXPECT_FALSE(password.empty()) << output;
    struct stat folderStat {};
    if (::stat(folder.c_str(), &folderStat) == 0) {
        EXPECT_EQ(folderStat.st_uid, ::geteuid());
        EXPECT_EQ(folderStat.st_mode & 07777, 0700u);
    } else {
        ADD_FAILURE() << "no folder of the run's: " << output;
    }
    EXPECT_TRUE(Inside(shown.xauthority, folder)) << shown.xauthority;
    const std::string cookie = CookieOf(shown.xauthority, shown.display);
    EXPECT_EQ(cookie.size(), 16u);

    // every socket the X server listens on, told apart as X or VNC; nothing
    // the script started listens on TCP, not even on this machine's own
    // addresses
    const std::vector<Process> processes = WithChildren(run.Pid());
    std::set<pid_t> started, xServer;
    for (const Process& p : processes) {
        started.insert(p.pid);
        if (p.name == "Xvnc")
            xServer.insert(p.pid);
    }
    ASSERT_EQ(xServer.size(), 1u) << output;
    const std::regex xPath("@?/tmp/\\.X11-unix/X" + std::to_string(shown.display));
    std::vector<Listener> xEndpoints, vncEndpoints;
    for (const Listener& l : Listeners()) {
        for (pid_t pid : l.pids) {
            if (l.tcp && started.count(pid))
                ADD_FAILURE() << "a TCP listener: " << Named(l);
        }
        if (l.pids.count(*xServer.begin()))
            (!l.tcp && std::regex_match(l.address, xPath) ? xEndpoints : vncEndpoints).push_back(l);
    }
    ASSERT_FALSE(xEndpoints.empty());
    ASSERT_FALSE(vncEndpoints.empty());

    // the X display opens with the run's cookie alone, to anyone
    struct XTry {
        const char* who;
        bool anotherUser;
        bool withCookie;
        const char* answer;
    };
    const XTry xTries[] = {
        {"another user, no cookie", true, false, "refused"},
        {"this user, no cookie", false, false, "refused"},
        {"this user, the run's cookie", false, true, "accepted"},
    };
    for (const Listener& endpoint : xEndpoints) {
        for (const XTry& t : xTries) {
            SCOPED_TRACE(Named(endpoint) + ": " + t.who);
            const auto attempt = [&] { return XSetup(endpoint, t.withCookie ? cookie : ""); };
            EXPECT_EQ(t.anotherUser ? saveaccess::RunAs(saveaccess::Outsider(), attempt) : attempt(), t.answer);
        }
    }

    // another user cannot reach any VNC endpoint, or is asked to authenticate
    // there (no security type None, 1)
    for (const Listener& endpoint : vncEndpoints) {
        SCOPED_TRACE(Named(endpoint));
        const std::string offer = saveaccess::RunAs(saveaccess::Outsider(), [&] { return RfbOffer(endpoint); });
        const bool cannotConnect = offer.rfind("cannot connect: ", 0) == 0;
        const bool offersNone = (offer + " ").find(" 1 ") != std::string::npos;
        EXPECT_TRUE(cannotConnect || (offer.rfind("types ", 0) == 0 && !offersNone)) << offer;
    }

    // this user connects through the socket the script named, with the
    // password it printed, and not with another password
    Listener named;
    named.address = socket;
    EXPECT_EQ(RfbLogIn(named, password), "desktop Quillon");
    std::string wrong = password;
    if (!wrong.empty())
        wrong[0] = wrong[0] == 'x' ? 'y' : 'x';
    EXPECT_EQ(RfbLogIn(named, wrong), "refused");
}

// Four starts at once, each on a display and in a folder of its own, each then
// ended another way; the script's processes and its servers' files must be gone.
TEST(ServeVnc, EndsWithTheProgramLeavingNothingBehind)
{
    std::string why;
    if (ServingToolsMissing(&why))
        GTEST_SKIP() << why;
    atotest::TempDir dir;

    enum class How { ProgramEnds, Signal, CtrlC };
    struct Ending {
        const char* how;
        How kind;
        int signal;
        int exitCode;   // 128 + the signal when one ends the script itself
    };
    const Ending endings[] = {
        {"the program ends", How::ProgramEnds, 0, 0},
        {"SIGTERM to the script", How::Signal, SIGTERM, 143},
        {"Ctrl+C typed in its terminal", How::CtrlC, 0, 130},
        {"SIGKILL to the script", How::Signal, SIGKILL, 128 + SIGKILL},
    };
    struct Served {
        std::unique_ptr<Serving> serving;
        int display = -1;
        std::string folder;
        std::vector<Process> processes;
    };
    std::vector<Served> served;
    std::set<int> displays;
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        Served s;
        s.serving = std::make_unique<Serving>(dir, int(i));
        Serving& run = *s.serving;
        ASSERT_GT(run.Pid(), 0);
        ASSERT_TRUE(run.WaitUntilShown()) << run.Output();
        const std::string output = run.Output();
        const Shown shown = run.WhatWasShown();
        s.display = shown.display;
        s.folder = run.RunFolder();
        s.processes = WithChildren(run.Pid());
        EXPECT_GE(s.display, 0) << ReadAll(dir.File("shown" + std::to_string(i)));
        EXPECT_TRUE(displays.insert(s.display).second);
        EXPECT_TRUE(std::filesystem::is_directory(s.folder)) << output;
        std::multiset<std::string> names;
        for (const Process& p : s.processes)
            names.insert(p.name);
        EXPECT_EQ(names.count("Xvnc"), 1u) << output;
        EXPECT_EQ(names.count("openbox"), 1u) << output;
        // Ctrl+C typed in the terminal reaches the program, which takes it as
        // one started there does (SIGINT not ignored), and not the servers
        const pid_t foreground = run.ForegroundGroup();
        for (const Process& p : s.processes) {
            const std::vector<std::string> f = StatFields(p.pid);
            const std::string group = f.empty() ? "" : f[2];
            if (p.name == "Xvnc" || p.name == "openbox") {
                EXPECT_NE(group, std::to_string(foreground)) << p.name;
            }
            if (p.name == "vnc_stand_in") {
                EXPECT_EQ(group, std::to_string(foreground));
                EXPECT_FALSE(IgnoresSignal(p.pid, SIGINT));
            }
        }
        // with no XDG_RUNTIME_DIR, the program gets one of its own and says nothing of it
        EXPECT_TRUE(Inside(shown.runtimeDir, s.folder)) << shown.runtimeDir;
        EXPECT_EQ(output.find("XDG_RUNTIME_DIR"), std::string::npos) << output;
        served.push_back(std::move(s));
    }

    for (size_t i = 0; i < served.size(); ++i) {
        const Ending& e = endings[i];
        SCOPED_TRACE(e.how);
        Served& s = served[i];
        Serving& run = *s.serving;
        switch (e.kind) {
        case How::ProgramEnds:
            run.StopProgram();
            break;
        case How::Signal:
            run.Signal(e.signal);
            break;
        case How::CtrlC:
            run.TypeCtrlC();
            break;
        }
        EXPECT_EQ(run.WaitForEnd(), e.exitCode) << run.Output();

        // what is left of this start: its processes, its X server's socket
        // and lock file (a later X server of someone else's may have taken
        // the display's number), its folder
        std::set<pid_t> pids;
        for (const Process& p : s.processes)
            pids.insert(p.pid);
        const auto leftOver = [&] {
            std::string left;
            for (const Process& p : s.processes) {
                if (StillRuns(p))
                    left += p.name + " " + std::to_string(p.pid) + "; ";
            }
            const std::string xSocket = XSocket(s.display), lock = "/tmp/.X" + std::to_string(s.display) + "-lock";
            if (std::filesystem::exists(xSocket)) {
                bool someoneElses = false;
                for (const Listener& l : Listeners()) {
                    if (!l.tcp && l.address == xSocket)
                        someoneElses = someoneElses || (!l.pids.empty() && !pids.count(*l.pids.begin()));
                }
                if (!someoneElses)
                    left += xSocket + "; ";
            }
            std::istringstream lockPid(ReadAll(lock));
            pid_t holder = 0;
            if (lockPid >> holder && pids.count(holder))
                left += lock + "; ";
            if (!s.folder.empty() && std::filesystem::exists(s.folder))
                left += s.folder + "; ";
            return left;
        };
        if (e.signal == SIGKILL) {
            // the script cannot end them itself: they end with it
            WaitFor([&] { return leftOver().empty(); });
            EXPECT_EQ(leftOver(), "");
        } else {
            EXPECT_EQ(leftOver(), "");
            // the program ended first, on a display still there
            const std::string output = run.Output();
            for (const char* xError : {"X11 connection broke", "XIO", "X Error"})
                EXPECT_EQ(output.find(xError), std::string::npos) << output;
        }
    }
}

// What xwininfo says of the window the stand-in showed, asked on its display
// with the run's cookie; `options` "-tree" adds its parent.
std::string WindowInfo(const Shown& shown, const char* options)
{
    return RunShell("env DISPLAY=:" + std::to_string(shown.display) + " XAUTHORITY=" + Quote(shown.xauthority)
                    + " xwininfo " + options + " -id " + shown.window)
        .output;
}

// Whether the window is mapped and in a frame of the window manager's (its
// parent is not the root window).
bool FramedAndOnView(const Shown& shown)
{
    if (WindowInfo(shown, "").find("Map State: IsViewable") == std::string::npos)
        return false;
    std::istringstream tree(WindowInfo(shown, "-tree"));
    for (std::string line; std::getline(tree, line);) {
        if (line.find("Parent window id:") != std::string::npos)
            return line.find("(the root window)") == std::string::npos;
    }
    return false;
}

// The program's first window, shown at once, comes on view in the window
// manager's frame, start after start: the program starts only once the window
// manager has taken the display (a window mapped in the moment before may stay
// unmapped, the program waiting on a window nobody sees).
TEST(ServeVnc, TheProgramsFirstWindowIsFramedAndOnView)
{
    std::string why;
    if (ServingToolsMissing(&why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(HaveTool("xwininfo")) << "xwininfo (x11-utils) is missing";
    atotest::TempDir dir;
    for (int start = 0; start < 6; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        Serving run(dir, start);
        ASSERT_GT(run.Pid(), 0);
        ASSERT_TRUE(run.WaitUntilShown()) << run.Output();
        const Shown shown = run.WhatWasShown();
        ASSERT_FALSE(shown.window.empty()) << ReadAll(dir.File("shown" + std::to_string(start)));
        EXPECT_TRUE(WaitFor([&] { return FramedAndOnView(shown); }))
            << WindowInfo(shown, "-tree") << WindowInfo(shown, "");
        run.StopProgram();
        EXPECT_EQ(run.WaitForEnd(), 0) << run.Output();
    }
}

// The script makes its own files with umask 077; the program has the umask of
// the shell that started the script, and the run's folder stays the user's
// alone.
TEST(ServeVnc, TheProgramHasTheUmaskOfTheShellThatStartedTheScript)
{
    std::string why;
    if (ServingToolsMissing(&why))
        GTEST_SKIP() << why;
    atotest::TempDir dir;
    struct Case {
        mode_t shell;
        const char* program;
    };
    const Case cases[] = {{022, "0022"}, {027, "0027"}};
    std::vector<std::unique_ptr<Serving>> runs;
    for (size_t i = 0; i < std::size(cases); ++i)
        runs.push_back(std::make_unique<Serving>(dir, int(i), cases[i].shell));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].program);
        Serving& run = *runs[i];
        ASSERT_GT(run.Pid(), 0);
        ASSERT_TRUE(run.WaitUntilShown()) << run.Output();
        EXPECT_EQ(run.WhatWasShown().umask, cases[i].program) << ReadAll(dir.File("shown" + std::to_string(i)));
        struct stat folder {};
        ASSERT_EQ(::stat(run.RunFolder().c_str(), &folder), 0) << run.Output();
        EXPECT_EQ(folder.st_mode & 07777, 0700u);
        run.StopProgram();
        EXPECT_EQ(run.WaitForEnd(), 0) << run.Output();
    }
}

// The script is killed in the moment after its watcher has made the run's
// folder and before the script has read where: the watcher removes the folder
// all the same.  A stand-in for mktemp holds the folder back until the script
// is gone.
TEST(ServeVnc, AScriptKilledBeforeItLearnsItsFolderLeavesNoFolder)
{
    std::string why;
    if (ServingToolsMissing(&why))
        GTEST_SKIP() << why;
    namespace fs = std::filesystem;
    atotest::TempDir dir;
    const std::string bin = dir.File("bin"), tmp = dir.File("tmp");
    fs::create_directories(bin);
    fs::create_directories(tmp);
    const std::string mktemp = RunShell("command -v mktemp").output;
    ASSERT_FALSE(mktemp.empty());
    std::ofstream(bin + "/mktemp") << "#!/bin/sh\n"
                                   << "touch " << Quote(dir.File("started")) << "\n"
                                   << "while [ ! -e " << Quote(dir.File("go")) << " ]; do sleep 0.05; done\n"
                                   << "made=$(" << mktemp.substr(0, mktemp.find('\n')) << " \"$@\") || exit 1\n"
                                   << "echo \"$made\" > " << Quote(dir.File("made")) << "\n"
                                   << "printf '%s\\n' \"$made\"\n";
    fs::permissions(bin + "/mktemp", fs::perms::owner_all);

    const char* path = std::getenv("PATH");
    const Ran started =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR HOME=" + Quote(dir.path())
                 + " TMPDIR=" + Quote(tmp) + " PATH=" + Quote(bin + ":" + (path ? path : "/usr/bin:/bin")) + " "
                 + Quote(testsupport::SourceDir() + "/scripts/serve-vnc") + " /bin/true > " + Quote(dir.File("output"))
                 + " 2>&1 < /dev/null & echo $!");
    const pid_t pid = std::atoi(started.output.c_str());
    ASSERT_GT(pid, 0) << started.output;
    const std::vector<std::string> f = StatFields(pid);
    ASSERT_FALSE(f.empty());
    const Process script{pid, f[19], "serve-vnc"};
    ASSERT_TRUE(WaitFor([&] { return fs::exists(dir.File("started")); })) << ReadAll(dir.File("output"));
    ::kill(script.pid, SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !StillRuns(script); }));
    std::ofstream(dir.File("go")) << "go\n";

    ASSERT_TRUE(WaitFor([&] { return !ReadAll(dir.File("made")).empty(); }));
    std::string folder = ReadAll(dir.File("made"));
    folder.erase(folder.find_last_not_of('\n') + 1);
    EXPECT_TRUE(Inside(folder, tmp)) << folder;
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(folder); })) << folder << " is left";
}

std::string PidNamespaceOf(pid_t pid)
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid", ec).string();
}

// The processes of a pid namespace, each by its number there (the last of
// NSpid) with its number here.
std::map<pid_t, pid_t> NamespaceProcesses(const std::string& ns)
{
    std::map<pid_t, pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos || PidNamespaceOf(std::stoi(name)) != ns)
            continue;
        std::istringstream status(ReadAll("/proc/" + name + "/status"));
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("NSpid:", 0) == 0) {
                std::istringstream numbers(line.substr(6));
                pid_t inner = 0;
                for (pid_t n; numbers >> n;)
                    inner = n;
                found[inner] = pid_t(std::stoi(name));
            }
        }
    }
    return found;
}

// A pid namespace's processes all end with its first.
struct NamespaceEnder {
    pid_t first = 0;
    ~NamespaceEnder()
    {
        if (first > 0)
            ::kill(first, SIGKILL);
    }
};

// The window manager ends during the run, the number it had goes to another
// process, and then the program ends: the script's cleanup ends the X server
// and leaves that process alone.  The script runs in a pid namespace of its
// own, where the next number given can be chosen (ns_last_pid), with
// stand-ins for the servers that write down their numbers and wait.
TEST(ServeVnc, CleanupLeavesAloneAProcessThatTookAnEndedServersNumber)
{
    if (!saveaccess::IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a pid namespace and choose its next process number";
    for (const char* tool : {"unshare", "nsenter", "xauth", "tigervncpasswd", "mcookie", "setpriv", "setsid"}) {
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is missing (scripts/deps installs it)";
    }
    namespace fs = std::filesystem;
    atotest::TempDir dir;
    const std::string bin = dir.File("bin");
    fs::create_directories(bin);
    const auto standIn = [&](const char* name, const std::string& body) {
        std::ofstream(bin + "/" + name) << "#!/bin/sh\n" << body;
        fs::permissions(bin + "/" + name, fs::perms::owner_all);
    };
    const auto writesItsNumber = [&](const char* name) {
        return "echo $$ > " + Quote(dir.File(std::string(name) + ".pid")) + "\nexec sleep 600\n";
    };
    standIn("Xvnc", "echo 99 >&3\n" + writesItsNumber("Xvnc"));
    standIn("openbox", writesItsNumber("openbox"));
    standIn("xprop", "echo '_NET_SUPPORTING_WM_CHECK(WINDOW): window id # 0x200001'\n");
    standIn("program", writesItsNumber("program"));
    const auto numberOf = [&](const char* name) {
        return std::atoi(ReadAll(dir.File(std::string(name) + ".pid")).c_str());
    };

    const char* path = std::getenv("PATH");
    const std::string exitFile = dir.File("exit");
    const Ran started =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR -u XAUTHORITY HOME="
                 + Quote(dir.path()) + " PATH=" + Quote(bin + ":" + (path ? path : "/usr/bin:/bin"))
                 + " unshare --pid --fork --mount-proc -- sh -c "
                 + Quote("\"$@\"; echo $? > " + Quote(exitFile) + "; exec sleep 600") + " sh "
                 + Quote(testsupport::SourceDir() + "/scripts/serve-vnc") + " " + Quote(bin + "/program") + " > "
                 + Quote(dir.File("output")) + " 2>&1 < /dev/null & echo $!");
    const pid_t unshare = std::atoi(started.output.c_str());
    ASSERT_GT(unshare, 0) << started.output;
    NamespaceEnder ender;
    ASSERT_TRUE(WaitFor([&] {
        for (const Process& p : WithChildren(unshare))
            if (p.pid != unshare)
                ender.first = p.pid;
        return ender.first > 0;
    }));
    const std::string ns = PidNamespaceOf(ender.first);
    ASSERT_NE(ns, PidNamespaceOf(::getpid()));
    ASSERT_TRUE(WaitFor([&] { return numberOf("program") > 0; })) << ReadAll(dir.File("output"));

    // the window manager ends, and the script collects it
    const pid_t wm = numberOf("openbox");
    const std::map<pid_t, pid_t> before = NamespaceProcesses(ns);
    ASSERT_TRUE(before.count(wm) && before.count(numberOf("Xvnc")) && before.count(numberOf("program")));
    Process xServer{before.at(numberOf("Xvnc")), StatFields(before.at(numberOf("Xvnc")))[19], "Xvnc"};
    ::kill(before.at(wm), SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return !NamespaceProcesses(ns).count(wm); }));

    // another process takes its number
    Process stranger;
    for (int attempt = 0; attempt < 20 && stranger.pid == 0; ++attempt) {
        const Ran took = RunShell("nsenter --target " + std::to_string(ender.first) + " --pid -- sh -c "
                                  + Quote("echo " + std::to_string(wm - 1)
                                          + " > /proc/sys/kernel/ns_last_pid; sleep 600 > /dev/null 2>&1 "
                                            "& echo $!"));
        const pid_t inner = std::atoi(took.output.c_str());
        const std::map<pid_t, pid_t> now = NamespaceProcesses(ns);
        if (!now.count(inner))
            continue;
        if (inner == wm)
            stranger = Process{now.at(inner), StatFields(now.at(inner))[19], "sleep"};
        else
            ::kill(now.at(inner), SIGKILL);   // another took the number first: again
    }
    ASSERT_NE(stranger.pid, 0) << "no process could be given the window manager's number";

    // the program ends: the script ends the X server, and then nothing is left
    // of the run but that process
    ::kill(before.at(numberOf("program")), SIGTERM);
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(exitFile).empty(); })) << ReadAll(dir.File("output"));
    EXPECT_EQ(ReadAll(exitFile), "143\n") << ReadAll(dir.File("output"));
    WaitFor([&] {
        for (const auto& [inner, outer] : NamespaceProcesses(ns)) {
            const std::vector<std::string> f = StatFields(outer);
            if (inner != 1 && outer != stranger.pid && !f.empty() && f[0] != "Z")
                return false;
        }
        return true;
    });
    EXPECT_FALSE(StillRuns(xServer));
    EXPECT_TRUE(StillRuns(stranger)) << "the process that took the window manager's number was signalled";
}

}   // namespace
