// A save killed midway, as a power cut or a kill -9 would leave it: a child
// process saves `bytes` to `path` and ends at once, with no cleanup, when the
// save reaches the step given (the copy of the old bytes just begun, the
// second piece written into a file saved in place, or the flush after every
// byte is written).  The caller makes sure
// the save is one in place (a second name of the file does that for any user).
#pragma once

#include "platform/save/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace killedsave {

enum class KillAt { Copying, SecondPiece, Flush };

// True when the child ended at that step (and so left the save unfinished).
inline bool KillSaveMidway(const std::string& path, const std::string& bytes, KillAt at)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        alarm(60);   // hang guard
        int pieces = 0;
        SetAtomicWriteErrorHook([at, &pieces](AtomicWriteStep step, const CString&) {
            if ((at == KillAt::SecondPiece && step == AtomicWriteStep::Write && ++pieces == 2)
                || (at == KillAt::Flush && step == AtomicWriteStep::Sync))
                _exit(42);
            return 0;
        });
        if (at == KillAt::Copying) {
            // the first file a save in place makes is its copy's
            AtomicFileCalls calls = SystemAtomicFileCalls();
            calls.mkostempat = [](int dirFd, char* nameTemplate, int flags, mode_t mode) {
                const int fd = SystemAtomicFileCalls().mkostempat(dirFd, nameTemplate, flags, mode);
                if (fd >= 0) [[maybe_unused]]
                    const ssize_t n = write(fd, "part", 4);
                _exit(42);
                return fd;
            };
            SetAtomicFileCalls(calls);
        }
        WriteFileAtomically(CString(path), bytes);
        _exit(0);   // the save ran to its end: not what was asked
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

}   // namespace killedsave
