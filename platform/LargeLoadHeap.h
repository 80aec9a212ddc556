// Fresh heap memory in large pages while a load builds a large report.
//
// Opening a large working file makes hundreds of thousands of small records,
// nearly all of them in memory the process has never used.  Taken a small
// page at a time, that memory costs one page fault per 4 KB; in a virtual
// machine each fault is costly, and the faults can take longer than reading
// the file.  While a CLargeLoadHeap lives the C library's heap grows in large
// steps, and what it has grown by is advised for large pages (one fault per
// 2 MB).  Only memory the load touches is taken: the report costs at most one
// large page more than it would otherwise.
//
// Grew() is cheap (no system call unless the heap has grown): the loader calls
// it after each record.  Where the heap is not the C library's own contiguous
// one (another allocator, as under the sanitizers, or a heap that could not
// grow in place) nothing changes.  (Setting the heap's growth step fixes the
// C library's threshold for taking large blocks straight from the system at
// its value then, for the rest of the process: large blocks keep coming from
// the system, as they do in a fresh process.)
#pragma once

#include <cstdint>

class CLargeLoadHeap {
public:
    CLargeLoadHeap();
    ~CLargeLoadHeap();
    CLargeLoadHeap(const CLargeLoadHeap&) = delete;
    CLargeLoadHeap& operator=(const CLargeLoadHeap&) = delete;

    // Advises the memory the heap has grown by since the last call.
    void Grew()
    {
        if (m_active)
            AdviseGrowth();
    }

    // Whether the heap is being advised (tests).
    bool Active() const { return m_active; }

private:
    void AdviseGrowth();

    bool m_active = false;
    std::uintptr_t m_advised = 0;   // the heap's end as last advised
};
