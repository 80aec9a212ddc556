// The `quillon` the user starts: a small launcher, without Qt, that starts the
// program itself with the C library's large-page heap setting where that
// serves (platform/LargePageHeap.h), and the same arguments byte for byte.  The
// program is named `quillon` as well, so that the running process is `quillon`
// to ps, a system monitor and killall.
//
// The program lies where the launcher's folder says: in the build, and in any
// folder laid out as the build is (a folder `program` beside the launcher),
// it is program/quillon beside it; installed, it is where the install puts it
// (QUILLON_INSTALLED_PROGRAM, relative to the launcher's folder: for instance
// bin/quillon starts ../libexec/quillon/quillon).
//
// The launcher finds its own folder in the kernel's record of the running
// file (/proc/self/exe).  Started through the dynamic loader
// (`ld-linux-x86-64.so.2 quillon`) that record names the loader; the file the
// loader opened is then in the auxiliary vector (AT_EXECFN), or, with a loader
// that does not put it there, the launcher takes argv[0] (searched for in PATH
// when it has no slash).
//
// Where the program cannot be started, the launcher says so on its standard
// error, naming the file, and ends with 127 (no such file) or 126 (any other
// reason), as a shell does for a command it cannot run.
#include "platform/LargePageHeap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program, relative to the launcher's folder: in the build's layout, and
// installed.
constexpr const char* kBuildProgram = "program/quillon";
constexpr const char* kInstalledProgram = QUILLON_INSTALLED_PROGRAM;

void SayError(const std::string& text)
{
    const std::string line = "quillon: " + text + "\n";
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(2, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

// The file `path` names with every link resolved; empty when there is none.
std::string RealPath(const char* path)
{
    char* real = realpath(path, nullptr);
    if (!real)
        return {};
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool SameFile(const char* a, const char* b)
{
    struct stat sa {};
    struct stat sb {};
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// argv[0] as the shell found it: as it is with a slash, else the first
// executable file of that name in PATH.
std::string FromArgumentZero(const char* arg0)
{
    if (!arg0 || !*arg0)
        return {};
    if (std::strchr(arg0, '/'))
        return RealPath(arg0);
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (;;) {
        const size_t colon = dirs.find(':');
        std::string candidate(dirs.substr(0, colon));
        candidate += candidate.empty() ? "" : "/";   // an empty entry is the current folder
        candidate += arg0;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return RealPath(candidate.c_str());
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

// The launcher's own file (see above); empty when it cannot be found.
std::string LauncherFile(const char* arg0)
{
    if (getauxval(AT_BASE) != 0) {
        // The kernel started a loader for this file (AT_BASE is where it
        // lies): /proc/self/exe is this file.
        const std::string self = RealPath("/proc/self/exe");
        if (!self.empty())
            return self;
    } else {
        // The loader was started as the program and loaded this file itself.
        const char* opened = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (opened && !SameFile(opened, "/proc/self/exe"))
            return RealPath(opened);
    }
    return FromArgumentZero(arg0);
}

// The program for a launcher in `folder` (see above).  The folder is the
// launcher's real one (every link resolved), so ".." in the installed path
// is its parent folder and is written as such.
std::string ProgramFor(const std::string& folder)
{
    struct stat st {};
    const std::string build = folder + "/program";
    if (stat(build.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return folder + "/" + kBuildProgram;
    return std::filesystem::path(folder + "/" + kInstalledProgram).lexically_normal().string();
}

}   // namespace

int main(int, char** argv)
{
    char name[] = "quillon";
    char* noArguments[] = {name, nullptr};
    if (!argv || !argv[0])
        argv = noArguments;   // started with no argv[0] at all

    const std::string launcher = LauncherFile(argv[0]);
    const size_t slash = launcher.rfind('/');
    if (slash == std::string::npos) {
        SayError("cannot start Quillon: the folder it is installed in cannot be found");
        return 127;
    }
    const std::string program = ProgramFor(launcher.substr(0, slash));

    SetLargePageTunables();
    execv(program.c_str(), argv);
    const int error = errno;
    PutBackUserTunables();
    SayError("cannot start Quillon: " + program + ": " + std::strerror(error));
    return error == ENOENT ? 127 : 126;
}
