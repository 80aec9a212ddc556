#include "platform/save/LockWait.h"

#include "platform/ProgressWnd.h"
#include "platform/ShownPath.h"
#include "platform/save/LockTurnstile.h"
#include "platform/save/SaveMark.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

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

// Who is saving the file `fd` while another holds its lock: the saver its
// mark names, where the lock is held for writing (a shared lock can be had
// at once: readers hold it, and a mark left behind names nobody at work);
// empty where nobody is named, or the mark names this user.
CString SaverHolding(int fd, const LockCalls& calls)
{
    std::string raw;
    if (SaveMark::Read(fd, raw) != SaveMark::Found::Marked)
        return CString();
    const std::optional<SaveMark> mark = SaveMark::FromBytes(raw);
    if (!mark || mark->legacy || mark->uid == geteuid())
        return CString();
    if (calls.flock(fd, LOCK_SH | LOCK_NB) == 0) {
        calls.flock(fd, LOCK_UN);   // (no lock of this wait's is held yet)
        return CString();
    }
    return errno == EWOULDBLOCK || errno == EAGAIN ? mark->Saver() : CString();
}

}   // namespace

CString LockWaitText(const CString& path, const CString& saver)
{
    if (!saver.IsEmpty())
        return saver + " is saving the file " + ShownPath(path) + ". Waiting for that save to finish...";
    return "Another program is using the file " + ShownPath(path) + ". Waiting for it to finish...";
}

LockTaken TakeFileLock(int fd, int operation, const CString& path, const LockCalls& calls, CString* saver)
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
    window.HideBar();                          // how long the other program takes is not known
    CString named = SaverHolding(fd, calls);   // (looked at again while the wait goes on)
    window.SetText(LockWaitText(path, named));
    const auto inUse = [&] {
        if (saver)
            *saver = named;
        return LockTaken::InUse;
    };
    const auto waitEnds = std::chrono::steady_clock::now() + std::chrono::seconds(LockWaitSeconds());
    for (;;) {
        window.PumpMessages();
        if (window.Cancelled())
            return inUse();
        if (const std::optional<LockTaken> taken = tryOnce())
            return *taken;
        if (const CString now = SaverHolding(fd, calls); now != named) {
            named = now;
            window.SetText(LockWaitText(path, named));
        }
        if (std::chrono::steady_clock::now() >= waitEnds)
            return inUse();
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
