/*
 * Fills LockCalls with lambdas that pass each argument straight to flock, fcntl and fstatfs, so
 * results and errno are the system's own.
 */
#include "platform/save/LockCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/statfs.h>

LockCalls SystemLockCalls()
{
    LockCalls calls;
    calls.flock = [](int fd, int operation) { return ::flock(fd, operation); };
    calls.fcntlLock = [](int fd, int command, struct flock* range) { return ::fcntl(fd, command, range); };
    calls.fstatfs = [](int fd, struct statfs* disk) { return ::fstatfs(fd, disk); };
    return calls;
}
