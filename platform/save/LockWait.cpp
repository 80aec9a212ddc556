#include "platform/save/LockWait.h"

#include "platform/ProgressWnd.h"
#include "platform/ShownPath.h"
#include "platform/save/LockTurnstile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <sys/file.h>
#include <thread>

namespace {

// (a try costs a few system calls: tried often, a turn that comes is taken
// soon, and the saves and reads that alternate lose little time between turns)
constexpr std::chrono::milliseconds kPumpEvery{20};

// One try for the lock without waiting: Yes or NoLocks, or nothing while
// another holds a lock that keeps it out.
std::optional<LockTaken> TryLock(int fd, int operation, const std::function<int(int, int)>& flockCall)
{
    for (;;) {
        if (flockCall(fd, operation | LOCK_NB) == 0)
            return LockTaken::Yes;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EWOULDBLOCK || err == EAGAIN)
            return std::nullopt;
        return LockTaken::NoLocks;
    }
}

}   // namespace

CString LockWaitText(const CString& path)
{
    return "Another program is using the file " + ShownPath(path) + ". Waiting for it to finish...";
}

LockTaken TakeFileLock(int fd, int operation, const CString& path, const LockCalls& calls)
{
    operation &= ~LOCK_NB;
    const bool save = (operation & LOCK_EX) != 0;
    LockTurnstile turnstile(fd, calls);   // let go on every way out
    const auto tryOnce = [&]() -> std::optional<LockTaken> {
        // a save announces itself before it waits for the reads already in; a
        // read waits while a save is next; either waits its turn (LockTurnstile.h)
        if (save ? !turnstile.Announce() : !turnstile.Enter()) {
            turnstile.Waiting(save);
            return std::nullopt;
        }
        const std::optional<LockTaken> taken = TryLock(fd, operation, calls.flock);
        if (taken)
            turnstile.Leave();
        else
            turnstile.Waiting(save);   // kept out: keeps its place
        return taken;
    };
    if (const std::optional<LockTaken> taken = tryOnce())
        return *taken;
    CProgressWnd window("Waiting for a file");
    window.HideBar();   // how long the other program takes is not known
    window.SetText(LockWaitText(path));
    const auto waitEnds = std::chrono::steady_clock::now() + std::chrono::seconds(LockWaitSeconds());
    for (;;) {
        window.PumpMessages();
        if (window.Cancelled())
            return LockTaken::InUse;
        if (const std::optional<LockTaken> taken = tryOnce())
            return *taken;
        if (std::chrono::steady_clock::now() >= waitEnds)
            return LockTaken::InUse;
        std::this_thread::sleep_for(kPumpEvery);
    }
}

namespace {
std::atomic<int> g_lockWaitSecondsForTests{0};
}

int LockWaitSeconds()
{
    const int forTests = g_lockWaitSecondsForTests.load();
    return forTests > 0 ? forTests : kLockWaitSeconds;
}

void SetLockWaitSecondsForTests(int seconds)
{
    g_lockWaitSecondsForTests.store(seconds);
}
