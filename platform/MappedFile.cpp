#include "platform/MappedFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- fault guard
//
// The open mappings, each in a slot the signal handler can read without a
// lock: `begin` is set last when a slot is taken and cleared first when it is
// given back.  Only the thread that reads a mapping closes it, so a fault on a
// mapping never races with its slot being given back.  Slots come in chunks
// linked one after another; a chunk is added when every slot is taken and is
// never freed, so the handler can walk the chain at any moment.
constexpr int kSlotsPerChunk = 64;

}   // namespace

struct MappedFileGuardSlot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};   // the end of the mapping's last page
    std::atomic<int> faulted{0};
};

namespace {

struct GuardChunk {
    MappedFileGuardSlot slots[kSlotsPerChunk];
    std::atomic<GuardChunk*> next{nullptr};
};

GuardChunk g_firstChunk;
std::mutex g_guardMutex;   // taking and giving back slots, adding chunks, installing the handler
bool g_handlerInstalled = false;
std::atomic<std::uintptr_t> g_pageSize{4096};   // read once, outside the handler

// The disposition of SIGBUS before the guard, set before the handler is
// installed.  A handler that asked the system to reset it after one signal
// (SA_RESETHAND) is called once, and the default action stands after it.
struct sigaction g_previousAction;
std::atomic<bool> g_previousWasReset{false};

// Puts zeros in place of the page at `address` and every page after it in the
// guarded mapping that holds it, and marks that mapping; false when no guarded
// mapping holds the address, or the zeros could not be put in place.
bool MendGuardedFault(std::uintptr_t address)
{
    for (GuardChunk* chunk = &g_firstChunk; chunk; chunk = chunk->next.load(std::memory_order_acquire)) {
        for (MappedFileGuardSlot& slot : chunk->slots) {
            const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
            if (begin == 0 || address < begin || address >= end)
                continue;
            // The system call itself, which is safe in a handler.
            const std::uintptr_t pageSize = g_pageSize.load(std::memory_order_relaxed);
            const std::uintptr_t page = address & ~(pageSize - 1);
            const long r = syscall(SYS_mmap, reinterpret_cast<void*>(page), size_t(end - page), PROT_READ,
                                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0L);
            slot.faulted.store(1, std::memory_order_relaxed);
            return r != -1;   // without memory for the zeros the fault cannot be mended
        }
    }
    return false;
}

void ChangeMaskOf(int how, int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(how, &set, nullptr);
}

// A bus error that is not ours, given to the disposition that was there before
// the guard, as the system would have given it.
void PassOn(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& prev = g_previousAction;
    const bool reset = g_previousWasReset.load(std::memory_order_relaxed);
    // A fault of this thread's own access, which runs again when the handler
    // returns; any other bus error (sent by a process, an asynchronous report
    // of a memory error) is over once it is handled.
    const bool fault = info
                       && (info->si_code == BUS_ADRALN || info->si_code == BUS_ADRERR || info->si_code == BUS_OBJERR
                           || info->si_code == BUS_MCEERR_AR);
    if (!reset && prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        if (prev.sa_flags & SA_RESETHAND)
            g_previousWasReset.store(true, std::memory_order_relaxed);
        // The handler runs with its own mask, as it would have been called.
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &prev.sa_mask, &before);
        if (prev.sa_flags & SA_NODEFER)
            ChangeMaskOf(SIG_UNBLOCK, sig);
        if (prev.sa_flags & SA_SIGINFO)
            prev.sa_sigaction(sig, info, context);
        else
            prev.sa_handler(sig);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    // An ignored signal is ignored; a fault cannot be.
    if (!reset && prev.sa_handler == SIG_IGN && !fault)
        return;
    // The default action, which ends the process.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    if (!fault) {
        // Blocked while this handler runs: it arrives as soon as it is let through.
        raise(sig);
        ChangeMaskOf(SIG_UNBLOCK, sig);
    }
    // A fault: returning runs the faulting access again, which now ends the
    // process as it would have without the guard.
}

void OnBusError(int sig, siginfo_t* info, void* context)
{
    // errno as it was for the code the signal interrupted: the handling a bus
    // error that is not ours goes on to may change it.  (Mending a fault of
    // ours changes nothing of it.)
    const int savedErrno = errno;
    if (!info || info->si_code != BUS_ADRERR || !MendGuardedFault(reinterpret_cast<std::uintptr_t>(info->si_addr)))
        PassOn(sig, info, context);
    errno = savedErrno;
}

// Installs the handler, once for the life of the process (called under the
// guard's mutex); false when the system refuses it.
bool InstallHandler()
{
    if (g_handlerInstalled)
        return true;
    g_pageSize.store(std::uintptr_t(sysconf(_SC_PAGESIZE)), std::memory_order_relaxed);
    // The previous disposition is in place before the handler can run.
    if (sigaction(SIGBUS, nullptr, &g_previousAction) != 0)
        return false;
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    if (sigaction(SIGBUS, &action, &previous) != 0)
        return false;
    // Changed by another thread in between: that one is the previous.
    if (previous.sa_handler != g_previousAction.sa_handler || previous.sa_flags != g_previousAction.sa_flags)
        g_previousAction = previous;
    g_handlerInstalled = true;
    return true;
}

// Takes a slot for [data, data + size), installing the handler with the first
// mapping of the process; null when the handler cannot be installed.
MappedFileGuardSlot* TakeGuardSlot(const char* data, size_t size)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    if (!InstallHandler())
        return nullptr;
    MappedFileGuardSlot* free = nullptr;
    GuardChunk* last = nullptr;
    for (GuardChunk* chunk = &g_firstChunk; chunk && !free; chunk = chunk->next.load(std::memory_order_relaxed)) {
        last = chunk;
        for (MappedFileGuardSlot& slot : chunk->slots) {
            if (slot.begin.load(std::memory_order_relaxed) == 0) {
                free = &slot;
                break;
            }
        }
    }
    if (!free) {
        auto* chunk = new (std::nothrow) GuardChunk;
        if (!chunk)
            return nullptr;
        last->next.store(chunk, std::memory_order_release);
        free = &chunk->slots[0];
    }
    const std::uintptr_t pageSize = g_pageSize.load(std::memory_order_relaxed);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    free->faulted.store(0, std::memory_order_relaxed);
    free->end.store((begin + size + pageSize - 1) & ~(pageSize - 1), std::memory_order_relaxed);
    free->begin.store(begin, std::memory_order_release);
    return free;
}

void GiveBackGuardSlot(MappedFileGuardSlot* slot)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    slot->begin.store(0, std::memory_order_release);
    slot->end.store(0, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- change stamps
//
// A file's stamps come from a coarse clock, and a file system may cut them to
// a coarser step still (FAT keeps two seconds).  A write in the same step as
// the stamps seen at open would leave them as they were, and the change would
// go unseen.  So the file is read only once the coarse clock has passed its
// stamps by a whole step: whatever writes it afterwards leaves later stamps.
// The wait is bounded: a file that another program writes again and again
// would otherwise hold the open for as long as it goes on.

// How far `stamp` lies ahead of `now` (behind: below 0), in nanoseconds.  A
// stamp more than an hour away counts as an hour: a stamp may lie centuries
// away, where nanoseconds no longer fit in 64 bits.
std::int64_t NanosecondsAhead(const timespec& stamp, const timespec& now)
{
    constexpr std::int64_t kHour = 3600;
    std::int64_t seconds = 0;
    if (__builtin_sub_overflow(std::int64_t(stamp.tv_sec), std::int64_t(now.tv_sec), &seconds))
        seconds = stamp.tv_sec > now.tv_sec ? kHour : -kHour;
    seconds = std::clamp(seconds, -kHour, kHour);
    return seconds * 1000000000 + (std::int64_t(stamp.tv_nsec) - now.tv_nsec);
}

// The step of tests that act as a file system of another kind (0: none).
std::atomic<std::int64_t> g_stampStepForTests{0};
// How far tests set this clock behind the file's (0: none).
std::atomic<std::int64_t> g_clockLagForTests{0};
// Tests read every stamp as whole seconds.
std::atomic<bool> g_wholeSecondStampsForTests{false};

// fstat, with the stamps cut to whole seconds for tests that act as a share
// that keeps no finer stamps.
int StatOf(int fd, struct stat& st)
{
    const int r = ::fstat(fd, &st);
    if (r == 0 && g_wholeSecondStampsForTests.load(std::memory_order_relaxed)) {
        st.st_mtim.tv_nsec = 0;
        st.st_ctim.tv_nsec = 0;
    }
    return r;
}

// This machine's clock `id`, less the lag of tests; false when it cannot be read.
bool ClockNow(clockid_t id, timespec& now)
{
    if (clock_gettime(id, &now) != 0)
        return false;
    if (const std::int64_t lag = g_clockLagForTests.load(std::memory_order_relaxed); lag != 0) {
        const std::int64_t at = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec - lag;
        now = {time_t(at / 1000000000), long(at % 1000000000)};
    }
    return true;
}

// The step the file system may have cut a stamp to, guessed from the zeros
// its nanoseconds end in: none for a stamp of the clock's own, two seconds for
// a stamp of whole seconds.
std::int64_t StampStep(const timespec& t)
{
    if (const std::int64_t step = g_stampStepForTests.load(std::memory_order_relaxed); step > 0)
        return step;
    if (t.tv_nsec == 0)
        return 2000000000;
    std::int64_t step = 1;
    for (long n = t.tv_nsec; n % 10 == 0; n /= 10)
        step *= 10;
    return step;
}

// A stamp of the file as an open first saw it, and whether the open waits
// for this clock to pass it.
struct SeenStamp {
    timespec at{};
    bool seen = false;
    bool waited = false;
};

// How far ahead of this clock a stamp may lie and still be waited for: a
// second, that of a share whose clock is a little fast.  With whole-second
// stamps, a write there by another program in the same second gives the same
// stamps again, and only the wait tells it from the stamps seen at the open.
constexpr std::int64_t kNearAhead = 1000000000;

// How long to wait before the file's stamps are safely past (0: they are).
// Each stamp is judged when it is first seen.  One further ahead of this clock
// was set by hand or by a share whose clock runs well off: waiting for this
// clock to pass it would hold the open for as long as it lies ahead, and a
// write here gives an earlier stamp, so it shows whenever it comes.  Such a
// stamp stays as the last change made it and is not waited for, also not
// once this clock has come near it while the open waits for the file's other
// stamp (the wait would then end with the file counted as changed, though
// nothing wrote it).  A new stamp (the file was written in the meantime) is
// judged afresh.
std::int64_t NanosecondsUntilStampsPassed(const struct stat& st, std::array<SeenStamp, 2>& seen)
{
    timespec coarse{}, fine{};
    if (!ClockNow(CLOCK_REALTIME_COARSE, coarse) || !ClockNow(CLOCK_REALTIME, fine))
        return 0;
    const std::int64_t step = StampStep(st.st_ctim);
    const timespec stamps[2] = {st.st_mtim, st.st_ctim};
    std::int64_t longest = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SeenStamp& stamp = seen[i];
        if (!stamp.seen || stamp.at.tv_sec != stamps[i].tv_sec || stamp.at.tv_nsec != stamps[i].tv_nsec)
            stamp = {stamps[i], true, NanosecondsAhead(stamps[i], fine) <= kNearAhead};
        // The coarse clock is the one the file system stamps with.
        if (stamp.waited)
            longest = std::max(longest, NanosecondsAhead(stamps[i], coarse) + step);
    }
    return longest;
}

// How long an open waits at most for the stamps to pass, from its first look
// (which found `firstWait` to go): their step, or that first wait where it is
// longer (a stamp ahead of this clock), and a second.  A file that another
// program keeps writing gets new stamps with every write, and the wait would
// start again each time.
std::int64_t LongestWaitForStamps(const struct stat& st, std::int64_t firstWait)
{
    return std::max(StampStep(st.st_ctim), firstWait) + 1000000000;
}

std::int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::function<void(const CString&)>& OpenHook()
{
    static std::function<void(const CString&)> hook;
    return hook;
}

}   // namespace

void CMappedFile::SetOpenHookForTests(std::function<void(const CString& path)> hook)
{
    OpenHook() = std::move(hook);
}

void CMappedFile::SetStampStepForTests(std::int64_t nanoseconds)
{
    g_stampStepForTests.store(std::max<std::int64_t>(nanoseconds, 0), std::memory_order_relaxed);
}

void CMappedFile::SetClockLagForTests(std::int64_t nanoseconds)
{
    g_clockLagForTests.store(std::max<std::int64_t>(nanoseconds, 0), std::memory_order_relaxed);
}

void CMappedFile::SetWholeSecondStampsForTests(bool on)
{
    g_wholeSecondStampsForTests.store(on, std::memory_order_relaxed);
}

CMappedFile::~CMappedFile()
{
    Close();
}

CMappedFile::Identity CMappedFile::IdentityOf(const struct stat& st)
{
    return {std::uint64_t(st.st_dev),
            std::uint64_t(st.st_ino),
            std::uint64_t(st.st_size),
            {st.st_mtim.tv_sec, st.st_mtim.tv_nsec},
            {st.st_ctim.tv_sec, st.st_ctim.tv_nsec}};
}

CMappedFile::Status CMappedFile::Open(const CString& path)
{
    Close();
    // O_NONBLOCK: opening a FIFO with no writer must not hang; the kind of file
    // is checked on the open descriptor, so nothing can swap it in between.
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Status::CannotOpen;
    const Status status = Map(fd, 0, -1, path);
    if (status != Status::Ok)
        ::close(fd);
    return status;
}

CMappedFile::Status CMappedFile::OpenPart(int fd, std::int64_t at, std::int64_t length, const CString& path)
{
    Close();
    if (fd < 0 || at < 0 || length < 0)
        return Status::CannotOpen;
    // a descriptor of its own on the same open file (its lock is the file's
    // holder's, which lets it go)
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return Status::CannotOpen;
    const Status status = Map(own, at, length, path);
    if (status != Status::Ok)
        ::close(own);
    return status;
}

CMappedFile::Status CMappedFile::Map(int fd, std::int64_t at, std::int64_t length, const CString& path)
{
    struct stat st {};
    std::int64_t waitEnds = -1;        // when the wait for the stamps ends at the latest (-1: not begun)
    bool unsettled = false;            // the stamps were still too recent then
    std::array<SeenStamp, 2> seen{};   // the modification and change times as first seen
    for (;;) {
        if (StatOf(fd, st) != 0)
            return Status::CannotOpen;
        if (!S_ISREG(st.st_mode))
            return Status::NotRegular;
        // Stamps too recent to tell a later write from: wait until they are
        // not, and look again (a write in the meantime has stamps of its own).
        // A file still written when the wait is over is read, and counts as
        // changed while it was read (Verify()): what is read of it may be
        // half of one write.
        const std::int64_t wait = NanosecondsUntilStampsPassed(st, seen);
        if (wait == 0)
            break;
        const std::int64_t now = MonotonicNanoseconds();
        if (waitEnds < 0)
            waitEnds = now + LongestWaitForStamps(st, wait);
        if (now >= waitEnds) {
            unsettled = true;
            break;
        }
        const std::int64_t pauseFor = std::min(wait, waitEnds - now);
        const timespec pause{time_t(pauseFor / 1000000000), long(pauseFor % 1000000000)};
        ::nanosleep(&pause, nullptr);
    }
    if (length < 0)
        length = std::int64_t(st.st_size) - at;   // the whole file
    if (st.st_size < 0 || length < 0)
        return Status::CannotOpen;
    // A part that reaches past the file's end: the file was cut since the
    // part was chosen.  What is left of it is mapped, and Verify() calls the
    // file shortened (its end is the part's), as for a cut while it is read.
    const std::int64_t end = at + length;
    length = std::max<std::int64_t>(std::min<std::int64_t>(end, std::int64_t(st.st_size)) - at, 0);
    if (std::uint64_t(length) > std::uint64_t(SIZE_MAX) || at % std::int64_t(::sysconf(_SC_PAGESIZE)) != 0)
        return Status::NoMemory;
    m_size = size_t(length);
    m_opened = IdentityOf(st);
    if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, off_t(at));
        const int err = errno;
        if (p == MAP_FAILED) {
            m_size = 0;
            return err == ENOMEM || err == EOVERFLOW ? Status::NoMemory : Status::CannotOpen;
        }
        m_data = static_cast<const char*>(p);
        m_mapped = true;
        m_slot = TakeGuardSlot(m_data, m_size);
        if (!m_slot) {
            Close();
            return Status::CannotOpen;
        }
    }
    // The descriptor stays open: Verify() asks it how the file is now.
    m_fd = fd;
    m_end = end;
    m_open = true;
    m_unsettled = unsettled;
    if (OpenHook())
        OpenHook()(path);
    return Status::Ok;
}

CMappedFile::Integrity CMappedFile::Verify() const
{
    if (!m_open)
        return Integrity::Changed;
    if (m_slot && m_slot->faulted.load(std::memory_order_relaxed) != 0)
        return Integrity::Shortened;
    struct stat st {};
    if (m_fd < 0 || StatOf(m_fd, st) != 0)
        return Integrity::Changed;
    if (st.st_size < 0 || std::int64_t(st.st_size) < m_end)
        return Integrity::Shortened;
    if (m_unsettled)
        return Integrity::Changed;
    return IdentityOf(st) == m_opened ? Integrity::Intact : Integrity::Changed;
}

void CMappedFile::AdviseSequential()
{
    if (m_mapped)
        ::madvise(const_cast<char*>(m_data), m_size, MADV_SEQUENTIAL);
}

namespace {
size_t PageSize()
{
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}
}   // namespace

void CMappedFile::ReleaseBefore(size_t offset)
{
    if (!m_mapped)
        return;
    // Only whole pages behind `offset` go: the page it lies in is still read.
    const size_t end = std::min(offset, m_size) / PageSize() * PageSize();
    if (end <= m_released)
        return;
    Release(m_released, end);
    m_released = end;
}

void CMappedFile::Release(size_t from, size_t to)
{
    if (!m_mapped)
        return;
    const size_t page = PageSize();
    const size_t begin = (from + page - 1) / page * page;
    // The last page of the file counts whole: it is the file's own to its end.
    const size_t end = to >= m_size ? (m_size + page - 1) / page * page : to / page * page;
    if (begin >= end)
        return;
    ::madvise(const_cast<char*>(m_data) + begin, end - begin, MADV_DONTNEED);
}

void CMappedFile::Close()
{
    if (m_slot)
        GiveBackGuardSlot(m_slot);
    m_slot = nullptr;
    if (m_mapped)
        ::munmap(const_cast<char*>(m_data), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_end = 0;
    m_released = 0;
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
    m_open = false;
    m_unsettled = false;
}
