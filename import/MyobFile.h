// Reading a Classic (Australian) MYOB company file: the file check, the table
// directory, the table descriptor, the walk of a table's index down to its
// record addresses, the record walk with its progress window, and the texts of
// a text record.  The company file comes from the user's disk and may be
// damaged: every read here is bounded by the record, the page and the file, and
// damage is reported as a problem text, never read past.
//
// Layout as the program reads it (integers little-endian unless said; keys in
// index pages big-endian; addresses are absolute file offsets):
//   0       u32   length of the file minus 1
//   2066    u32   address h of the header block; h+41 country (15 = Australia),
//                 h+51 file version (6, 7, 8, 10 to 14 accepted)
//   6144    2046  table directory: each table found by a byte pattern; the u32
//                 5 bytes before the pattern's marker byte is the descriptor
//   D+456   u32   record count (the progress range only)
//   D+460   u32   root page of the table's index (0 = no records)
//   Index page P (a 2048-byte block starting at P-18):
//     P+8 entry count n (at most 252), P+14+8i key i (u32 BE), P+18+8i address i
//     (a child page, or a record in a leaf); P+17 (the last byte of key 0) is
//     not 0 in a leaf page.
//   Record R: R+2 length L (text tables), R+18 end mark, R+26 record ID,
//     R+34 link ID (text tables), R+40 .. R+L-1 NUL-separated texts.
// This file knows nothing of the report: the table readers (MyobTables.h,
// MyobCards.h, MyobTransactions.h) and the load run (MyobLoad.h) build on it.
#pragma once

#include "platform/CString.h"
#include "platform/MappedFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- byte readers over bytes already read (callers guarantee the width)
inline int ReadU8(const unsigned char* p)
{
    return p[0];
}
inline int ReadU16LE(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}
inline int ReadU32LE(const unsigned char* p)
{
    return int(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16)
               | (std::uint32_t(p[3]) << 24));
}
inline int ReadU32BE(const unsigned char* p)
{
    return int((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8)
               | std::uint32_t(p[3]));
}
double ReadDoubleLE(const unsigned char* p);

// --- fixed sizes of the layout
constexpr int kMyobDirectoryOffset = 6144;
constexpr int kMyobDirectorySize = 2046;
constexpr int kMyobHeaderPointerOffset = 2066;
constexpr int kMyobCountryOffset = 41;
constexpr int kMyobVersionOffset = 51;
constexpr int kMyobAustralia = 15;
constexpr int kMyobPageBlockSize = 2048;   // a page is read as the block from P-18
constexpr int kMyobPageBlockLead = 18;
constexpr int kMyobMaxPageEntries = 252;   // whole 8-byte entries that fit in the block
constexpr int kMyobMaxIndexLevels = 3;
constexpr int kMyobTextHeadSize = 40;   // texts begin at +40
constexpr int kMyobMaxTextRecord = 4999;
constexpr int kMyobBillRecordSize = 226;   // inv and ctran
constexpr int kMyobCardRecordSize = 466;
constexpr int kMyobEndMarkOffset = 18;
constexpr int kMyobRecordIdOffset = 26;
constexpr int kMyobLinkIdOffset = 34;

// --- the six tables
enum class MyobTable { Alpha, Addr, Cards, Memo, Inv, Ctran };
constexpr int kMyobTableCount = 6;

struct MyobTableInfo {
    MyobTable table;
    const char* name;           // "alpha", "addr", "cards", "memo", "inv", "ctran"
    const char* description;    // how the failure messages name it
    int stage;                  // 1 to 6, the load stage that reads it
    unsigned char pattern[9];   // directory pattern: marker byte and the file name's tail
    int patternLength;
    int descriptorDelta;       // where the descriptor address sits, from the match index
    int recordSize;            // fixed record size; 0 for a text table (length at +2)
    int textsKept;             // text tables: texts taken from a record
    int textLimit;             // text tables: characters per text
    const char* tooLongText;   // text tables: record longer than 4999 bytes
};

const MyobTableInfo& GetMyobTableInfo(MyobTable table);
// "Stage 1 of 6 ......\n\n\rLoading data from .myo file...\n\n" with the table's stage.
CString MyobStageText(MyobTable table);

// --- the file check made when the user picks a file
enum class MyobFileCheck {
    Accepted,
    CannotOpen,       // "ERROR: Cannot open file"
    NotCompanyFile,   // length word wrong, or header outside the file
    BadVersion,       // string 102
    NotAustralian,
};
MyobFileCheck CheckMyobFile(const CString& path);
class CMyobFile;
// The same check on a file already open (CannotOpen when it is not).
MyobFileCheck CheckMyobFile(CMyobFile& file);
// The message shown for a check result (empty for Accepted).
CString MyobFileCheckMessage(MyobFileCheck result);

// --- a company file open for reading, every read bounded by its size
class CMyobFile {
public:
    CMyobFile() = default;
    ~CMyobFile();
    CMyobFile(const CMyobFile&) = delete;
    CMyobFile& operator=(const CMyobFile&) = delete;

    bool Open(const CString& path);   // binary, shared; false when it cannot be opened
    void Close();
    bool IsOpen() const { return m_map.IsOpen(); }
    std::int64_t Size() const { return m_map.Size(); }
    // True when [offset, offset+count) lies inside the file.
    bool Contains(std::int64_t offset, std::int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= Size() && count <= Size() - offset;
    }
    // The bytes [offset, offset+count), valid until the next View; null when the
    // span is outside the file or cannot be read.  count is at most kMaxView.
    const unsigned char* View(std::int64_t offset, int count);
    // Copies bytes out; false when the span is outside the file or unreadable.
    bool Read(std::int64_t offset, void* dest, int count);
    // What became of the file since it was opened: another program may have
    // shortened or changed it; whatever was read from a file that is not
    // intact is not to be kept.
    CMappedFile::Integrity Verify() const { return m_map.Verify(); }
    bool Intact() const { return m_map.Intact(); }
    // Gives back the memory of the pages of [from, to) that a reader is done
    // with (all of them: [0, Size())); they are read again from the file
    // should they be looked at again.  Views taken before are not to be used.
    void Release(std::int64_t from, std::int64_t to);
    void ReleaseAll() { Release(0, Size()); }

    static constexpr int kMaxView = 1 << 16;

private:
    CMappedFile m_map;
};

// --- the table directory
// The directory block; false when the file does not hold the whole block.
bool ReadDirectoryBlock(CMyobFile& file, std::int64_t offset, std::string& block);
// The first index of the pattern in the block, or -1.
int FindTableEntry(const std::string& block, const unsigned char* pattern, int length);

struct MyobTableLocation {
    bool found = false;   // the table's pattern is in the directory
    int descriptor = 0;
    int recordCount = 0;   // from the descriptor (progress range)
    int root = 0;          // 0: the table has no records
};
// Looks the table up in the directory block and reads its descriptor.  False
// with `problem` set when the descriptor lies outside the file; a missing
// pattern is found = false, not a problem.
bool LocateMyobTable(CMyobFile& file, const std::string& directory, MyobTable table, MyobTableLocation& location,
                     CString& problem);

// --- the index walk
struct MyobLeafEntry {
    int address = 0;
    int key = 0;         // the entry's key (u32 BE)
    int nextKey = 0;     // the key of the entry that follows on the same page (0 past the block)
    int parentKey = 0;   // the key of the lowest index entry above the page
};

struct MyobIndexWalk {
    int levels = 0;                       // index levels above the leaves (0 to 3)
    std::vector<MyobLeafEntry> entries;   // leaf entries in walk order
    int pagesRead = 0;
};

enum class MyobWalkStatus { Ok, TooDeep, Damaged, Cancelled };

// Walks the index from the root page: the depth (0 to 3 levels), the index
// entries level by level in key order (a key of 0 below the root takes its
// parent's key; an entry whose child address is 0 has no page below it, and in
// the lowest index level it ends the leaves), then every leaf page.  Each
// level's entries are taken by key: an entry repeated later under the same key
// replaces the earlier one.  A page may lie at any offset; its 2048-byte block
// must lie wholly inside the file.  The children a level names are checked
// before any of them is read: a page reached from two places of the walk (a
// loop, or two entries sharing a child) and two pages whose blocks overlap are
// damage, so the pages read and the entries gathered are bounded by what the
// file's size can hold.  `cancelled`, when given, is asked before each page:
// true ends the walk as Cancelled.
MyobWalkStatus WalkMyobIndex(CMyobFile& file, int root, MyobIndexWalk& walk, CString& problem,
                             const std::function<bool()>& cancelled = {});

// The record addresses of a walk, ascending and without repeats.
std::vector<int> CollectRecordAddresses(const MyobIndexWalk& walk);

// How much reading the walks of this process have done so far: index pages
// read (the depth test included) and records visited.  Lets a caller see that
// a load of a damaged file stayed within what the file's size allows.
struct MyobReadTally {
    std::int64_t pages = 0;
    std::int64_t records = 0;
};
MyobReadTally MyobReadTallySoFar();

// --- the record walk
// One record handed to a table's step: its bytes [0, length), its ID and link.
struct MyobRecordView {
    const unsigned char* bytes = nullptr;
    int length = 0;
    int address = 0;
    int recordId = 0;
    int linkId = 0;   // text tables only
};

enum class MyobRecordWalkStatus { Completed, EndMark, Cancelled, Damaged };

// Visits the records at `addresses` in the given order with a progress window
// (range 0 .. recordCount, the stage text, Cancel).  Text tables read their
// length at +2 (at most 4999, at least the 40-byte head) and the whole record;
// fixed tables read their record size.  A record whose end mark is not 0 ends
// the walk.  The window is pumped at the first record and then on a timer.  The
// step returns false with `problem` set to stop the walk as damaged.
using MyobRecordStep = std::function<bool(const MyobRecordView& record, CString& problem)>;
MyobRecordWalkStatus WalkMyobRecords(CMyobFile& file, MyobTable table, const std::vector<int>& addresses,
                                     int recordCount, const MyobRecordStep& step, CString& problem);
// The same walk in a progress window the caller has opened (and closes).
class CProgressWnd;
void OpenMyobProgress(CProgressWnd& progress, MyobTable table, int range);
MyobRecordWalkStatus WalkMyobRecordsIn(CProgressWnd& progress, CMyobFile& file, MyobTable table,
                                       const std::vector<int>& addresses, const MyobRecordStep& step, CString& problem);

// --- texts of a text record
// Up to `keep` NUL-separated texts from +40 to L-1, each of at most `limit`
// characters; a run longer than the limit closes the text at the limit (the
// byte that met it is dropped) and goes on as the next text; a text still open
// when the bytes end is dropped.  Always returns `keep` texts.
std::vector<CString> ExtractRecordTexts(const unsigned char* record, int length, int keep, int limit);
// The bytes from `field` up to the first 0 byte, at most `width` bytes.
CString FixedText(const unsigned char* field, int width);

// --- dates: a Julian day number to a day serial (days since 30 December 1899),
// in 64-bit arithmetic; false when the date lies outside 1 January 100 to
// 31 December 9999.
bool MyobDaySerial(std::int64_t julianDay, int& daySerial);
// Seconds since 1 January 1970 at the start of a day serial.
double MyobSecondsSince1970(int daySerial);
