// The archive stream of the program's own saved files (working file and payer
// list), in the encodings that existing files use:
//   int     4 bytes, two's complement, little-endian
//   double  8 bytes, IEEE 754 binary64, little-endian
//   int64   8 bytes, little-endian (time values)
//   string  length prefix, then one byte per character, no terminator:
//             0..254        one byte n
//             255..65533    FF, then n as 2 bytes
//             65534..       FF FF FF, then n as 4 bytes
//           On reading, the UTF-16 form is accepted too: FF FE FF, then a length
//           in the same three forms counted in 16-bit units, then 2 bytes per
//           unit; the text is converted to the program's 8-bit text.
//
// A storing archive appends to a byte buffer; the caller writes the buffer out
// (atomically) when everything is in it.  A loading archive reads from a byte
// buffer and never reads past its end: every read, and every length or count
// that the caller checks with Require(), is bounded by the bytes that remain.
// Reading past the end or a malformed string throws CArchiveException.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

class CArchiveException : public std::runtime_error {
public:
    enum Cause { endOfFile, badIndex, badSchema };
    CArchiveException(Cause cause, const char* what) : std::runtime_error(what), m_cause(cause) {}
    Cause m_cause;
};

class CArchive {
public:
    enum Mode { store, load };

    // Storing archive: appends to `out`.  `out` holds everything written after
    // Flush() or once the archive is destroyed.
    explicit CArchive(std::string& out);
    // Storing archive that hands its bytes on to `sink` a piece of about a
    // megabyte at a time (and the rest at Flush), using `buffer` as its room:
    // a large file is written without ever being held whole.  After a sink
    // has returned false nothing more is handed on and SinkOk() is false.
    CArchive(std::string& buffer, std::function<bool(std::string_view)> sink);
    // Loading archive over `data` (which must outlive the archive).
    explicit CArchive(std::string_view data);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }

    // --- storing
    // Makes room for `bytes` more bytes at once (a hint; storing only).
    void Reserve(size_t bytes);
    // Trims `out` to the bytes written so far (storing only); an archive with
    // a sink hands on what it holds.
    void Flush();
    bool SinkOk() const { return !m_sinkFailed; }
    bool HasSink() const { return bool(m_sink); }
    void WriteInt(int32_t v) { PutLE(static_cast<uint32_t>(v), 4); }
    void WriteDouble(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutLE(bits, 8);
    }
    void WriteInt64(int64_t v) { PutLE(static_cast<uint64_t>(v), 8); }
    void WriteString(const CString& s)
    {
        const size_t n = s.View().size();
        if (n < 0xFF) {
            PutLE(n, 1);
            Put(s.View().data(), n);
        } else {
            WriteStringSlow(s);
        }
    }

    // --- loading (throw CArchiveException at the end of the data)
    int32_t ReadInt() { return static_cast<int32_t>(static_cast<uint32_t>(LoadLE(Take(4), 4))); }
    double ReadDouble()
    {
        const uint64_t bits = LoadLE(Take(8), 8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    int64_t ReadInt64() { return static_cast<int64_t>(LoadLE(Take(8), 8)); }
    CString ReadString()
    {
        // The common case inline: a one-byte length and 8-bit characters.
        if (m_mode == load && m_pos < m_data.size()) {
            const auto n = static_cast<unsigned char>(m_data[m_pos]);
            if (n < 0xFF && n < m_data.size() - m_pos) {
                const char* p = m_data.data() + m_pos + 1;
                m_pos += 1 + size_t(n);
                return CString(std::string_view(p, n));
            }
        }
        return ReadStringSlow();
    }

    // A loading archive's reader calls Passed() between records: every few
    // megabytes `hook` learns how many bytes from the start it has read, which
    // it will not look at again (a mapped file gives their memory back).
    void SetPassedHook(std::function<void(size_t)> hook) { m_passedHook = std::move(hook); }
    void Passed()
    {
        if (m_passedHook && m_pos - m_passedReported >= kPassedStep) {
            m_passedReported = m_pos;
            m_passedHook(m_pos);
        }
    }

    // Bytes not yet read.
    size_t Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return m_pos == m_data.size(); }
    // Throws unless at least `bytes` remain: used to check a count of records
    // against the smallest size each record can have before reading them.
    void Require(uint64_t bytes) const;

    // MFC-style shorthands.
    CArchive& operator<<(int32_t v)
    {
        WriteInt(v);
        return *this;
    }
    CArchive& operator<<(double v)
    {
        WriteDouble(v);
        return *this;
    }
    CArchive& operator<<(const CString& s)
    {
        WriteString(s);
        return *this;
    }
    CArchive& operator>>(int32_t& v)
    {
        v = ReadInt();
        return *this;
    }
    CArchive& operator>>(double& v)
    {
        v = ReadDouble();
        return *this;
    }
    CArchive& operator>>(CString& s)
    {
        s = ReadString();
        return *this;
    }

private:
    void Put(const void* p, size_t n)
    {
        if (m_mode != store || m_out->size() - m_used < n)
            Grow(n);
        std::memcpy(m_out->data() + m_used, p, n);
        m_used += n;
    }
    void PutLE(uint64_t v, int n)
    {
        unsigned char b[8];
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        Put(b, size_t(n));
    }
    void Grow(size_t n);
    void Drain();
    void WriteStringSlow(const CString& s);
    const unsigned char* Take(size_t n)
    {
        if (m_mode != load || n > Remaining())
            ThrowTake();
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
        m_pos += n;
        return p;
    }
    [[noreturn]] void ThrowTake() const;
    static uint64_t LoadLE(const unsigned char* b, int n)
    {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint64_t(b[i]) << (8 * i);
        return v;
    }
    CString ReadStringSlow();
    uint32_t ReadLength(bool& wide);

    Mode m_mode;
    std::string* m_out = nullptr;
    size_t m_used = 0;   // bytes of *m_out written (storing)
    std::function<bool(std::string_view)> m_sink;
    bool m_sinkFailed = false;
    std::string_view m_data;
    size_t m_pos = 0;
    static constexpr size_t kPassedStep = size_t(1) << 20;
    std::function<void(size_t)> m_passedHook;
    size_t m_passedReported = 0;
};

// Gives `buffer` room for `bytes` bytes, asking the system for large pages when
// the buffer is big (reading or writing a large file touches all of it).
void PrepareLargeBuffer(std::string& buffer, size_t bytes);
void PrepareLargeBuffer(CString& buffer, size_t bytes);

// Size of the length prefix that WriteString puts before a string of n bytes.
size_t ArchiveStringPrefixSize(size_t n);
