#include "platform/Archive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

CArchive::CArchive(std::string& out) : m_mode(store), m_out(&out), m_used(out.size()) {}

CArchive::CArchive(std::string& buffer, std::function<bool(std::string_view)> sink)
    : m_mode(store), m_out(&buffer), m_sink(std::move(sink))
{
    buffer.clear();
}

CArchive::~CArchive()
{
    Flush();
}

void CArchive::Flush()
{
    if (m_mode == store && m_sink)
        Drain();
    else if (m_mode == store && m_out->size() != m_used)
        m_out->resize(m_used);
}

void CArchive::Drain()
{
    if (m_used > 0 && !m_sinkFailed)
        m_sinkFailed = !m_sink(std::string_view(m_out->data(), m_used));
    m_used = 0;
}

CArchive::CArchive(std::string_view data) : m_mode(load), m_data(data) {}

namespace {

// A buffer of many megabytes is touched page by page as it is filled; large
// pages make that a few dozen page faults instead of tens of thousands.
void AdviseLargePages([[maybe_unused]] const char* data, [[maybe_unused]] size_t capacity,
                      [[maybe_unused]] size_t bytes)
{
#ifdef __linux__
    constexpr uintptr_t kLarge = uintptr_t(2) << 20;
    if (bytes >= 4 * kLarge) {
        const auto begin = reinterpret_cast<uintptr_t>(data);
        const uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
        const uintptr_t last = (begin + capacity) & ~(kLarge - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
#endif
}

}   // namespace

void PrepareLargeBuffer(std::string& buffer, size_t bytes)
{
    if (buffer.capacity() >= bytes)
        return;
    buffer.reserve(bytes);
    AdviseLargePages(buffer.data(), buffer.capacity(), bytes);
}

void PrepareLargeBuffer(CString& buffer, size_t bytes)
{
    if (size_t(buffer.GetAllocLength()) >= bytes)
        return;
    buffer.Preallocate(int(std::min(bytes, size_t(INT_MAX))));
    AdviseLargePages(buffer.GetString(), size_t(buffer.GetAllocLength()), bytes);
}

void CArchive::Reserve(size_t bytes)
{
    if (m_mode != store || m_sink || m_out->capacity() - m_used >= bytes)
        return;
    PrepareLargeBuffer(*m_out, m_used + bytes);
}

// The bytes are written in place into the part of the buffer already sized;
// the size is moved ahead a slice at a time within the capacity, so that the
// zeros the string puts there are written into memory about to be used (still
// in the cache) rather than in one pass over the whole buffer.  Past the
// capacity the buffer doubles.  Flush trims it to what was written.
void CArchive::Grow(size_t n)
{
    if (m_mode != store)
        throw CArchiveException(CArchiveException::badIndex, "archive is not storing");
    constexpr size_t kSlice = size_t(256) << 10;
    if (m_sink) {
        // The piece held so far goes on once the next one would pass a megabyte.
        constexpr size_t kPiece = size_t(1) << 20;
        if (m_used > 0 && m_used + n > kPiece)
            Drain();
        if (m_out->size() < std::max(kPiece, m_used + n))
            m_out->resize(std::max(kPiece, m_used + n));
        return;
    }
    if (m_out->capacity() - m_used < n)
        m_out->reserve(std::max({m_out->capacity() * 2, m_used + n, size_t(4096)}));
    if (m_out->size() - m_used < n)
        m_out->resize(std::min(m_out->capacity(), std::max(m_used + n, m_out->size() + kSlice)));
}

void CArchive::ThrowTake() const
{
    if (m_mode != load)
        throw CArchiveException(CArchiveException::badIndex, "archive is not loading");
    throw CArchiveException(CArchiveException::endOfFile, "unexpected end of file");
}

void CArchive::Require(uint64_t bytes) const
{
    if (bytes > Remaining())
        throw CArchiveException(CArchiveException::endOfFile, "count exceeds the data that remains");
}

namespace {

uint64_t GetLE(const unsigned char* b, int n)
{
    uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= uint64_t(b[i]) << (8 * i);
    return v;
}

}   // namespace

size_t ArchiveStringPrefixSize(size_t n)
{
    return n < 0xFF ? 1 : (n < 0xFFFE ? 3 : 7);
}

void CArchive::WriteStringSlow(const CString& s)
{
    const size_t n = s.View().size();
    if (n < 0xFF) {
        PutLE(n, 1);
    } else if (n < 0xFFFE) {
        PutLE(0xFF, 1);
        PutLE(n, 2);
    } else {
        if (n > 0xFFFFFFFEu)
            throw CArchiveException(CArchiveException::badIndex, "string too long for the archive");
        PutLE(0xFFFFFF, 3);
        PutLE(n, 4);
    }
    Put(s.View().data(), n);
}

// Reads a length prefix; a UTF-16 marker (FF FE FF) may come once before it.
uint32_t CArchive::ReadLength(bool& wide)
{
    wide = false;
    for (int pass = 0; pass < 2; ++pass) {
        const unsigned char b = *Take(1);
        if (b < 0xFF)
            return b;
        const uint32_t w = static_cast<uint32_t>(GetLE(Take(2), 2));
        if (w == 0xFFFE) {
            if (wide)
                break;   // a second marker is not a length
            wide = true;
            continue;
        }
        if (w < 0xFFFF)
            return w;
        const uint32_t d = static_cast<uint32_t>(GetLE(Take(4), 4));
        if (d == 0xFFFFFFFFu)
            break;   // the 64-bit form is never written by a 32-bit program
        return d;
    }
    throw CArchiveException(CArchiveException::badSchema, "malformed string length");
}

CString CArchive::ReadStringSlow()
{
    bool wide = false;
    const uint32_t n = ReadLength(wide);
    if (!wide) {
        const unsigned char* p = Take(n);
        return CString(std::string_view(reinterpret_cast<const char*>(p), n));
    }
    const unsigned char* p = Take(uint64_t(n) * 2 > Remaining() ? Remaining() + 1 : size_t(n) * 2);
    std::string out;
    out.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const char32_t unit = static_cast<char32_t>(GetLE(p + 2 * i, 2));
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < n) {
            const char32_t next = static_cast<char32_t>(GetLE(p + 2 * (i + 1), 2));
            if (next >= 0xDC00 && next <= 0xDFFF)
                ++i;   // a surrogate pair is one character, which 8-bit text cannot hold
            out += '?';
            continue;
        }
        const int byte = (unit >= 0xD800 && unit <= 0xDFFF) ? -1 : CString::ByteOf(unit);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return CString(std::move(out));
}
