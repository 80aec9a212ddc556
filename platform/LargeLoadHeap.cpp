#include "platform/LargeLoadHeap.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define QUILLON_LARGE_LOAD_HEAP 1
#endif

namespace {

#ifdef QUILLON_LARGE_LOAD_HEAP
// The heap grows by this much beyond each request while a load runs (address
// space only, until touched), so that whole large pages lie inside it.
constexpr int kGrowthStep = 64 << 20;
// The C library's own padding, put back afterwards.
constexpr int kDefaultTopPad = 128 << 10;

std::uintptr_t HeapEnd()
{
    // sbrk(0) answers from the C library's own note of the end: no system call.
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

bool UnderSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}
#endif

}   // namespace

CLargeLoadHeap::CLargeLoadHeap()
{
#ifdef QUILLON_LARGE_LOAD_HEAP
    // Another allocator (the sanitizers' own) does not take its memory from
    // the heap's end: leave it alone.
    if (UnderSanitizer())
        return;
    const std::uintptr_t end = HeapEnd();
    if (end == std::uintptr_t(-1) || mallopt(M_TOP_PAD, kGrowthStep) != 1)
        return;
    m_advised = end;
    m_active = true;
#endif
}

CLargeLoadHeap::~CLargeLoadHeap()
{
#ifdef QUILLON_LARGE_LOAD_HEAP
    if (m_active)
        mallopt(M_TOP_PAD, kDefaultTopPad);
#endif
}

void CLargeLoadHeap::AdviseGrowth()
{
#ifdef QUILLON_LARGE_LOAD_HEAP
    const std::uintptr_t end = HeapEnd();
    if (end == m_advised)
        return;
    if (end > m_advised) {
        // The new part of the heap: mapped, and (but for what the record that
        // grew it has used) not yet touched.  Advice is only advice: a refusal
        // leaves small pages.
        static const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = m_advised & ~(page - 1);
        madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
    }
    // A heap given back at its end and grown again is advised from there.
    m_advised = end;
#endif
}
