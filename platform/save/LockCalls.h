// The system calls a wait for a file's lock makes (LockWait.h): the flock
// itself, and the byte-range lock and the look at the disk's kind of its
// turnstile (LockTurnstile.h).  Each behaves as the call of its name (result
// and errno), so that a test can record them or make one fail.
#pragma once

#include <functional>

struct flock;
struct statfs;

struct LockCalls {
    std::function<int(int fd, int operation)> flock;
    // fcntl(fd, command, range) with F_OFD_SETLK or F_OFD_GETLK
    std::function<int(int fd, int command, struct flock* range)> fcntlLock;
    std::function<int(int fd, struct statfs* disk)> fstatfs;
};

// The system's own calls.
LockCalls SystemLockCalls();
