// Writes small synthetic Classic MYOB company files for the tests and the
// benchmark, straight from the layouts the reader expects:
//   0      u32 file length - 1;   2066 u32 header address h;
//   h+41   country byte;          h+51 version byte;
//   6144   2046-byte directory holding, per table, a u32 descriptor address,
//          one byte, then the table's pattern (marker byte and file-name tail);
//   D+456  record count;          D+460 root page address;
//   pages  2048-byte blocks (on 2048-byte boundaries, or anywhere with
//          pageGap); the page address P is 18 bytes into its block;
//          P+8 entry count, P+14+8i key (u32 BE), P+18+8i address (u32 LE);
//          the last byte of key 0 is 0 in an index page and not 0 in a leaf;
//   records: text records (length at +2, end mark +18, ID +26, link +34, u16
//          +38, NUL-terminated texts from +40), cards of 466 bytes, bills and
//          cash transactions of 226 bytes.
// No company file from anywhere else is used by the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace myobtest {

// ------------------------------------------------------------ little helpers
inline void Put8(std::string& b, size_t at, unsigned v)
{
    if (b.size() < at + 1)
        b.resize(at + 1, '\0');
    b[at] = char(v & 0xFF);
}
inline void Put16(std::string& b, size_t at, unsigned v)
{
    Put8(b, at, v);
    Put8(b, at + 1, v >> 8);
}
inline void Put32(std::string& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Put8(b, at + i, v >> (8 * i));
}
inline void Put32BE(std::string& b, size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Put8(b, at + i, v >> (8 * (3 - i)));
}
inline void PutDouble(std::string& b, size_t at, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        Put8(b, at + i, unsigned(bits >> (8 * i)));
}
inline void PutText(std::string& b, size_t at, const std::string& s, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        Put8(b, at + i, i < s.size() ? (unsigned char)s[i] : 0);
}
inline std::uint32_t Get32(const std::string& b, size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | (unsigned char)b[at + i];
    return v;
}

// Julian day number of a calendar date (proleptic Gregorian).
inline std::int64_t JulianDay(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const std::int64_t yy = std::int64_t(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}
// Day serial (days since 30 December 1899) of a date.
inline int DaySerial(int y, int m, int d)
{
    return int(JulianDay(y, m, d) - 2415019);
}

// ------------------------------------------------------------ records

// A text record: length at +2, end mark +18, ID +26, link +34, u16 +38, then
// every text followed by a NUL.  `raw` (when not empty) replaces the texts.
inline std::string TextRecord(int id, int link, const std::vector<std::string>& texts, unsigned typeAt38 = 0,
                              bool endMark = false, const std::string& raw = std::string())
{
    std::string r(40, '\0');
    Put32(r, 26, std::uint32_t(id));
    Put32(r, 34, std::uint32_t(link));
    Put16(r, 38, typeAt38);
    if (endMark)
        Put8(r, 18, 1);
    if (!raw.empty()) {
        r += raw;
    } else {
        for (const std::string& t : texts) {
            r += t;
            r += '\0';
        }
    }
    Put32(r, 2, std::uint32_t(r.size()));
    return r;
}

// The 21 alpha texts: BSB is text 7, the account text 8, the ABN text 19.
inline std::string AlphaRecord(int id, const std::string& bsb, const std::string& account, const std::string& abn,
                               int link = 0, unsigned type = 0)
{
    std::vector<std::string> t(21);
    for (int i = 0; i < 21; ++i)
        t[size_t(i)] = std::string(1, 't').append(std::to_string(i));
    t[7] = bsb;
    t[8] = account;
    t[19] = abn;
    return TextRecord(id, link, t, type);
}

struct AddrSpec {
    int id = 0;
    int link = 0;
    std::string street, suburb, state, postcode, country, phone, otherPhone, email;
};
inline std::string AddrRecord(const AddrSpec& a)
{
    std::vector<std::string> t(14);
    t[0] = a.street;
    t[1] = a.suburb;
    t[2] = a.state;
    t[3] = a.postcode;
    t[4] = a.country;
    t[5] = "five";
    t[6] = a.phone;
    t[7] = "seven";
    t[8] = "eight";
    t[9] = a.otherPhone;
    t[10] = "ten";
    t[11] = a.email;
    t[12] = "twelve";
    t[13] = "thirteen";
    return TextRecord(a.id, a.link, t);
}

inline std::string MemoRecord(int id, const std::string& text, const std::string& text2 = "", int link = 0)
{
    return TextRecord(id, link, {text, text2});
}

struct CardSpec {
    int id = 0;
    unsigned type = 16;                      // 15 Customer, 16 Supplier, 17 Employee, 18 Personal
    std::string name;                        // +34, 53 bytes (+34 .. +86)
    std::string fullName;                    // +86, 55 bytes (+86 .. +140): its first byte is the
                                             // name's 53rd, so it is written only when given
    int addressId = 0;                       // +158
    int alphaId = 0;                         // +178
    unsigned individual = 0;                 // +194
    unsigned char ident[4] = {0, 0, 0, 0};   // +198
    bool endMark = false;
};
inline std::string CardRecord(const CardSpec& c)
{
    std::string r(466, '\0');
    if (c.endMark)
        Put8(r, 18, 1);
    Put32(r, 26, std::uint32_t(c.id));
    Put16(r, 30, c.type);
    PutText(r, 34, c.name, 53);
    if (!c.fullName.empty())
        PutText(r, 86, c.fullName, 55);
    Put32(r, 158, std::uint32_t(c.addressId));
    Put32(r, 178, std::uint32_t(c.alphaId));
    Put8(r, 194, c.individual);
    for (int i = 0; i < 4; ++i)
        Put8(r, 198 + size_t(i), c.ident[i]);
    return r;
}

struct BillSpec {
    int id = 0;
    double exTax = 0.0;                         // +34
    double tax = 0.0;                           // +58
    std::int64_t julianDay = 2415019 + 41456;   // +138
    unsigned status = 27;                       // +148
    unsigned char bytes158[4] = {0, 0, 0, 0};
    bool endMark = false;
};
inline std::string BillRecord(const BillSpec& b)
{
    std::string r(226, '\0');
    if (b.endMark)
        Put8(r, 18, 1);
    Put32(r, 26, std::uint32_t(b.id));
    PutDouble(r, 34, b.exTax);
    PutDouble(r, 42, 1.5);
    PutDouble(r, 50, 2.5);
    PutDouble(r, 58, b.tax);
    PutDouble(r, 66, 3.5);
    PutDouble(r, 90, 4.5);
    PutDouble(r, 98, 5.5);
    Put32(r, 106, 106);
    Put32(r, 122, 122);
    Put32(r, 138, std::uint32_t(b.julianDay));
    Put16(r, 148, b.status);
    Put16(r, 150, 150);
    Put16(r, 152, 152);
    Put16(r, 154, 154);
    for (int i = 0; i < 4; ++i)
        Put8(r, 158 + size_t(i), b.bytes158[i]);
    return r;
}

struct TranSpec {
    int id = 0;
    double a = 0.0;                             // +34
    double b = 0.0;                             // +50
    int card = 0;                               // +62
    int billId = 0;                             // +70
    int memoId = 0;                             // +82
    int group = 0;                              // +86
    int line = 0;                               // +98
    std::int64_t julianDay = 2415019 + 41300;   // +102 (a day in the year to 30 June 2013)
    unsigned sign = 0;                          // +115
    unsigned kind = 0;                          // +116
    unsigned type = 31;                         // +124
    std::string cheque;                         // +130, 10 bytes
    bool endMark = false;
};
inline std::string TranRecord(const TranSpec& t)
{
    std::string r(226, '\0');
    if (t.endMark)
        Put8(r, 18, 1);
    Put32(r, 26, std::uint32_t(t.id));
    PutDouble(r, 34, t.a);
    PutDouble(r, 50, t.b);
    Put32(r, 62, std::uint32_t(t.card));
    Put32(r, 66, 66);
    Put32(r, 70, std::uint32_t(t.billId));
    Put32(r, 82, std::uint32_t(t.memoId));
    Put32(r, 86, std::uint32_t(t.group));
    Put32(r, 90, 90);
    Put32(r, 94, 94);
    Put32(r, 98, std::uint32_t(t.line));
    Put32(r, 102, std::uint32_t(t.julianDay));
    Put8(r, 115, t.sign);
    Put8(r, 116, t.kind);
    Put16(r, 120, 120);
    Put16(r, 122, 122);
    Put16(r, 124, t.type);
    Put16(r, 126, 126);
    PutText(r, 130, t.cheque, 10);
    return r;
}

// ------------------------------------------------------------ tables and file

enum TableIndex { kAlpha, kAddr, kCards, kMemo, kInv, kCtran, kTables };

struct TableSpec {
    bool present = true;                // false: no directory entry
    bool emptyRoot = false;             // true: the descriptor's root is 0
    std::vector<std::string> records;   // placed in the file in this order
    std::vector<std::uint32_t> keys;    // leaf keys (default: ascending keys, see Build)
    // When given, a permutation of the records: the file holds them in this
    // order, while the index still names them (and keys them) in `records` order.
    std::vector<size_t> placement;
    int levels = 0;            // index levels above the leaves, 0 to 3 (4 for a too-deep tree)
    int leafCapacity = 252;    // entries per leaf page
    int indexCapacity = 252;   // entries per index page
    int recordCount = -1;      // descriptor count (-1: the number of records)
};

// Directory entries: u32 descriptor, one byte, then the pattern.  The pattern
// tails (without the leading byte of the cards and inv patterns, which is the
// byte before the marker).
struct DirectoryPattern {
    unsigned char before;
    const char* bytes;   // marker + tail
    int length;
};
inline const DirectoryPattern& PatternOf(int table)
{
    static const DirectoryPattern kPatterns[kTables] = {
        {0x00, "\xF6lpha.dat", 9},
        {0x00,
         "\xF7"
         "addr.dat",
         9},
        {0x02, "\xF6rds.dat", 8},
        {0x00, "\xF7memo.dat", 9},
        {0x01, "\xF8nv.dat", 7},
        {0x00, "\xF6tran.dat", 9},
    };
    return kPatterns[table];
}

// Where Build put things, for tests that damage or inspect the file.
struct Layout {
    size_t header = 0;
    size_t directory = 6144;
    size_t descriptor[kTables] = {};
    size_t root[kTables] = {};
    std::vector<size_t> pages[kTables];     // page addresses (P), leaves and index pages
    std::vector<size_t> records[kTables];   // record addresses, in the order given
};

class MyobFileBuilder {
public:
    TableSpec tables[kTables];
    unsigned version = 14;
    unsigned country = 15;
    bool fixLength = true;   // false: leaves the length word at 0 as set below
    std::uint32_t lengthWord = 0;
    // A smaller file for tests that load it thousands of times: descriptors 8
    // bytes apart (their fields still do not overlap).  Pages stay whole
    // 2048-byte blocks.
    bool compact = false;
    // When not 0, every page's block starts this many bytes after what the file
    // already holds, at whatever offset that gives, instead of on the next
    // 2048-byte boundary: a company file may hold its pages anywhere.
    size_t pageGap = 0;

    TableSpec& alpha() { return tables[kAlpha]; }
    TableSpec& addr() { return tables[kAddr]; }
    TableSpec& cards() { return tables[kCards]; }
    TableSpec& memo() { return tables[kMemo]; }
    TableSpec& inv() { return tables[kInv]; }
    TableSpec& ctran() { return tables[kCtran]; }

    // Default leaf keys: ascending, never with a zero last byte (that would make
    // a leaf read as an index page) and never 1 or 2.
    static std::uint32_t DefaultKey(size_t i) { return std::uint32_t(i + 1) * 16 + 5; }

    std::string Build(Layout* layoutOut = nullptr) const
    {
        Layout layout;
        std::string f(8192, '\0');
        layout.header = 1024;
        Put32(f, 2066, std::uint32_t(layout.header));
        Put8(f, layout.header + 41, country);
        Put8(f, layout.header + 51, version);

        // Descriptors: one 512-byte slot per table after the directory.
        size_t at = 8192;
        for (int t = 0; t < kTables; ++t) {
            layout.descriptor[t] = at;
            at += compact ? 8 : 512;
        }
        f.resize(compact ? at + 464 : at, '\0');

        // Directory entries, 24 bytes apart, after some filler.
        size_t entry = layout.directory + 40;
        for (int t = 0; t < kTables; ++t) {
            if (!tables[t].present)
                continue;
            const DirectoryPattern& p = PatternOf(t);
            Put32(f, entry, std::uint32_t(layout.descriptor[t]));
            Put8(f, entry + 4, p.before);
            for (int i = 0; i < p.length; ++i)
                Put8(f, entry + 5 + size_t(i), (unsigned char)p.bytes[i]);
            entry += 24;
        }

        for (int t = 0; t < kTables; ++t)
            BuildTable(t, f, layout);
        size_t lastPage = 0;
        for (int t = 0; t < kTables; ++t)
            for (const size_t p : layout.pages[t])
                lastPage = std::max(lastPage, p);
        if (lastPage > 0 && f.size() < lastPage - 18 + 2048)
            f.resize(lastPage - 18 + 2048, '\0');

        if (fixLength)
            Put32(f, 0, std::uint32_t(f.size() - 1));
        else
            Put32(f, 0, lengthWord);
        if (layoutOut)
            *layoutOut = layout;
        return f;
    }

private:
    size_t NewPage(std::string& f, size_t entries) const
    {
        // Pages start on a 2048-byte boundary (or `pageGap` bytes after the
        // end of the file so far); P is 18 bytes into the block.
        const size_t spacing = 2048;
        if (18 + 14 + 8 * entries > spacing)
            throw std::logic_error("MyobFileBuilder: too many entries for a page");
        size_t block = pageGap > 0 ? f.size() + pageGap : (f.size() + spacing - 1) / spacing * spacing;
        f.resize(block + spacing, '\0');
        return block + 18;
    }

    struct Node {
        size_t page;
        std::uint32_t firstKey;
    };

    void BuildTable(int t, std::string& f, Layout& layout) const
    {
        const TableSpec& spec = tables[t];
        const size_t d = layout.descriptor[t];
        Put32(f, d + 456, std::uint32_t(spec.recordCount >= 0 ? spec.recordCount : int(spec.records.size())));
        if (spec.emptyRoot || !spec.present) {
            Put32(f, d + 460, 0);
            return;
        }
        // Records first, in the order given (or in `placement` order).
        std::vector<size_t> addresses(spec.records.size());
        for (size_t k = 0; k < spec.records.size(); ++k) {
            const size_t r = spec.placement.size() == spec.records.size() ? spec.placement[k] : k;
            addresses[r] = f.size();
            f += spec.records[r];
            // Records begin on 4-byte boundaries, as they do in the company file.
            f.resize((f.size() + 3) / 4 * 4, '\0');
        }
        layout.records[t] = addresses;

        // Leaves.
        std::vector<Node> nodes;
        const size_t cap = size_t(std::max(1, spec.leafCapacity));
        size_t i = 0;
        do {
            const size_t n = std::min(cap, addresses.size() - i);
            const size_t page = NewPage(f, n);
            layout.pages[t].push_back(page);
            Put8(f, page + 8, unsigned(n));
            std::uint32_t first = 0;
            for (size_t k = 0; k < n; ++k, ++i) {
                const std::uint32_t key = i < spec.keys.size() ? spec.keys[i] : DefaultKey(i);
                if (k == 0)
                    first = key;
                Put32BE(f, page + 14 + 8 * k, key);
                Put32(f, page + 18 + 8 * k, std::uint32_t(addresses[i]));
            }
            if (n == 0)
                Put32BE(f, page + 14, DefaultKey(0));   // a leaf, even when empty
            nodes.push_back({page, first});
        } while (i < addresses.size());

        // Index levels: entry 0 of every index page has key 0 (it takes its
        // parent's key when read); the others the first key of their child.
        const size_t icap = size_t(std::max(1, spec.indexCapacity));
        for (int level = 0; level < spec.levels; ++level) {
            std::vector<Node> upper;
            size_t j = 0;
            do {
                const size_t n = std::min(icap, nodes.size() - j);
                const size_t page = NewPage(f, n);
                layout.pages[t].push_back(page);
                Put8(f, page + 8, unsigned(n));
                const std::uint32_t first = nodes[j].firstKey;
                for (size_t k = 0; k < n; ++k, ++j) {
                    Put32BE(f, page + 14 + 8 * k, k == 0 ? 0u : nodes[j].firstKey);
                    Put32(f, page + 18 + 8 * k, std::uint32_t(nodes[j].page));
                }
                upper.push_back({page, first});
            } while (j < nodes.size());
            nodes.swap(upper);
        }
        if (nodes.size() != 1)
            throw std::logic_error("MyobFileBuilder: raise indexCapacity or levels");
        layout.root[t] = nodes[0].page;
        Put32(f, d + 460, std::uint32_t(nodes[0].page));
    }
};

}   // namespace myobtest

// ------------------------------------------------------------ files on disk

namespace myobtest {

// A file in a folder of its own under the system's temporary folder, removed
// with the object.
class TempCompanyFile {
public:
    explicit TempCompanyFile(const std::string& bytes, const std::string& name = "company.myo")
    {
        static int counter = 0;
        // A memory-backed folder when the system has one: the damage tests write
        // the file thousands of times.
        std::error_code ec;
        const std::filesystem::path shm("/dev/shm");
        const std::filesystem::path root =
            std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        m_dir = root / ("quillon-myob-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / name).string();
        Write(bytes);
    }
    ~TempCompanyFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempCompanyFile(const TempCompanyFile&) = delete;
    TempCompanyFile& operator=(const TempCompanyFile&) = delete;

    void Write(const std::string& bytes)
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    const std::string& Path() const { return m_path; }
    std::string Folder() const { return m_dir.string(); }

private:
    std::filesystem::path m_dir;
    std::string m_path;
};

// A small company for the year ended 30 June 2013 (day serials 41090 < d < 41456):
//   text store 501 (BSB "062-000", account "12345678", ABN "51 824 753 556"), 502;
//   addresses 301 (two lines), 302 (three lines);
//   cards 11 supplier "Smith & Co. (Pty)", 12 individual "Brown, Mr John Paul",
//   13 customer "Acme";
//   memos 701, 702; bills 801 (GST), 802 (withholding), 803 (status 26);
//   transactions 901-907 (see the tests).
inline MyobFileBuilder SampleCompany()
{
    MyobFileBuilder b;
    b.alpha().records = {AlphaRecord(501, "062-000", "12345678", "51 824 753 556"),
                         AlphaRecord(502, "123456", "999", "51824753556")};
    AddrSpec a1;
    a1.id = 301;
    a1.street = "12 High St\r\nLevel 2";
    a1.suburb = "st. kilda";
    a1.state = "vic.";
    a1.postcode = "3182";
    a1.country = "Australia";
    a1.phone = "(03) 9555 1234";
    a1.otherPhone = "0412 345 678";
    a1.email = "ap@smith.example";
    AddrSpec a2;
    a2.id = 302;
    a2.street = "Unit 1\r\nBlock 2\r\nRear";
    a2.suburb = "Carlton";
    a2.state = "VIC";
    b.addr().records = {AddrRecord(a1), AddrRecord(a2)};

    CardSpec c1;
    c1.id = 11;
    c1.type = 16;
    c1.name = "Smith & Co. (Pty)";
    c1.addressId = 301;
    c1.alphaId = 501;
    c1.ident[0] = 0x0B;
    CardSpec c2;
    c2.id = 12;
    c2.type = 16;
    c2.name = "Brown John";
    c2.fullName = "Brown, Mr John Paul";
    c2.individual = 0x01;
    c2.addressId = 302;
    c2.alphaId = 502;
    CardSpec c3;
    c3.id = 13;
    c3.type = 15;
    c3.name = "Acme";
    b.cards().records = {CardRecord(c1), CardRecord(c2), CardRecord(c3)};

    b.memo().records = {MemoRecord(701, "Paid invoice 17", "kept"), MemoRecord(702, "Tools")};

    BillSpec gst;
    gst.id = 801;
    gst.exTax = 1000.0;
    gst.tax = 100.0;
    BillSpec wh;
    wh.id = 802;
    wh.exTax = 1000.0;
    wh.tax = -470.0;
    BillSpec unposted;
    unposted.id = 803;
    unposted.exTax = 1000.0;
    unposted.tax = 100.0;
    unposted.status = 26;
    b.inv().records = {BillRecord(gst), BillRecord(wh), BillRecord(unposted)};

    std::vector<TranSpec> t(7);
    t[0].id = 901, t[0].type = 31, t[0].card = 11, t[0].billId = 801, t[0].a = 550.0, t[0].memoId = 701,
    t[0].cheque = "CHQ1";
    t[1].id = 902, t[1].type = 31, t[1].card = 12, t[1].billId = 802, t[1].a = 530.0;
    t[2].id = 903, t[2].type = 22, t[2].card = 12, t[2].group = 50, t[2].line = 0;
    t[3].id = 904, t[3].type = 22, t[3].group = 50, t[3].line = 1, t[3].a = 100.0, t[3].b = 110.0, t[3].memoId = 702;
    t[4].id = 905, t[4].type = 31, t[4].card = 99, t[4].billId = 801, t[4].a = 11.0;
    t[5].id = 906, t[5].type = 31, t[5].card = 11, t[5].billId = 801, t[5].a = 22.0, t[5].julianDay = 2415019 + 41090;
    t[6].id = 907, t[6].type = 22, t[6].group = 77, t[6].line = 1, t[6].a = 40.0, t[6].b = 40.0;
    for (const TranSpec& s : t)
        b.ctran().records.push_back(TranRecord(s));
    return b;
}

}   // namespace myobtest
