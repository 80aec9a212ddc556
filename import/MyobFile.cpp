#include "import/MyobFile.h"

#include "model/program/HelpPages.h"

#include "platform/ProgressWnd.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

const MyobTableInfo kTables[kMyobTableCount] = {
    {MyobTable::Alpha,
     "alpha",
     "text store (alpha)",
     1,
     {0xF6, 0x6C, 0x70, 0x68, 0x61, 0x2E, 0x64, 0x61, 0x74},
     9,
     -5,
     0,
     21,
     4999,
     "Alpha String too long"},
    {MyobTable::Addr,
     "addr",
     "Address (addr)",
     2,
     {0xF7, 0x61, 0x64, 0x64, 0x72, 0x2E, 0x64, 0x61, 0x74},
     9,
     -5,
     0,
     14,
     555,
     "Addr String too long"},
    {MyobTable::Cards,
     "cards",
     "Card (cards)",
     3,
     {0x02, 0xF6, 0x72, 0x64, 0x73, 0x2E, 0x64, 0x61, 0x74},
     9,
     -4,
     kMyobCardRecordSize,
     0,
     0,
     ""},
    {MyobTable::Memo,
     "memo",
     "Memo (memo)",
     4,
     {0xF7, 0x6D, 0x65, 0x6D, 0x6F, 0x2E, 0x64, 0x61, 0x74},
     9,
     -5,
     0,
     4,
     555,
     "Memo String too long"},
    {MyobTable::Inv,
     "inv",
     "Purchase (inv)",
     5,
     {0x01, 0xF8, 0x6E, 0x76, 0x2E, 0x64, 0x61, 0x74, 0x00},
     8,
     -4,
     kMyobBillRecordSize,
     0,
     0,
     ""},
    {MyobTable::Ctran,
     "ctran",
     "Transaction (ctran)",
     6,
     {0xF6, 0x74, 0x72, 0x61, 0x6E, 0x2E, 0x64, 0x61, 0x74},
     9,
     -5,
     kMyobBillRecordSize,
     0,
     0,
     ""},
};

MyobReadTally g_myobTally;

}   // namespace

MyobReadTally MyobReadTallySoFar()
{
    return g_myobTally;
}

double ReadDoubleLE(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

const MyobTableInfo& GetMyobTableInfo(MyobTable table)
{
    return kTables[int(table)];
}

CString MyobStageText(MyobTable table)
{
    return CString::Formatted("Stage %d of 6 ......\n\n\rLoading data from .myo file...\n\n",
                              GetMyobTableInfo(table).stage);
}

// ---------------------------------------------------------------- the file

CMyobFile::~CMyobFile()
{
    Close();
}

bool CMyobFile::Open(const CString& path)
{
    Close();
    // The file is mapped: records in any order cost no more than records in
    // file order, and memory follows the pages read, not the file's size.  A
    // device or a pipe is not opened at all.
    return m_map.Open(path) == CMappedFile::Status::Ok;
}

void CMyobFile::Close()
{
    m_map.Close();
}

const unsigned char* CMyobFile::View(std::int64_t offset, int count)
{
    const auto* data = reinterpret_cast<const unsigned char*>(m_map.Bytes().data());
    if (!data || count < 0 || count > kMaxView || !Contains(offset, count))
        return nullptr;
    return data + offset;
}

bool CMyobFile::Read(std::int64_t offset, void* dest, int count)
{
    const unsigned char* p = View(offset, count);
    if (!p)
        return false;
    std::memcpy(dest, p, size_t(count));
    return true;
}

void CMyobFile::Release(std::int64_t from, std::int64_t to)
{
    if (from < 0 || to <= from)
        return;
    m_map.Release(size_t(from), size_t(to));
}

// ---------------------------------------------------------------- file check

MyobFileCheck CheckMyobFile(const CString& path)
{
    CMyobFile file;
    if (!file.Open(path))
        return MyobFileCheck::CannotOpen;
    return CheckMyobFile(file);
}

MyobFileCheck CheckMyobFile(CMyobFile& file)
{
    if (!file.IsOpen())
        return MyobFileCheck::CannotOpen;
    unsigned char word[4];
    if (!file.Read(0, word, 4) || std::int64_t(std::uint32_t(ReadU32LE(word))) + 1 != file.Size())
        return MyobFileCheck::NotCompanyFile;
    if (!file.Read(kMyobHeaderPointerOffset, word, 4))
        return MyobFileCheck::NotCompanyFile;
    const std::int64_t header = std::uint32_t(ReadU32LE(word));
    unsigned char version = 0, country = 0;
    if (!file.Read(header + kMyobVersionOffset, &version, 1) || !file.Read(header + kMyobCountryOffset, &country, 1))
        return MyobFileCheck::NotCompanyFile;
    static const int kAccepted[] = {6, 7, 8, 10, 11, 12, 13, 14};
    if (std::find(std::begin(kAccepted), std::end(kAccepted), int(version)) == std::end(kAccepted))
        return MyobFileCheck::BadVersion;
    if (country != kMyobAustralia)
        return MyobFileCheck::NotAustralian;
    return MyobFileCheck::Accepted;
}

CString MyobFileCheckMessage(MyobFileCheck result)
{
    switch (result) {
    case MyobFileCheck::Accepted:
        return CString();
    case MyobFileCheck::CannotOpen:
        return "ERROR: Cannot open file";
    case MyobFileCheck::NotCompanyFile:
        return "This does not seem to be a MYOB Company File. \n\nIf it is please Optimse it and "
               "try again.";
    case MyobFileCheck::BadVersion:
        return "Sorry \x96 Quillon has not been tested on this Version company file and so it "
               "cannot continue with this file.\r\n\r\nPlease send an email to "
               + SupportEmailAddress()
               + " advising of this message.\r\n\r\nIf possible email a zipped copy of the "
                 "Clearwater file that came \r\nwith your version, or create a new empty file and "
                 "send it to Borsley.\r\n\r\nBorsley will then be able to test and include support "
                 "for this version.";
    case MyobFileCheck::NotAustralian:
        return "Sorry - Quillon only works on Classic Australian versions of MYOB\xAE. \nThis "
               "company file is not an Australian version. \n\nPlease contact Borsley for "
               "assistance.";
    }
    return CString();
}

// ---------------------------------------------------------------- directory

bool ReadDirectoryBlock(CMyobFile& file, std::int64_t offset, std::string& block)
{
    const unsigned char* p = file.View(offset, kMyobDirectorySize);
    if (!p)
        return false;
    block.assign(reinterpret_cast<const char*>(p), size_t(kMyobDirectorySize));
    return true;
}

int FindTableEntry(const std::string& block, const unsigned char* pattern, int length)
{
    const int n = int(block.size());
    if (length <= 0 || length > n)
        return -1;
    for (int i = 0; i + length <= n; ++i) {
        if (std::memcmp(block.data() + i, pattern, size_t(length)) == 0)
            return i;
    }
    return -1;
}

bool LocateMyobTable(CMyobFile& file, const std::string& directory, MyobTable table, MyobTableLocation& location,
                     CString& problem)
{
    const MyobTableInfo& info = GetMyobTableInfo(table);
    location = MyobTableLocation();
    const int match = FindTableEntry(directory, info.pattern, info.patternLength);
    if (match < 0)
        return true;
    location.found = true;
    const int at = match + info.descriptorDelta;
    if (at < 0 || at + 4 > int(directory.size())) {
        problem = "its directory entry is incomplete";
        return false;
    }
    location.descriptor = ReadU32LE(reinterpret_cast<const unsigned char*>(directory.data()) + at);
    unsigned char fields[8];
    if (!file.Read(std::int64_t(location.descriptor) + 456, fields, 8)) {
        problem = "its descriptor lies outside the file";
        return false;
    }
    location.recordCount = ReadU32LE(fields);
    location.root = ReadU32LE(fields + 4);
    return true;
}

// ---------------------------------------------------------------- index walk

namespace {

class CIndexReader {
public:
    CIndexReader(CMyobFile& file, CString& problem, const std::function<bool()>& cancelled)
        : m_file(file), m_problem(problem), m_cancelled(cancelled),
          // Pages are 2048-byte blocks that do not overlap: no more of them than
          // the file holds.
          m_pageLimit(file.Size() / kMyobPageBlockSize),
          // Every leaf entry names a record, and no record is shorter than a text
          // record's head.
          m_entryLimit(file.Size() / kMyobTextHeadSize + kMyobMaxPageEntries)
    {
    }

    // A page is the whole 2048-byte block from P-18, inside the file, at any
    // offset.
    bool IsSoundPage(int page)
    {
        const std::int64_t block = std::int64_t(page) - kMyobPageBlockLead;
        if (page <= 0 || !m_file.Contains(block, kMyobPageBlockSize))
            return Fail("an index page lies outside the file");
        return true;
    }

    // The level-test byte of a page: true when the page is a leaf.  A page met
    // again on the way down means the index loops.
    bool IsLeaf(int page, bool& leaf)
    {
        ++g_myobTally.pages;
        if (!IsSoundPage(page))
            return false;
        if (std::find(m_path.begin(), m_path.end(), page) != m_path.end())
            return Fail("its index loops back to a page above");
        m_path.push_back(page);
        const unsigned char* p = m_file.View(std::int64_t(page) + 17, 1);
        if (!p)
            return Fail("an index page lies outside the file");
        leaf = p[0] != 0;
        return true;
    }

    // Takes a page named by the descriptor or by an index level's entries,
    // before it is read: its block lies inside the file, and it is neither a
    // page reached before from another place of the walk (a loop back to an
    // ancestor, or two entries sharing a child: a sound index is a tree) nor
    // one whose block overlaps another page's.  So the pages taken, and the
    // entries gathered for them, never outnumber the blocks the file can hold.
    bool Claim(int page)
    {
        if (!IsSoundPage(page))
            return false;
        if (++m_claimed > m_pageLimit)
            return Fail("its index holds more pages than the file can hold");
        // No two blocks that do not overlap start within the same 2048 bytes:
        // each 2048-byte stretch of the file holds at most one block start,
        // kept as its offset in the stretch plus 1.  A new block can only meet
        // the blocks starting in its own stretch and the two beside it.
        if (m_starts.empty()) {
            // Addresses are 31-bit: no block starts past 2 GB, however large the file.
            const std::int64_t stretches = std::min<std::int64_t>(m_pageLimit, INT32_MAX / kMyobPageBlockSize + 1);
            m_starts.assign(size_t(stretches) + 2, 0);
        }
        const std::int64_t block = std::int64_t(page) - kMyobPageBlockLead;
        const size_t k = size_t(block / kMyobPageBlockSize);
        const auto startIn = [&](size_t stretch) -> std::int64_t {
            const std::uint16_t v = stretch < m_starts.size() ? m_starts[stretch] : 0;
            return v == 0 ? -1 : std::int64_t(stretch) * kMyobPageBlockSize + (v - 1);
        };
        const std::int64_t here = startIn(k);
        if (here == block)
            return Fail("an index page is named twice (the index loops)");
        const std::int64_t before = k > 0 ? startIn(k - 1) : -1;
        const std::int64_t after = startIn(k + 1);
        if (here >= 0 || (before >= 0 && before + kMyobPageBlockSize > block)
            || (after >= 0 && block + kMyobPageBlockSize > after))
            return Fail("two index pages overlap");
        if (k >= m_starts.size())
            return Fail("an index page lies outside the file");
        m_starts[k] = std::uint16_t(block % kMyobPageBlockSize + 1);
        return true;
    }

    // Reads the block of a page already claimed; false (and the problem set)
    // when it is damaged.
    bool ReadPage(int page, const unsigned char*& block, int& count)
    {
        if (Cancelled())
            return false;
        if (++m_pagesRead > m_pageLimit)
            return Fail("its index holds more pages than the file can hold");
        ++g_myobTally.pages;
        block = m_file.View(std::int64_t(page) - kMyobPageBlockLead, kMyobPageBlockSize);
        if (!block)
            return Fail("an index page lies outside the file");
        count = block[26];
        if (count > kMyobMaxPageEntries)
            return Fail("an index page holds more entries than fit in it");
        return true;
    }

    // Counts entries gathered; false when there are more than the file can hold.
    bool Gathered(size_t entries)
    {
        if (std::int64_t(entries) > m_entryLimit)
            return Fail("its index names more records than the file can hold");
        return true;
    }

    bool Cancelled()
    {
        if (!m_wasCancelled && m_cancelled && m_cancelled())
            m_wasCancelled = true;
        return m_wasCancelled;
    }
    bool WasCancelled() const { return m_wasCancelled; }

    bool Fail(const char* text)
    {
        if (m_problem.IsEmpty())
            m_problem = text;
        return false;
    }

    int PagesRead() const { return int(m_pagesRead); }

private:
    CMyobFile& m_file;
    CString& m_problem;
    const std::function<bool()>& m_cancelled;
    std::int64_t m_pageLimit;
    std::int64_t m_entryLimit;
    std::int64_t m_pagesRead = 0;
    std::int64_t m_claimed = 0;
    std::vector<std::uint16_t> m_starts;   // per 2048 bytes of the file: the block starting there
    std::vector<int> m_path;
    bool m_wasCancelled = false;
};

inline int EntryKey(const unsigned char* block, int i)
{
    return ReadU32BE(block + 32 + 8 * i);
}
inline int EntryAddress(const unsigned char* block, int i)
{
    return ReadU32LE(block + 36 + 8 * i);
}

// One level of the index: (key, child) in the order read.
using IndexLevel = std::vector<std::pair<int, int>>;

// Into ascending key order (signed), a later entry with the same key replacing
// an earlier one.
void SortLevel(IndexLevel& level)
{
    std::stable_sort(level.begin(), level.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    size_t out = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (i + 1 < level.size() && level[i + 1].first == level[i].first)
            continue;
        level[out++] = level[i];
    }
    level.resize(out);
}

}   // namespace

MyobWalkStatus WalkMyobIndex(CMyobFile& file, int root, MyobIndexWalk& walk, CString& problem,
                             const std::function<bool()>& cancelled)
{
    walk = MyobIndexWalk();
    CIndexReader reader(file, problem, cancelled);
    const auto failed = [&] {
        walk.pagesRead = reader.PagesRead();
        return reader.WasCancelled() ? MyobWalkStatus::Cancelled : MyobWalkStatus::Damaged;
    };

    // Depth: follow first children until a leaf.
    int levels = 0;
    int page = root;
    for (;;) {
        bool leaf = false;
        if (!reader.IsLeaf(page, leaf))
            return MyobWalkStatus::Damaged;
        if (leaf)
            break;
        if (levels == kMyobMaxIndexLevels)
            return MyobWalkStatus::TooDeep;
        const unsigned char* child = file.View(std::int64_t(page) + 18, 4);
        if (!child)
            return reader.Fail("an index page lies outside the file"), MyobWalkStatus::Damaged;
        page = ReadU32LE(child);
        ++levels;
    }
    walk.levels = levels;
    if (!reader.Claim(root))
        return failed();

    auto readLeaf = [&](int leafPage, int parentKey) -> bool {
        const unsigned char* block = nullptr;
        int n = 0;
        if (!reader.ReadPage(leafPage, block, n))
            return false;
        for (int i = 0; i < n; ++i) {
            const int address = EntryAddress(block, i);
            if (address == 0)
                break;
            MyobLeafEntry e;
            e.address = address;
            e.key = EntryKey(block, i);
            // The key that follows: the next slot of the page, when the block holds it.
            e.nextKey = i + 1 < kMyobMaxPageEntries ? EntryKey(block, i + 1) : 0;
            e.parentKey = parentKey;
            walk.entries.push_back(e);
        }
        return reader.Gathered(walk.entries.size());
    };

    if (levels == 0) {
        const bool ok = readLeaf(root, 0);
        walk.pagesRead = reader.PagesRead();
        return ok ? MyobWalkStatus::Ok : failed();
    }

    // The entries of an index page into `into`; a key of 0 below the root
    // takes its parent's key.
    const auto readIndexPage = [&](int indexPage, int parentKey, bool belowRoot, IndexLevel& into) {
        const unsigned char* block = nullptr;
        int n = 0;
        if (!reader.ReadPage(indexPage, block, n))
            return false;
        for (int i = 0; i < n; ++i) {
            const int k = EntryKey(block, i);
            into.emplace_back(belowRoot && k == 0 ? parentKey : k, EntryAddress(block, i));
        }
        return reader.Gathered(into.size());
    };
    // A level is taken by key (SortLevel) before its children are claimed: an
    // entry repeated under its key, or replaced by a later one, names no page
    // of its own, and only the pages the walk goes on to read are claimed,
    // before any of them is read.  In the lowest level a child address of 0
    // ends the leaves: nothing after it is read.
    const auto claimChildren = [&](const IndexLevel& taken, bool lowest) {
        for (const auto& [key, child] : taken) {
            if (child == 0) {
                if (lowest)
                    break;
                continue;
            }
            if (!reader.Claim(child))
                return false;
        }
        return true;
    };

    // The top level: the root's entries.
    IndexLevel level;
    if (!readIndexPage(root, 0, false, level))
        return failed();
    SortLevel(level);
    if (!claimChildren(level, levels == 1))
        return failed();
    // Down to the lowest index level.
    for (int l = levels; l > 1; --l) {
        IndexLevel lower;
        for (const auto& [key, child] : level) {
            if (child == 0)   // an entry without a page below it holds nothing
                continue;
            if (!readIndexPage(child, key, true, lower))
                return failed();
        }
        SortLevel(lower);
        if (!claimChildren(lower, l == 2))
            return failed();
        level.swap(lower);
    }
    // The leaves; a child address of 0 ends them all.
    for (const auto& [key, child] : level) {
        if (child == 0)
            break;
        if (!readLeaf(child, key))
            return failed();
    }
    walk.pagesRead = reader.PagesRead();
    return MyobWalkStatus::Ok;
}

std::vector<int> CollectRecordAddresses(const MyobIndexWalk& walk)
{
    std::vector<int> addresses;
    addresses.reserve(walk.entries.size());
    for (const MyobLeafEntry& e : walk.entries)
        addresses.push_back(e.address);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    return addresses;
}

// ---------------------------------------------------------------- record walk

void OpenMyobProgress(CProgressWnd& progress, MyobTable table, int range)
{
    progress.Create("Progress ...");
    progress.SetRange(0, range);
    progress.SetStep(1);
    progress.SetText(MyobStageText(table));
}

MyobRecordWalkStatus WalkMyobRecords(CMyobFile& file, MyobTable table, const std::vector<int>& addresses,
                                     int recordCount, const MyobRecordStep& step, CString& problem)
{
    CProgressWnd progress;
    OpenMyobProgress(progress, table, recordCount > 0 ? recordCount : int(addresses.size()));
    const MyobRecordWalkStatus status = WalkMyobRecordsIn(progress, file, table, addresses, step, problem);
    progress.Close();
    return status;
}

MyobRecordWalkStatus WalkMyobRecordsIn(CProgressWnd& progress, CMyobFile& file, MyobTable table,
                                       const std::vector<int>& addresses, const MyobRecordStep& step, CString& problem)
{
    const MyobTableInfo& info = GetMyobTableInfo(table);
    MyobRecordWalkStatus status = MyobRecordWalkStatus::Completed;
    bool first = true;
    // While the records come one after another through the file (ascending,
    // close together), the pages behind the record being read are given back
    // every few megabytes: a large table then holds little of the file in
    // memory.  A record met out of order, or far ahead, starts a new run from
    // where it is; the pages of records read out of order go back when the
    // table is done.
    constexpr std::int64_t kReleaseStep = std::int64_t(4) << 20;
    constexpr std::int64_t kCloseAhead = std::int64_t(64) << 10;
    std::int64_t runFrom = addresses.empty() ? 0 : addresses.front();
    std::int64_t previous = runFrom;
    for (const int address : addresses) {
        if (address < previous || address - previous > kCloseAhead)
            runFrom = address;
        else if (address - runFrom >= kReleaseStep) {
            file.Release(runFrom, address);
            runFrom = address;
        }
        previous = address;
        ++g_myobTally.records;
        progress.StepIt();
        if (first)
            progress.PumpMessages();
        else
            progress.PumpIfDue(std::chrono::milliseconds(50));
        first = false;
        if (progress.Cancelled()) {
            status = MyobRecordWalkStatus::Cancelled;
            break;
        }

        int length = info.recordSize;
        if (length == 0) {
            const unsigned char* head = file.View(std::int64_t(address), 6);
            if (!head) {
                problem = "a record lies outside the file";
                status = MyobRecordWalkStatus::Damaged;
                break;
            }
            length = ReadU32LE(head + 2);
            if (length < 0 || length > kMyobMaxTextRecord) {
                problem = info.tooLongText;
                status = MyobRecordWalkStatus::Damaged;
                break;
            }
        }
        const unsigned char* bytes = file.View(std::int64_t(address), length);
        if (!bytes) {
            problem = "a record lies outside the file";
            status = MyobRecordWalkStatus::Damaged;
            break;
        }
        if (length > kMyobEndMarkOffset && bytes[kMyobEndMarkOffset] != 0) {
            status = MyobRecordWalkStatus::EndMark;
            break;
        }
        if (length < kMyobTextHeadSize) {
            problem = "a record is shorter than its head";
            status = MyobRecordWalkStatus::Damaged;
            break;
        }
        MyobRecordView record;
        record.bytes = bytes;
        record.length = length;
        record.address = address;
        record.recordId = ReadU32LE(bytes + kMyobRecordIdOffset);
        record.linkId = info.recordSize == 0 ? ReadU32LE(bytes + kMyobLinkIdOffset) : 0;
        if (!step(record, problem)) {
            status = MyobRecordWalkStatus::Damaged;
            break;
        }
    }
    return status;
}

// ---------------------------------------------------------------- texts

std::vector<CString> ExtractRecordTexts(const unsigned char* record, int length, int keep, int limit)
{
    std::vector<CString> texts(size_t(std::max(keep, 0)));
    if (!record || keep <= 0)
        return texts;
    int closed = 0;
    std::string current;
    for (int i = kMyobTextHeadSize; i < length && closed < keep; ++i) {
        const unsigned char b = record[i];
        if (b != 0 && int(current.size()) < limit) {
            current.push_back(char(b));
            continue;
        }
        texts[size_t(closed++)] = CString(std::move(current));
        current.clear();
    }
    return texts;
}

CString FixedText(const unsigned char* field, int width)
{
    int n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return CString(reinterpret_cast<const char*>(field), n);
}

// ---------------------------------------------------------------- dates

bool MyobDaySerial(std::int64_t julianDay, int& daySerial)
{
    // 2415019 is the Julian day number of 30 December 1899, day serial 0.
    const std::int64_t serial = julianDay - 2415019;
    if (serial < -657434 || serial > 2958465)
        return false;
    daySerial = int(serial);
    return true;
}

double MyobSecondsSince1970(int daySerial)
{
    return double(std::int64_t(daySerial) * 86400) - 2209161600.0;
}
