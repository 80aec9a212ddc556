/*
 * Implements an MFC-style 8-bit text type in a 16-byte object that keeps short text inline and
 * longer text on the heap, together with C-locale printf formatting and Windows-1252/UTF-8
 * conversion. Edits that change the length go through a few private helpers (Assign, Append,
 * Reserve, Erase, InsertBytes, SetSize, Shrunk). These keep the trailing NUL and the length and
 * room words consistent. Public members clamp callers' indexes and counts before calling these
 * helpers, which expect in-range positions. Conversion to UTF-8 can carry characters Windows-1252
 * lacks inside shown runs: FromUtf8Shown builds them, ToUtf8 turns a whole run back into its
 * characters, and ToUtf8Plain leaves it as bytes.
 */
#include "platform/CString.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <stdexcept>
#include <vector>

namespace {

bool IsMfcSpace(char c)
{
    // The six ASCII whitespace bytes; bytes above 0x7F are never spaces here, whatever the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool InSet(char c, const char* set)
{
    // The NUL test is needed because strchr finds the set's own terminator for '\0', which would
    // put NUL in every set; a null set holds nothing.
    return set && c != '\0' && std::strchr(set, c) != nullptr;
}

char AsciiUpper(char c)
{
    // ASCII only, so Windows-1252 letters above 0x7F keep their case.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// The C locale, made once; vsnprintf under it never prints a decimal comma.
locale_t CLocale()
{
    // Created on the first call and kept for the life of the program; every later call returns the
    // same handle.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

std::string FormatInC(const char* fmt, va_list args)
{
    if (!fmt)
        return {};
    // uselocale changes only the calling thread's locale, and the previous one is restored before
    // returning.
    locale_t old = uselocale(CLocale());
    char buf[512];
    va_list copy;
    // The first vsnprintf consumes a copy so that `args` is still unread for the second pass when
    // the result does not fit.
    va_copy(copy, args);
    // vsnprintf returns the full length it needed, not what fit: a 600-byte result gives n = 600,
    // and the retry below uses a 601-byte buffer.
    int n = std::vsnprintf(buf, sizeof buf, fmt, copy);
    va_end(copy);
    std::string out;
    if (n < 0) {
        out.clear();
    } else if (size_t(n) < sizeof buf) {
        out.assign(buf, size_t(n));
    } else {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, args);
        out.assign(big.data(), size_t(n));
    }
    uselocale(old);
    return out;
}

// Windows-1252 bytes 0x80-0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}   // namespace

// --- storage

namespace {

// GetLength() is an int, and the heap room keeps its top bit for the mark.
constexpr size_t kMaxLength = 0x7FFFFFF0;

char* Allocate(size_t room)
{
    // The +1 below is for the NUL that SetHeap and SetHeapSize write at p[room].
    if (room > kMaxLength)
        throw std::length_error("CString too long");
    return static_cast<char*>(::operator new(room + 1));
}

}   // namespace

void CString::SetHeap(char* p, size_t n, size_t cap)
{
    // Heap layout: the pointer in bytes 0..7, the length in 8..11, and the room in 12..15 with
    // kHeapFlag set. On a little-endian machine that flag is the top bit of byte 15, which is what
    // IsHeap tests.
    std::memcpy(m_b, &p, sizeof p);
    const uint32_t len = uint32_t(n);
    const uint32_t room = uint32_t(cap) | kHeapFlag;
    std::memcpy(m_b + 8, &len, 4);
    std::memcpy(m_b + 12, &room, 4);
    // `p` must have at least n + 1 bytes; Allocate(cap) gives cap + 1, and n <= cap.
    p[n] = '\0';
}

// Changes only the length word; the room word and the heap flag stay as they are.
void CString::SetHeapSize(char* p, size_t n)
{
    const uint32_t len = uint32_t(n);
    std::memcpy(m_b + 8, &len, 4);
    p[n] = '\0';
}

void CString::SetSize(size_t n)
{
    // Inline, the length is stored as 15 minus it in byte 15: a 3-byte text stores 12, and a
    // 15-byte text stores 0, which also serves as its NUL.
    if (IsHeap())
        SetHeapSize(HeapPtr(), n);
    else
        SetInline(n);
}

void CString::Init(const char* s, size_t n)
{
    // Only the constructors call Init, on an object that holds nothing yet, so nothing is freed
    // here.
    if (n <= size_t(kInline)) {
        if (n)
            std::memcpy(m_b, s, n);
        SetInline(n);
    } else {
        char* p = Allocate(n);
        std::memcpy(p, s, n);
        SetHeap(p, n, n);
    }
}

void CString::Assign(const char* s, size_t n)
{
    // `s` may point into this text: it is copied before any room is given back.
    if (n <= size_t(kInline)) {
        // The new text is copied into the object before the old heap block is freed, because `s`
        // may point into that block.
        if (IsHeap()) {
            char* old = HeapPtr();
            if (n)
                std::memcpy(m_b, s, n);
            ::operator delete(old);
        } else if (n) {
            // memmove because `s` may overlap the inline bytes themselves.
            std::memmove(m_b, s, n);
        }
        SetInline(n);
    } else if (IsHeap() && n <= HeapCap()) {
        // the text stays on the heap: its length is set there (SetSize would
        // ask again, after a move the compiler cannot tell from one into the
        // object itself, and GCC then warns of an inline length past the object)
        char* p = HeapPtr();
        // The existing block is reused without reallocating when it has room, so a heap text that
        // gets shorter but is still over 15 bytes keeps its larger room.
        std::memmove(p, s, n);
        SetHeapSize(p, n);
    } else {
        // A new block sized exactly to n; the old one is freed only after the copy, for the same
        // reason as above.
        char* p = Allocate(n);
        std::memcpy(p, s, n);
        if (IsHeap())
            ::operator delete(HeapPtr());
        SetHeap(p, n, n);
    }
}

void CString::Reserve(size_t n, bool grow)
{
    const size_t cap = Capacity();
    // Never shrinks: a request at or below the current room does nothing.
    if (n <= cap)
        return;
    if (grow)
        n = std::max(n, std::min(cap + cap / 2, kMaxLength));
    const size_t size = Size();
    char* p = Allocate(n);
    std::memcpy(p, Data(), size);
    if (IsHeap())
        ::operator delete(HeapPtr());
    SetHeap(p, size, n);
}

void CString::Append(const char* s, size_t n)
{
    if (n == 0)
        return;
    const size_t size = Size();
    // Written as a subtraction so that size + n cannot wrap around before the limit test.
    if (n > kMaxLength - size)
        throw std::length_error("CString too long");
    if (size + n <= Capacity()) {
        // memmove because `s` may lie inside this text, for example when appending part of itself.
        std::memmove(Data() + size, s, n);
        SetSize(size + n);
        return;
    }
    // Out of room: the new room is filled before the old one (which `s` may
    // lie in) is given back.
    const size_t cap = Capacity();
    // Same growth rule as Reserve: 15 inline bytes plus 5 gives room max(20, 22) = 22.
    const size_t room = std::max(size + n, std::min(cap + cap / 2, kMaxLength));
    char* p = Allocate(room);
    std::memcpy(p, Data(), size);
    std::memcpy(p + size, s, n);
    if (IsHeap())
        ::operator delete(HeapPtr());
    SetHeap(p, size + n, room);
}

void CString::Append(int count, char ch)
{
    if (count <= 0)
        return;
    const size_t size = Size();
    if (size_t(count) > kMaxLength - size)
        throw std::length_error("CString too long");
    // Reserve keeps the text in place or copies it, so Data() must be read again after this call.
    Reserve(size + size_t(count), true);
    std::memset(Data() + size, ch, size_t(count));
    SetSize(size + size_t(count));
}

void CString::Shrunk()
{
    // A text of 15 bytes or fewer on the heap goes back inline, which frees its block.
    if (!IsHeap() || Size() > size_t(kInline))
        return;
    char* old = HeapPtr();
    const size_t n = Size();
    std::memcpy(m_b, old, n);
    ::operator delete(old);
    SetInline(n);
}

void CString::Erase(size_t at, size_t count)
{
    if (count == 0)
        return;
    const size_t size = Size();
    char* d = Data();
    // Requires at + count <= size; the bytes after the cut close the gap, and the NUL is rewritten
    // by SetSize.
    std::memmove(d + at, d + at + count, size - at - count);
    SetSize(size - count);
    Shrunk();
}

void CString::InsertBytes(size_t at, const char* s, size_t n)
{
    if (n == 0)
        return;
    const size_t size = Size();
    if (n > kMaxLength - size)
        throw std::length_error("CString too long");
    const char* d = Data();
    // Overlap test between [s, s+n) and this text. If they overlap, Reserve could free the source,
    // so the bytes are first copied out and the call repeats on the copy.
    if (s < d + size && d < s + n) {
        // The text to insert is part of this one.
        const std::string copy(s, n);
        InsertBytes(at, copy.data(), n);
        return;
    }
    Reserve(size + n, true);
    char* p = Data();
    // Requires at <= size; Insert clamps the index before calling.
    std::memmove(p + at + n, p + at, size - at);
    std::memcpy(p + at, s, n);
    SetSize(size + n);
}

void CString::Preallocate(int length)
{
    // Zero or a negative length asks for nothing.
    if (length > 0)
        Reserve(size_t(length), false);
}

void CString::Truncate(int length)
{
    if (length < 0)
        length = 0;
    // Only shortens: a length at or above the current one leaves the text unchanged.
    if (size_t(length) < Size())
        Erase(size_t(length), Size() - size_t(length));
}

void CString::Empty()
{
    if (IsHeap())
        ::operator delete(HeapPtr());
    // Returns to the inline empty form, whatever room was held before.
    SetInline(0);
}

CString::CString(char ch, int repeat)
{
    // The object must be a valid empty text before Append reads its size and form; a repeat count
    // of zero or less leaves it empty.
    SetInline(0);
    Append(repeat, ch);
}

CString CString::Joined(std::string_view a, std::string_view b)
{
    CString r;
    // Reserving the total first means at most one allocation for the two appends.
    r.Reserve(a.size() + b.size(), false);
    r.Append(a.data(), a.size());
    r.Append(b.data(), b.size());
    return r;
}

// --- the text operations

CString& CString::operator=(const char* s)
{
    // A null pointer assigns the empty text.
    if (s)
        Assign(s, std::strlen(s));
    else
        Assign("", 0);
    return *this;
}

char CString::GetAt(int i) const
{
    // Out-of-range indexes give NUL rather than throwing.
    return (i >= 0 && i < GetLength()) ? Data()[size_t(i)] : '\0';
}

void CString::SetAt(int i, char ch)
{
    if (i >= 0 && i < GetLength())
        Data()[size_t(i)] = ch;
}

CString CString::Mid(int first) const
{
    // GetLength() as the count is cut down to what is left after `first`.
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const
{
    if (first < 0)
        first = 0;
    if (count < 0)
        count = 0;
    const int len = GetLength();
    if (first >= len)
        return CString();
    // Clamped to what remains: "hello".Mid(3, 10) gives count 2 and returns "lo".
    if (count > len - first)
        count = len - first;
    return CString(View().substr(size_t(first), size_t(count)));
}

CString CString::Left(int count) const
{
    if (count <= 0)
        return CString();
    return CString(View().substr(0, std::min(size_t(count), Size())));
}

CString CString::Right(int count) const
{
    if (count <= 0)
        return CString();
    // "hello".Right(2): n = 2, substring from 3, "lo"; a count over the length gives the whole
    // text.
    const size_t n = std::min(size_t(count), Size());
    return CString(View().substr(Size() - n));
}

CString CString::SpanIncluding(const char* set) const
{
    const std::string_view s = View();
    size_t i = 0;
    // Stops at the first byte outside the set; a NUL in the text always stops it, since InSet
    // never matches NUL.
    while (i < s.size() && InSet(s[i], set))
        ++i;
    return CString(s.substr(0, i));
}

CString CString::SpanExcluding(const char* set) const
{
    const std::string_view s = View();
    size_t i = 0;
    // With a null set nothing is excluded, so the whole text is returned.
    while (i < s.size() && !InSet(s[i], set))
        ++i;
    return CString(s.substr(0, i));
}

CString CString::Tokenize(const char* delims, int& start) const
{
    if (start < 0)
        return CString();
    const std::string_view s = View();
    size_t i = size_t(start);
    // Example with delims ",": on "a,,b" the first call returns "a" with start 2. The second skips
    // to index 3 and returns "b" with start 4. The third finds nothing and sets start to -1.
    while (i < s.size() && InSet(s[i], delims))
        ++i;
    if (i >= s.size()) {
        start = -1;
        return CString();
    }
    size_t j = i;
    while (j < s.size() && !InSet(s[j], delims))
        ++j;
    // Moves past the delimiter that ended the token, so the next call starts after it.
    start = int(j < s.size() ? j + 1 : j);
    return CString(s.substr(i, j - i));
}

int CString::Find(char ch, int start) const
{
    if (start < 0)
        start = 0;
    // Searching from the length or beyond finds nothing.
    if (start >= GetLength())
        return -1;
    const size_t p = View().find(ch, size_t(start));
    return p == std::string_view::npos ? -1 : int(p);
}

int CString::Find(const char* sub, int start) const
{
    if (!sub)
        return -1;
    if (start < 0)
        start = 0;
    // start == length is allowed, so an empty `sub` is found at the end.
    if (start > GetLength())
        return -1;
    // An empty text is found where the search starts, as MFC finds it.
    const size_t p = View().find(sub, size_t(start));
    return p == std::string_view::npos ? -1 : int(p);
}

int CString::ReverseFind(char ch) const
{
    const size_t p = View().rfind(ch);
    return p == std::string_view::npos ? -1 : int(p);
}

int CString::FindOneOf(const char* set) const
{
    const std::string_view s = View();
    for (size_t i = 0; i < s.size(); ++i)
        if (InSet(s[i], set))
            return int(i);
    return -1;
}

int CString::Replace(char oldCh, char newCh)
{
    if (oldCh == newCh)
        return 0;   // nothing changes, and MFC counts nothing
    int n = 0;
    char* d = Data();
    for (size_t i = 0, size = Size(); i < size; ++i)
        if (d[i] == oldCh) {
            d[i] = newCh;
            ++n;
        }
    return n;
}

int CString::Replace(const char* oldText, const char* newText)
{
    if (!oldText || !*oldText)
        return 0;
    const std::string_view s = View();
    const std::string_view from(oldText), to(newText ? newText : "");
    std::string out;
    int n = 0;
    size_t pos = 0;
    for (;;) {
        // Matches do not overlap and the search resumes after each one: "aaa" with "aa" replaced
        // by "b" becomes "ba" with a count of 1.
        const size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
        ++n;
    }
    // When nothing matched, the text is not reassigned.
    if (n) {
        out.append(s.substr(pos));
        Assign(out.data(), out.size());
    }
    return n;
}

int CString::Remove(char ch)
{
    const size_t before = Size();
    char* d = Data();
    // std::remove packs the kept bytes to the front in their order; the difference in length is
    // the number removed.
    const size_t after = size_t(std::remove(d, d + before, ch) - d);
    SetSize(after);
    Shrunk();
    return int(before - after);
}

int CString::Insert(int index, char ch)
{
    // Indexes are clamped into 0..length, so an index past the end appends.
    index = std::clamp(index, 0, GetLength());
    InsertBytes(size_t(index), &ch, 1);
    return GetLength();
}

int CString::Insert(int index, const char* text)
{
    index = std::clamp(index, 0, GetLength());
    // A null text inserts nothing but still returns the length.
    if (text)
        InsertBytes(size_t(index), text, std::strlen(text));
    return GetLength();
}

int CString::Delete(int index, int count)
{
    if (index < 0)
        index = 0;
    if (count > 0 && index < GetLength())
        Erase(size_t(index), std::min(size_t(count), Size() - size_t(index)));
    return GetLength();
}

CString& CString::TrimLeft()
{
    const std::string_view s = View();
    size_t i = 0;
    while (i < s.size() && IsMfcSpace(s[i]))
        ++i;
    // The view is read before Erase, which may move the text inline; nothing reads it afterwards.
    Erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char ch)
{
    const std::string_view s = View();
    size_t i = 0;
    while (i < s.size() && s[i] == ch)
        ++i;
    Erase(0, i);
    return *this;
}

CString& CString::TrimLeft(const char* set)
{
    const std::string_view s = View();
    size_t i = 0;
    while (i < s.size() && InSet(s[i], set))
        ++i;
    Erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    const std::string_view s = View();
    size_t n = s.size();
    while (n > 0 && IsMfcSpace(s[n - 1]))
        --n;
    // When no spaces trail, the count is 0 and Erase returns at once.
    Erase(n, s.size() - n);
    return *this;
}

CString& CString::TrimRight(char ch)
{
    const std::string_view s = View();
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ch)
        --n;
    Erase(n, s.size() - n);
    return *this;
}

CString& CString::TrimRight(const char* set)
{
    const std::string_view s = View();
    size_t n = s.size();
    while (n > 0 && InSet(s[n - 1], set))
        --n;
    Erase(n, s.size() - n);
    return *this;
}

CString& CString::Trim()
{
    // Each side is trimmed separately, so a text made only of spaces becomes empty.
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char ch)
{
    return TrimRight(ch).TrimLeft(ch);
}
CString& CString::Trim(const char* set)
{
    return TrimRight(set).TrimLeft(set);
}

CString& CString::MakeUpper()
{
    char* d = Data();
    for (size_t i = 0, n = Size(); i < n; ++i)
        d[i] = AsciiUpper(d[i]);
    return *this;
}

CString& CString::MakeLower()
{
    char* d = Data();
    for (size_t i = 0, n = Size(); i < n; ++i)
        d[i] = AsciiLower(d[i]);
    return *this;
}

CString& CString::MakeReverse()
{
    char* d = Data();
    std::reverse(d, d + Size());
    return *this;
}

void CString::FormatV(const char* fmt, va_list args)
{
    // The whole result is built before Assign, so arguments may point into this same text, as in
    // s.Format("%s!", s.GetString()).
    const std::string out = FormatInC(fmt, args);
    Assign(out.data(), out.size());
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string out = FormatInC(fmt, args);
    va_end(args);
    Assign(out.data(), out.size());
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The formatted result is appended after the current text, using Append's growth rule.
    const std::string out = FormatInC(fmt, args);
    va_end(args);
    Append(out.data(), out.size());
}

CString CString::Formatted(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString r(FormatInC(fmt, args));
    va_end(args);
    return r;
}

int CString::Compare(const char* other) const
{
    // string_view's compare ranks bytes as unsigned; the result is folded to -1, 0 or 1. A null
    // `other` compares as the empty text.
    const int c = View().compare(other ? other : "");
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* other) const
{
    // Both sides are read as C strings, so a NUL inside this text ends the comparison there.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(Data());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(AsciiLower(char(*a)));
        const unsigned char cb = static_cast<unsigned char>(AsciiLower(char(*b)));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // ca equals cb here, so both texts ended at the same place.
        if (ca == 0)
            return 0;
    }
}

char32_t CString::CodePointOf(unsigned char b)
{
    // Only 0x80..0x9F differ from Unicode's first 256 code points; every other byte is its own
    // code point.
    if (b >= 0x80 && b <= 0x9F)
        return kHigh[b - 0x80] ? kHigh[b - 0x80] : char32_t(b);   // undefined bytes map to C1 controls
    return b;
}

int CString::ByteOf(char32_t cp)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are the same byte in Windows-1252.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    // Only the C1 controls whose table entry is 0 reach this line; the others have no byte and
    // give -1.
    if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0)
        return int(cp);   // the undefined bytes round-trip through their C1 controls
    return -1;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        // Example: U+00E9 gives 0xC0|3 = 0xC3 then 0x80|0x29 = 0xA9.
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// The character the UTF-8 at in[i] spells, and its length in bytes.  False
// where the bytes there are no UTF-8; `len` is then how many of them make one
// '?': a stray or cut-short byte alone, an overlong form (such as C0 80 for a
// NUL), a UTF-16 surrogate or a value beyond U+10FFFF whole.
bool NextUtf8(std::string_view in, size_t i, char32_t& cp, size_t& len)
{
    const unsigned char b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
        cp = b;
        len = 1;
        return true;
    }
    if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        len = 4;
    } else {
        len = 1;
        return false;
    }
    // A sequence cut short by the end of the input fails here, before any continuation byte is
    // read.
    bool ok = i + len <= in.size();
    for (size_t k = 1; ok && k < len; ++k) {
        const unsigned char cb = static_cast<unsigned char>(in[i + k]);
        if ((cb & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (cb & 0x3F);
    }
    if (!ok) {
        // A bad or missing continuation byte makes only the lead byte a '?'; the bytes after it
        // are decoded again on their own.
        len = 1;
        return false;
    }
    static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The overlong, surrogate and range checks keep the full `len`, so C0 80 becomes one '?'
    // rather than two: its value 0 is below kLeast[2] = 0x80.
    return cp >= kLeast[len] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

// The byte Windows-1252 holds `cp` as; -1 for a character it lacks, the five
// undefined bytes' C1 controls among them.
int HeldByte(char32_t cp)
{
    const int b = CString::ByteOf(cp);
    // Differs from ByteOf only for the five undefined bytes, which must go into runs rather than
    // stand for themselves.
    return b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] == 0 ? -1 : b;
}

int HexValue(char c)
{
    // Uppercase digits only, matching kHex in FromUtf8Keeping; a run written in lowercase is not
    // whole.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The characters of the whole shown run at text[at] (a run's start byte), and
// the length of the run with its two marks; 0 where no whole run starts there.
size_t ShownRunAt(std::string_view text, size_t at, std::string& utf8)
{
    utf8.clear();
    size_t i = at + 1;
    // Takes the digits two at a time up to the end mark; an odd count leaves a digit where the
    // mark should be, so the run is rejected.
    for (; i + 1 < text.size() && text[i] != CString::kShownRunEnd; i += 2) {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        if (high < 0 || low < 0)
            return 0;
        utf8 += char(high * 16 + low);
    }
    // A run with no end mark or with no bytes is not whole.
    if (i >= text.size() || text[i] != CString::kShownRunEnd || utf8.empty())
        return 0;
    char32_t cp;
    size_t len;
    for (size_t k = 0; k < utf8.size(); k += len)
        if (!NextUtf8(utf8, k, cp, len) || HeldByte(cp) >= 0)
            return 0;
    // The length includes both marks: two UTF-8 bytes give the start byte, four digits and the end
    // byte, 6 in all.
    return i + 1 - at;
}

CString FromUtf8Keeping(std::string_view in, bool keepRuns)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(in.size());
    bool inRun = false;
    size_t i = 0;
    while (i < in.size()) {
        char32_t cp;
        size_t len;
        const bool ok = NextUtf8(in, i, cp, len);
        // Invalid UTF-8 gives -1 in both modes, so it becomes '?' and closes any open run.
        const int byte = ok ? (keepRuns ? HeldByte(cp) : CString::ByteOf(cp)) : -1;
        // Consecutive characters Windows-1252 lacks share one run, opened at the first and closed
        // by the next held character or by the end of input.
        if (ok && byte < 0 && keepRuns) {
            if (!inRun)
                out += CString::kShownRunStart;
            inRun = true;
            for (size_t k = 0; k < len; ++k) {
                const unsigned char b = static_cast<unsigned char>(in[i + k]);
                out += kHex[b >> 4];
                out += kHex[b & 0x0F];
            }
        } else {
            if (inRun)
                out += CString::kShownRunEnd;
            inRun = false;
            out += byte < 0 ? '?' : char(byte);
        }
        i += len;
    }
    if (inRun)
        out += CString::kShownRunEnd;
    return CString(std::move(out));
}

}   // namespace

std::string CString::ToUtf8Plain() const
{
    std::string out;
    out.reserve(Size());
    for (char c : View())
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string CString::ToUtf8() const
{
    const std::string_view text = View();
    // A text without a run start byte takes the plain byte-by-byte path.
    if (text.find(kShownRunStart) == std::string_view::npos)
        return ToUtf8Plain();
    std::string out;
    out.reserve(text.size());
    std::string run;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == kShownRunStart)
            if (const size_t length = ShownRunAt(text, i, run)) {
                out += run;
                i += length;
                continue;
            }
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(text[i])));
        ++i;
    }
    return out;
}

CString CString::FromUtf8(std::string_view in)
{
    return FromUtf8Keeping(in, false);
}

CString CString::FromUtf8Shown(std::string_view in)
{
    return FromUtf8Keeping(in, true);
}
