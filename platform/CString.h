// 8-bit text with the forgiving semantics of MFC's CString.
//
// The program's text is single-byte Windows-1252 throughout (names, addresses,
// report files, saved files).  Positions and lengths are in bytes.  Members that
// take an index or a count never throw: out-of-range arguments are clamped the
// way MFC clamps them.  Case changes touch ASCII letters only, comparisons are
// byte by byte (unsigned), and Format always uses the C locale.
#pragma once

#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

// Sixteen bytes, for the many texts of the payee and transaction records: a
// text of up to 15 bytes is held in the object itself, a longer one on the heap
// (pointer, length and room).  The text is always followed by a NUL for
// GetString(), and may itself hold any byte, NUL included (lengths count).
class CString {
public:
    CString() noexcept { SetInline(0); }
    CString(const char* s) { Init(s, s ? std::strlen(s) : 0); }
    CString(const char* s, int n) { Init(s, s && n > 0 ? size_t(n) : 0); }
    CString(const std::string& s) { Init(s.data(), s.size()); }
    CString(std::string_view s) { Init(s.data(), s.size()); }
    CString(char ch, int repeat = 1);
    CString(const CString& o) { Init(o.Data(), o.Size()); }
    CString(CString&& o) noexcept
    {
        std::memcpy(m_b, o.m_b, sizeof m_b);
        o.SetInline(0);
    }
    ~CString()
    {
        if (IsHeap())
            ::operator delete(HeapPtr());
    }
    CString& operator=(const CString& o)
    {
        if (this != &o)
            Assign(o.Data(), o.Size());
        return *this;
    }
    CString& operator=(CString&& o) noexcept
    {
        if (this != &o) {
            if (IsHeap())
                ::operator delete(HeapPtr());
            std::memcpy(m_b, o.m_b, sizeof m_b);
            o.SetInline(0);
        }
        return *this;
    }
    CString& operator=(const std::string& s)
    {
        Assign(s.data(), s.size());
        return *this;
    }
    CString& operator=(std::string_view s)
    {
        Assign(s.data(), s.size());
        return *this;
    }

    // --- size and access
    int GetLength() const { return int(Size()); }
    bool IsEmpty() const { return Size() == 0; }
    void Empty();                 // also gives back any heap room
    char GetAt(int i) const;      // 0 for an index outside the text
    void SetAt(int i, char ch);   // ignored outside the text
    char operator[](int i) const { return GetAt(i); }
    const char* GetString() const { return Data(); }
    operator const char*() const { return Data(); }
    // The bytes in place (valid until the text next changes), and a copy of them.
    std::string_view View() const { return std::string_view(Data(), Size()); }
    std::string ToStdString() const { return std::string(Data(), Size()); }
    // Room for `length` bytes without further allocation, and the room there is.
    void Preallocate(int length);
    int GetAllocLength() const { return IsHeap() ? int(HeapCap()) : kInline; }
    // The bytes for changing in place (GetLength() of them), and the text cut
    // to its first `length` bytes afterwards.
    char* GetBuffer() { return Data(); }
    void Truncate(int length);

    // --- extraction (never throw; missing parts give what is there)
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;
    CString Right(int count) const;
    CString SpanIncluding(const char* set) const;
    CString SpanExcluding(const char* set) const;
    CString Tokenize(const char* delims, int& start) const;   // start = -1 at the end

    // --- search (-1 when not found; an empty text is found at the start position)
    int Find(char ch, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* set) const;

    // --- changes
    int Replace(char oldCh, char newCh);
    int Replace(const char* oldText, const char* newText);   // returns replacements
    int Remove(char ch);                                     // returns removed count
    int Insert(int index, char ch);
    int Insert(int index, const char* text);
    int Delete(int index, int count = 1);
    CString& Trim();
    CString& Trim(char ch);
    CString& Trim(const char* set);
    CString& TrimLeft();
    CString& TrimLeft(char ch);
    CString& TrimLeft(const char* set);
    CString& TrimRight();
    CString& TrimRight(char ch);
    CString& TrimRight(const char* set);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();

    // --- formatting, always in the C locale
    void Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* fmt, va_list args);
    static CString Formatted(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    // --- comparison, byte by byte
    int Compare(const char* other) const;         // <0, 0, >0
    int CompareNoCase(const char* other) const;   // ASCII case folded

    CString& operator=(const char* s);
    CString& operator=(char ch)
    {
        Assign(&ch, 1);
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        Append(s.Data(), s.Size());
        return *this;
    }
    CString& operator+=(const char* s)
    {
        if (s)
            Append(s, std::strlen(s));
        return *this;
    }
    CString& operator+=(char ch)
    {
        Append(&ch, 1);
        return *this;
    }
    void Append(const char* s, int n)
    {
        if (s && n > 0)
            Append(s, size_t(n));
    }
    void Append(std::string_view s) { Append(s.data(), s.size()); }
    void Append(int count, char ch);   // `count` copies of `ch`

    friend CString operator+(const CString& a, const CString& b) { return Joined(a.View(), b.View()); }
    friend CString operator+(const CString& a, const char* b) { return Joined(a.View(), b ? b : ""); }
    friend CString operator+(const char* a, const CString& b) { return Joined(a ? a : "", b.View()); }
    friend CString operator+(const CString& a, char b) { return Joined(a.View(), std::string_view(&b, 1)); }
    friend CString operator+(char a, const CString& b) { return Joined(std::string_view(&a, 1), b.View()); }

    friend bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
    friend bool operator==(const CString& a, const char* b) { return a.View() == std::string_view(b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    // string_view compares as unsigned bytes, as MFC's _mbscmp does for 8-bit text
    friend bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

    // --- Unicode for the window layer: Windows-1252 <-> UTF-8.
    // Characters that Windows-1252 cannot hold become '?' (but in a shown name).
    //
    // A shown name (made by ShownPath alone, platform/ShownPath.h) carries the
    // characters Windows-1252 lacks in runs: byte 0x81, their UTF-8 as two
    // uppercase hex digits a byte, byte 0x8D (bytes Windows-1252 leaves
    // undefined): "報告書.quillon" is "\x81E5A0B1E5918AE69BB8\x8D.quillon".
    // ToUtf8 (so ToQt, and every window) shows a whole run as its characters;
    // a run that is not whole, or whose bytes are not UTF-8 of characters
    // Windows-1252 lacks, reads byte by byte as before.
    std::string ToUtf8() const;
    // Every byte as its own Windows-1252 character, a run as its bytes: for
    // what leaves the program (file names, PDFs, requests), never a window.
    std::string ToUtf8Plain() const;
    static CString FromUtf8(std::string_view utf8);
    // As FromUtf8, but the characters Windows-1252 lacks (the undefined bytes'
    // C1 controls among them) go into runs instead of becoming '?'.
    static CString FromUtf8Shown(std::string_view utf8);
    static constexpr char kShownRunStart = '\x81';
    static constexpr char kShownRunEnd = '\x8D';
    // One Windows-1252 byte to its Unicode code point, and back (-1 when unmapped).
    static char32_t CodePointOf(unsigned char b);
    static int ByteOf(char32_t cp);

private:
    // Inline: bytes 0..14 the text and its NUL, byte 15 holds 15 minus the
    // length (so a 15-byte text ends on that byte's 0).  Heap: the pointer in
    // bytes 0..7, the length in 8..11 and the room in 12..15, whose top bit
    // (byte 15's, on a little-endian machine) marks the heap form.
    static constexpr int kInline = 15;
    static constexpr uint32_t kHeapFlag = 0x80000000u;

    bool IsHeap() const { return (static_cast<unsigned char>(m_b[15]) & 0x80) != 0; }
    char* HeapPtr() const
    {
        char* p;
        std::memcpy(&p, m_b, sizeof p);
        return p;
    }
    uint32_t HeapWord(int at) const
    {
        uint32_t v;
        std::memcpy(&v, m_b + at, 4);
        return v;
    }
    size_t HeapCap() const { return HeapWord(12) & ~kHeapFlag; }
    const char* Data() const { return IsHeap() ? HeapPtr() : m_b; }
    char* Data() { return IsHeap() ? HeapPtr() : m_b; }
    size_t Size() const { return IsHeap() ? HeapWord(8) : size_t(kInline - m_b[15]); }
    size_t Capacity() const { return IsHeap() ? HeapCap() : size_t(kInline); }

    void SetInline(size_t n)
    {
        m_b[n] = '\0';
        m_b[15] = char(kInline - int(n));
    }
    void SetHeap(char* p, size_t n, size_t cap);
    // The heap text at `p` (this text's own) is n bytes long; the NUL follows.
    void SetHeapSize(char* p, size_t n);
    // The length changes to n (n <= Capacity()); the NUL follows.
    void SetSize(size_t n);

    void Init(const char* s, size_t n);
    void Assign(const char* s, size_t n);
    void Append(const char* s, size_t n);
    // Room for n bytes, keeping the text (grows by half at least when `grow`).
    void Reserve(size_t n, bool grow);
    // After a text got shorter in place: back into the object when it fits.
    void Shrunk();
    // Takes out `count` bytes at `at` (both within the text).
    void Erase(size_t at, size_t count);
    void InsertBytes(size_t at, const char* s, size_t n);
    static CString Joined(std::string_view a, std::string_view b);

    alignas(8) char m_b[16];
};

static_assert(sizeof(CString) == 16);
static_assert(std::endian::native == std::endian::little, "CString keeps its heap mark in byte 15");

template <> struct std::hash<CString> {
    size_t operator()(const CString& s) const noexcept { return std::hash<std::string_view>()(s.View()); }
};
