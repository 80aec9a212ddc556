// scripts/serve-vnc, which scripts/run uses where there is no display: the
// program's window is served to this machine only (the VNC port listens on
// 127.0.0.1 and nowhere else, the X display takes no TCP connections), a start
// while another serves takes the next free port and says where, and the
// servers end with the program, on SIGTERM and on Ctrl+C, leaving nothing
// behind.  A small windowed stand-in (tests/app/standin/) plays the program.
#include "atofile/ReportFixture.h"
#include "support/ProjectVersion.h"
#include "support/ShellCommand.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A port no program listens on now (the kernel's choice for 127.0.0.1:0).
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// One listening TCP socket, as `ss -ltnpH` shows it.
struct Listener {
    std::string address;   // "127.0.0.1", "0.0.0.0", "::1", "::", "*"
    int port = 0;
    std::set<pid_t> pids;
};

std::vector<Listener> Listeners()
{
    std::vector<Listener> found;
    std::istringstream lines(RunShell("ss -ltnpH").output);
    static const std::regex pidField(R"(pid=([0-9]+))");
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string state, recvQ, sendQ, local;
        if (!(fields >> state >> recvQ >> sendQ >> local))
            continue;
        const size_t colon = local.rfind(':');
        if (colon == std::string::npos)
            continue;
        Listener l;
        l.address = local.substr(0, colon);
        if (l.address.size() >= 2 && l.address.front() == '[' && l.address.back() == ']')
            l.address = l.address.substr(1, l.address.size() - 2);
        l.port = std::atoi(local.c_str() + colon + 1);
        for (std::sregex_iterator m(line.begin(), line.end(), pidField), end; m != end; ++m)
            l.pids.insert(pid_t(std::stol((*m)[1])));
        found.push_back(l);
    }
    return found;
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

bool StillRuns(const Process& p)
{
    const std::vector<std::string> f = StatFields(p.pid);
    return !f.empty() && f[19] == p.startTime;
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

// One start of scripts/serve-vnc on the stand-in, with no display named, in
// a process group of its own (as a terminal's foreground job is).
class Serving {
public:
    Serving(const atotest::TempDir& dir, int index, int firstPort)
        : m_out(dir.File("output" + std::to_string(index))), m_report(dir.File("shown" + std::to_string(index))),
          m_stop(dir.File("stop" + std::to_string(index)))
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string name = var.substr(0, var.find('='));
            if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM"
                && name != "QUILLON_VNC_PORT" && name != "HOME" && name != "XDG_CONFIG_HOME"
                && name != "XDG_CACHE_HOME")
                env.push_back(var);
        }
        env.push_back("QUILLON_VNC_PORT=" + std::to_string(firstPort));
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

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGINT);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGHUP);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setpgroup(&attr, 0);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        if (posix_spawn(&m_pid, argv[0], &files, &attr, argv.data(), envp.data()) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attr);
    }
    ~Serving()
    {
        if (m_pid > 0 && !m_ended) {   // a failed test leaves nothing running
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Serving(const Serving&) = delete;
    Serving& operator=(const Serving&) = delete;

    pid_t Pid() const { return m_pid; }
    std::string Output() const { return ReadAll(m_out); }
    // "<Qt platform> <DISPLAY>" once the stand-in's window is shown
    bool WaitUntilShown()
    {
        return WaitFor([&] { return std::filesystem::exists(m_report) || HasEnded(); })
               && std::filesystem::exists(m_report);
    }
    std::string Shown() const { return ReadAll(m_report); }
    void StopProgram() const { std::ofstream(m_stop) << "stop\n"; }
    // The script's exit code, -1 when a signal ended it or it did not end.
    int WaitForEnd()
    {
        if (!WaitFor([&] { return HasEnded(); }))
            return -1;
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
    }

private:
    bool HasEnded()
    {
        if (!m_ended && ::waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_ended = true;
        return m_ended;
    }

    std::string m_out, m_report, m_stop;
    pid_t m_pid = 0;
    bool m_ended = false;
    int m_status = 0;
};

std::string XSocket(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}

// Three starts from the same first port, each while the ones before it serve,
// then each ended another way.
TEST(ServeVnc, ServesToThisMachineOnlyOnAFreePortAndEndsWithNothingLeft)
{
    for (const char* tool : {"Xvnc", "openbox", "ss"}) {
        if (!HaveTool(tool))
            GTEST_SKIP() << tool << " is missing (scripts/deps installs tigervnc-standalone-server, openbox and"
                         << " iproute2): serving a window with no display cannot be tried here";
    }
    atotest::TempDir dir;
    const int firstPort = FreePort();
    ASSERT_NE(firstPort, 0);

    struct Ending {
        const char* how;
        int signal;     // 0: the program ends by itself
        bool toGroup;   // to the script's whole process group, as Ctrl+C in its terminal
        int exitCode;
    };
    const Ending endings[] = {
        {"the program ends", 0, false, 0},
        {"SIGTERM to the script", SIGTERM, false, 143},
        {"Ctrl+C", SIGINT, true, 130},
    };
    struct Served {
        std::unique_ptr<Serving> serving;
        int port = 0;
        int display = -1;
        std::vector<Process> processes;
    };
    std::vector<Served> served;
    std::set<int> ports;
    for (size_t i = 0; i < std::size(endings); ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        Served s;
        s.serving = std::make_unique<Serving>(dir, int(i), firstPort);
        Serving& run = *s.serving;
        ASSERT_GT(run.Pid(), 0);
        ASSERT_TRUE(run.WaitUntilShown()) << run.Output();
        const std::string output = run.Output();

        // it says where it serves, on a port no start before took
        std::smatch m;
        ASSERT_TRUE(std::regex_search(output, m, std::regex(R"(served over VNC on localhost:([0-9]+))"))) << output;
        s.port = std::stoi(m[1]);
        EXPECT_TRUE(ports.insert(s.port).second) << output;
        if (i > 0) {
            EXPECT_NE(output.find("Port " + std::to_string(firstPort) + " is taken"), std::string::npos) << output;
        }

        // the VNC port listens on 127.0.0.1 alone, and nothing the script
        // started listens anywhere else
        s.processes = WithChildren(run.Pid());
        std::set<pid_t> pids;
        for (const Process& p : s.processes)
            pids.insert(p.pid);
        const std::vector<Listener> listeners = Listeners();
        std::multiset<std::string> onPort;
        for (const Listener& l : listeners) {
            if (l.port == s.port)
                onPort.insert(l.address);
            for (pid_t pid : l.pids) {
                if (pids.count(pid)) {
                    EXPECT_EQ(l.address, "127.0.0.1") << "port " << l.port;
                    EXPECT_EQ(l.port, s.port) << l.address;
                }
            }
        }
        EXPECT_EQ(onPort, std::multiset<std::string>{"127.0.0.1"});

        // the program shows its window on an X display of the script's own,
        // which takes no TCP connections, beside a window manager
        std::set<std::string> names;
        for (const Process& p : s.processes)
            names.insert(p.name);
        EXPECT_EQ(names.count("Xvnc"), 1u) << output;
        EXPECT_EQ(names.count("openbox"), 1u) << output;
        const std::string shown = run.Shown();
        if (std::regex_search(shown, m, std::regex(R"(^xcb :([0-9]+)\n$)"))) {
            s.display = std::stoi(m[1]);
            EXPECT_TRUE(std::filesystem::exists(XSocket(s.display)));
            for (const Listener& l : listeners)
                EXPECT_NE(l.port, 6000 + s.display) << l.address;
        } else {
            ADD_FAILURE() << "the program was shown on \"" << shown << "\", not on an X display";
        }
        served.push_back(std::move(s));
    }

    for (size_t i = 0; i < served.size(); ++i) {
        const Ending& e = endings[i];
        SCOPED_TRACE(e.how);
        Served& s = served[i];
        if (e.signal == 0)
            s.serving->StopProgram();
        else
            ::kill(e.toGroup ? -s.serving->Pid() : s.serving->Pid(), e.signal);
        EXPECT_EQ(s.serving->WaitForEnd(), e.exitCode) << s.serving->Output();
        for (const Process& p : s.processes)
            EXPECT_FALSE(StillRuns(p)) << p.name << " " << p.pid;
        for (const Listener& l : Listeners())
            EXPECT_NE(l.port, s.port) << l.address;
        if (s.display >= 0) {
            EXPECT_FALSE(std::filesystem::exists(XSocket(s.display)));
            EXPECT_FALSE(std::filesystem::exists("/tmp/.X" + std::to_string(s.display) + "-lock"));
        }
    }
}

}   // namespace
