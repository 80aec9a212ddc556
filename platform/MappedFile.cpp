#include "platform/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------- fault guard
//
// The open mappings, each in a slot the signal handler can read without a
// lock: `begin` is set last when a slot is taken and cleared first when it is
// given back.  Only the thread that reads a mapping closes it, so a fault on a
// mapping never races with its slot being given back.
constexpr int kSlots = 64;

struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};   // the end of the mapping's last page
    std::atomic<int> faulted{0};
};

GuardSlot g_slots[kSlots];
std::mutex g_guardMutex;   // taking and giving back slots, installing the handler
int g_openMappings = 0;
std::atomic<std::uintptr_t> g_pageSize{4096};   // read once, outside the handler
struct sigaction g_previousAction;

void PassToPrevious(int sig, siginfo_t* info, void* context)
{
    const struct sigaction& prev = g_previousAction;
    if (prev.sa_flags & SA_SIGINFO) {
        if (prev.sa_sigaction) {
            prev.sa_sigaction(sig, info, context);
            return;
        }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
        prev.sa_handler(sig);
        return;
    }
    // The default action: put it back and let the faulting access run again,
    // which now ends the process as it would have without this guard.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void OnBusError(int sig, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr);
    for (GuardSlot& slot : g_slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= slot.end.load(std::memory_order_relaxed))
            continue;
        // Zeros in place of this page and every page after it: the file has
        // lost them.  The system call itself, which is safe in a handler.
        const std::uintptr_t pageSize = g_pageSize.load(std::memory_order_relaxed);
        const std::uintptr_t page = address & ~(pageSize - 1);
        const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
        const long r = syscall(SYS_mmap, reinterpret_cast<void*>(page), size_t(end - page), PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0L);
        slot.faulted.store(1, std::memory_order_relaxed);
        if (r == -1)
            break;   // no memory for the zeros: the fault cannot be mended
        return;
    }
    PassToPrevious(sig, info, context);
}

// Takes a slot for [data, data + size) and installs the handler with the
// first mapping; -1 when every slot is taken.
int TakeGuardSlot(const char* data, size_t size)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    int free = -1;
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].begin.load(std::memory_order_relaxed) == 0) {
            free = i;
            break;
        }
    }
    if (free < 0)
        return -1;
    if (g_openMappings == 0) {
        g_pageSize.store(std::uintptr_t(sysconf(_SC_PAGESIZE)), std::memory_order_relaxed);
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGBUS, &action, &g_previousAction) != 0)
            return -1;
    }
    ++g_openMappings;
    const std::uintptr_t pageSize = g_pageSize.load(std::memory_order_relaxed);
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    GuardSlot& slot = g_slots[free];
    slot.faulted.store(0, std::memory_order_relaxed);
    slot.end.store((begin + size + pageSize - 1) & ~(pageSize - 1), std::memory_order_relaxed);
    slot.begin.store(begin, std::memory_order_release);
    return free;
}

void GiveBackGuardSlot(int index)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    GuardSlot& slot = g_slots[index];
    slot.begin.store(0, std::memory_order_release);
    slot.end.store(0, std::memory_order_relaxed);
    if (--g_openMappings == 0) {
        // The previous handler comes back, unless someone has set another since.
        struct sigaction current {};
        if (sigaction(SIGBUS, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO)
            && current.sa_sigaction == OnBusError)
            sigaction(SIGBUS, &g_previousAction, nullptr);
    }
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

CMappedFile::~CMappedFile()
{
    Close();
}

CMappedFile::Status CMappedFile::Open(const CString& path)
{
    Close();
    // O_NONBLOCK: opening a FIFO with no writer must not hang; the kind of file
    // is checked on the open descriptor, so nothing can swap it in between.
    const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Status::CannotOpen;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Status::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    if (st.st_size < 0 || std::uint64_t(st.st_size) > std::uint64_t(SIZE_MAX)) {
        ::close(fd);
        return Status::NoMemory;
    }
    m_size = size_t(st.st_size);
    if (m_size > 0) {
        void* p = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
        const int err = errno;
        if (p == MAP_FAILED) {
            ::close(fd);
            m_size = 0;
            return err == ENOMEM || err == EOVERFLOW ? Status::NoMemory : Status::CannotOpen;
        }
        m_data = static_cast<const char*>(p);
        m_mapped = true;
        m_slot = TakeGuardSlot(m_data, m_size);
        if (m_slot < 0) {
            ::close(fd);
            Close();
            return Status::CannotOpen;
        }
    }
    // The descriptor stays open: Intact() asks it for the file's size now.
    m_fd = fd;
    m_open = true;
    if (OpenHook())
        OpenHook()(path);
    return Status::Ok;
}

bool CMappedFile::Intact() const
{
    if (!m_open)
        return false;
    if (m_slot >= 0 && g_slots[m_slot].faulted.load(std::memory_order_relaxed) != 0)
        return false;
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return false;
    return st.st_size >= 0 && std::uint64_t(st.st_size) >= std::uint64_t(m_size);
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
    if (m_slot >= 0)
        GiveBackGuardSlot(m_slot);
    m_slot = -1;
    if (m_mapped)
        ::munmap(const_cast<char*>(m_data), m_size);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_released = 0;
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
    m_open = false;
}
