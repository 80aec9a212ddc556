// Damaged company files: truncation points, seeded byte flips and address
// rewrites.  Each load ends, loaded or refused with a message, without a crash
// (the tests run under the sanitizers); it reads no more index pages and
// records than the file's size allows (a walk that runs away fails this however
// fast or slow the machine); and a refused load leaves the report exactly as it
// was.  (How long such loads take is bench_hostile's.)
#include "import/MyobLoad.h"

#include "MyobTestSupport.h"

#include <gtest/gtest.h>

#include "HostileInput.h"
#include "OwnMemory.h"
#include "ShortenedFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace myobtest;

namespace {

// The sample company with index levels on three tables, so that damage can
// reach index pages of every depth.
MyobFileBuilder DamageBase()
{
    MyobFileBuilder b = SampleCompany();
    b.compact = true;
    b.cards().levels = 1;
    b.cards().leafCapacity = 2;
    b.ctran().levels = 2;
    b.ctran().leafCapacity = 2;
    b.ctran().indexCapacity = 2;
    b.memo().levels = 3;
    b.memo().leafCapacity = 1;
    b.memo().indexCapacity = 2;
    return b;
}

struct Outcome {
    int completed = 0;
    int failed = 0;
    int cancelled = 0;
    std::int64_t mostPages = 0;
    std::int64_t mostRecords = 0;
};

// What one load of a file of `size` bytes may read at most.  Each of the six
// tables reads each index page once, and no more pages than two per 2048 bytes
// of the file (plus a few), besides the four pages of its depth test; it visits
// at most the records its leaf pages name, 252 per page.
std::int64_t PageBound(size_t size)
{
    return 6 * (std::int64_t(size) / 1024 + 16 + 4);
}
std::int64_t RecordBound(size_t size)
{
    return 252 * PageBound(size);
}

class DamageRunner {
public:
    explicit DamageRunner(const std::string& name) : m_file(std::string(), name)
    {
        PrepareReportBeforeLoad(m_file.Path().c_str());
        m_before = ReportFingerprint(false);
    }

    // Loads the bytes and checks the promises.
    void Run(const std::string& bytes, const std::string& what, Outcome& out)
    {
        m_file.Write(bytes);
        m_size = bytes.size();
        RunAsWritten(what, out);
    }

    // Cuts the file written last to `size` bytes and sets its length word to
    // match (cheaper than writing it again).
    void CutTo(size_t size)
    {
        const int fd = ::open(m_file.Path().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
        if (size >= 4) {
            std::string word;
            Put32(word, 0, std::uint32_t(size - 1));
            ASSERT_EQ(::pwrite(fd, word.data(), 4, 0), 4);
        }
        ::close(fd);
        m_size = size;
    }

    void RunAsWritten(const std::string& what, Outcome& out)
    {
        ScopedRecordingServices svc;
        if (m_dirty)
            PrepareReportBeforeLoad(m_file.Path().c_str());
        m_dirty = false;
        const std::string& before = m_before;
        const MyobReadTally tally = MyobReadTallySoFar();
        const MyobLoadResult r = RunMyobLoad(m_file.Path().c_str(), 2013);
        const std::int64_t pages = MyobReadTallySoFar().pages - tally.pages;
        const std::int64_t records = MyobReadTallySoFar().records - tally.records;
        out.mostPages = std::max(out.mostPages, pages);
        out.mostRecords = std::max(out.mostRecords, records);
        EXPECT_LE(pages, PageBound(m_size)) << what;
        EXPECT_LE(records, RecordBound(m_size)) << what;
        switch (r) {
        case MyobLoadResult::Completed:
            ++out.completed;
            m_dirty = true;
            EXPECT_EQ(g_strMyobLoaded, "yes") << what;
            break;
        case MyobLoadResult::Failed:
            ++out.failed;
            EXPECT_EQ(ReportFingerprint(false), before) << what;
            EXPECT_FALSE(svc.messages.shown.empty()) << what;
            break;
        case MyobLoadResult::Cancelled:
            ++out.cancelled;
            m_dirty = true;
            ADD_FAILURE() << "nobody pressed Cancel: " << what;
            break;
        }
    }

private:
    TempCompanyFile m_file;
    size_t m_size = 0;
    std::string m_before;
    bool m_dirty = false;
};

class MyobDamage : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetReport();
        g_nDataSource = 0;
    }
};

}   // namespace

TEST_F(MyobDamage, EveryTruncationPointNearData)
{
    Layout layout;
    const std::string base = DamageBase().Build(&layout);
    DamageRunner runner("truncated.myo");
    Outcome out;
    // The whole file loads.
    runner.Run(base, "whole", out);
    ASSERT_EQ(out.completed, 1);
    // From the longest cut down, keeping the length word true to the cut file
    // so that the reads past the end are met by the readers and not only by
    // the file check.
    // Index pages are whole 2048-byte blocks, mostly zero padding: a cut in the
    // middle of a long run of zeros reads as any other cut in it, so there
    // every 61st point is taken; every point near a non-zero byte is.
    const auto nearData = [&base](size_t n) {
        const size_t from = n < 16 ? 0 : n - 16;
        const size_t to = std::min(base.size(), n + 16);
        for (size_t i = from; i < to; ++i)
            if (base[i] != '\0')
                return true;
        return false;
    };
    for (size_t n = base.size(); n-- > 0;) {
        if (!nearData(n) && n % 61 != 0)
            continue;
        runner.CutTo(n);
        runner.RunAsWritten("cut at " + std::to_string(n), out);
        if (HasFailure())
            break;
    }
    // And a cut file whose length word was left as it was.
    runner.Run(base.substr(0, base.size() / 2), "cut, length word unchanged", out);
    EXPECT_EQ(out.cancelled, 0);
    EXPECT_GT(out.failed, 0);
    RecordProperty("most_pages", int(out.mostPages));
    RecordProperty("most_records", int(out.mostRecords));
}

TEST_F(MyobDamage, SeededByteFlipsAndAddressRewrites)
{
    Layout layout;
    const std::string base = DamageBase().Build(&layout);
    std::mt19937 rng(20130630);
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };

    // Where damage matters: the header, the directory entries, the descriptors'
    // fields, the page heads and entries, and every record.
    std::vector<std::pair<size_t, size_t>> spans;
    spans.push_back({0, 4});
    spans.push_back({2066, 4});
    spans.push_back({layout.header + 41, 11});
    spans.push_back({layout.directory + 40, 24 * 6});
    std::vector<size_t> addressFields;   // u32 LE fields that hold a file address
    std::vector<size_t> pageHeads;
    for (int t = 0; t < kTables; ++t) {
        spans.push_back({layout.descriptor[t] + 456, 8});
        addressFields.push_back(layout.descriptor[t] + 460);
        for (const size_t p : layout.pages[t]) {
            const int n = (unsigned char)base[p + 8];
            spans.push_back({p + 8, size_t(6 + 8 * n + 8)});
            pageHeads.push_back(p);
            for (int i = 0; i < n; ++i)
                addressFields.push_back(p + 18 + 8 * size_t(i));
        }
        for (size_t k = 0; k < layout.records[t].size(); ++k) {
            const size_t at = layout.records[t][k];
            const size_t len = t == kCards ? 466 : (t == kInv || t == kCtran) ? 226 : Get32(base, at + 2);
            spans.push_back({at, len});
            if (t != kCards && t != kInv && t != kCtran)
                addressFields.push_back(at + 2);   // a length: rewritten the same way
        }
    }
    const size_t entry = base.find("\xF6tran.dat", layout.directory);
    addressFields.push_back(entry - 5);

    std::vector<std::uint32_t> targets;
    for (int t = 0; t < kTables; ++t) {
        for (const size_t p : layout.pages[t])
            targets.push_back(std::uint32_t(p));
        for (const size_t r : layout.records[t])
            targets.push_back(std::uint32_t(r));
        targets.push_back(std::uint32_t(layout.descriptor[t]));
    }

    DamageRunner runner("damaged.myo");
    Outcome out;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = base;
        const int flips = 1 + int(pick(4));
        for (int i = 0; i < flips; ++i) {
            const auto& span = spans[pick(spans.size())];
            bytes[span.first + pick(span.second)] = char(pick(256));
        }
        runner.Run(bytes, "flips round " + std::to_string(round), out);
        if (HasFailure())
            return;
    }
    for (int round = 0; round < 300; ++round) {
        std::string bytes = base;
        const size_t field = addressFields[pick(addressFields.size())];
        std::uint32_t value = 0;
        switch (pick(7)) {
        case 0:
            value = targets[pick(targets.size())];
            break;   // another page or record
        case 1:
            value = Get32(base, field) + std::uint32_t(pick(64)) - 32;
            break;   // nearby
        case 2:
            value = std::uint32_t(bytes.size() - pick(300));
            break;   // near the end
        case 3:
            value = std::uint32_t(bytes.size() + pick(1 << 20));
            break;   // past the end
        case 4:
            value = 0x80000000u + std::uint32_t(pick(1 << 30));
            break;   // negative
        case 5:
            value = std::uint32_t(pick(bytes.size()));
            break;   // anywhere
        default:
            value = 0;
            break;
        }
        Put32(bytes, field, value);
        if (pick(3) == 0) {   // and an entry count
            const size_t p = pageHeads[pick(pageHeads.size())];
            bytes[p + 8] = char(pick(256));
        }
        runner.Run(bytes, "rewrite round " + std::to_string(round), out);
        if (HasFailure())
            return;
    }
    EXPECT_EQ(out.cancelled, 0);
    EXPECT_GT(out.failed, 50);
    EXPECT_GT(out.completed, 10);
    RecordProperty("most_pages", int(out.mostPages));
    RecordProperty("most_records", int(out.mostRecords));
}

TEST_F(MyobDamage, IndexPagesThatNameEachOtherStayWithinTheReadBound)
{
    // Every index page of the memo tree names its one child 252 times under
    // 252 keys: a walk that read a page each time it is named would read
    // hundreds of pages of a file that holds a few dozen.
    MyobFileBuilder b = DamageBase();
    b.compact = false;   // room for 252 entries in each page
    Layout layout;
    std::string bytes = b.Build(&layout);
    const std::vector<size_t>& pages = layout.pages[kMemo];   // leaves first, the root last
    ASSERT_EQ(pages.size(), 5u);
    for (size_t k = 2; k < pages.size(); ++k) {
        const size_t page = pages[k];
        const std::uint32_t child = Get32(bytes, page + 18);
        Put8(bytes, page + 8, 252);
        for (int i = 0; i < 252; ++i) {
            Put32BE(bytes, page + 14 + 8 * size_t(i), std::uint32_t(i * 256));
            Put32(bytes, page + 18 + 8 * size_t(i), child);
        }
    }
    DamageRunner runner("hostile.myo");
    Outcome out;
    runner.Run(bytes, "pages naming each other", out);
    EXPECT_EQ(out.completed + out.failed, 1);
    RecordProperty("most_pages", int(out.mostPages));
}

namespace {

// A progress window that, the first time it is pumped, has a second thread
// change the file, as another program writing the file would.
class ChangingProgress : public IProgressService {
public:
    explicit ChangingProgress(std::function<void()> change) : m_change(std::move(change)) {}
    std::unique_ptr<IProgressView> Create(const CString&) override { return std::make_unique<View>(*this); }
    int cuts = 0;

private:
    struct View : IProgressView {
        explicit View(ChangingProgress& owner) : m_owner(owner) {}
        void SetTitle(const CString&) override {}
        void SetText(const CString&) override {}
        void SetRange(int, int) override {}
        void SetPos(int) override {}
        bool Pump() override
        {
            if (m_owner.cuts++ == 0) {
                std::thread other(m_owner.m_change);
                other.join();
            }
            return false;
        }
        void Close() override {}
        ChangingProgress& m_owner;
    };
    std::function<void()> m_change;
};

}   // namespace

TEST_F(MyobDamage, AFileShortenedOrChangedWhileItIsReadIsRefusedAndTheReportKept)
{
    // While the first table is read: the file is cut to its first page or
    // pages (the pages past the cut are gone: they would stop the process with
    // a bus error), or just by its last few bytes, which the load may never
    // look at; or it is written again in place, as long as before, with one
    // card's name changed.  Or it is written again as soon as it is opened.
    MyobFileBuilder b = SampleCompany();
    b.alpha().records.push_back(AlphaRecord(503, "1", "2", "3"));
    const std::string bytes = b.Build();
    ASSERT_GT(bytes.size(), 4u * 4096);
    std::string rewritten = bytes;
    const size_t name = rewritten.find("Brown John");
    ASSERT_NE(name, std::string::npos);
    rewritten[name + 8] = 'a';   // "Brown Joan"
    const std::string shortenedText =
        "The MYOB company file could not be loaded.\n\nThe text store (alpha) table is damaged: the file was "
        "shortened while it was read.\n\nNothing from this file has been loaded into the report.";
    const std::string changedText =
        "The MYOB company file could not be loaded.\n\nThe text store (alpha) table is damaged: the file changed "
        "while it was read.\n\nNothing from this file has been loaded into the report.";
    const std::string changedAtOpenText =
        "The MYOB company file could not be loaded.\n\nIts table directory could not be read: the file changed "
        "while it was read.\n\nNothing from this file has been loaded into the report.";
    const struct {
        const char* what;
        off_t size;   // -1: written again
        bool atOpen;
        const std::string& message;
    } cases[] = {
        {"cut to its first page", 4096, false, shortenedText},
        {"cut to its first two pages and a bit", 2 * 4096 + 100, false, shortenedText},
        {"cut by ten bytes", off_t(bytes.size()) - 10, false, shortenedText},
        {"written again", -1, false, changedText},
        {"written again as soon as it is opened", -1, true, changedAtOpenText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempCompanyFile f(bytes);
        PrepareReportBeforeLoad(f.Path().c_str());
        const std::string before = ReportFingerprint(false);
        ScopedRecordingServices svc;
        const std::string path = f.Path();
        const auto change = [&] {
            if (c.size >= 0) {
                EXPECT_EQ(::truncate(path.c_str(), c.size), 0);
            } else {
                std::ofstream(path, std::ios::binary | std::ios::trunc) << rewritten;
            }
        };
        ChangingProgress progress(c.atOpen ? std::function<void()>([] {}) : std::function<void()>(change));
        Services services = GetServices();
        services.progress = &progress;
        InstallServices(services);
        std::unique_ptr<shortened::ScopedChangeOnOpen> atOpen;
        if (c.atOpen)
            atOpen = std::make_unique<shortened::ScopedChangeOnOpen>([&](const std::string&) { change(); });
        EXPECT_EQ(RunMyobLoad(path.c_str(), 2013), MyobLoadResult::Failed);
        if (atOpen) {
            EXPECT_EQ(atOpen->cuts, 1);
        } else {
            EXPECT_GT(progress.cuts, 0);
        }
        ASSERT_FALSE(svc.messages.shown.empty());
        EXPECT_EQ(svc.messages.Texts().back(), c.message.c_str());
        EXPECT_EQ(ReportFingerprint(false), before);
    }
}

TEST_F(MyobDamage, ACompanyFileAnotherProgramKeepsWritingIsRefusedAsChanged)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // the load ends, refused as a file changed while it was read, whether the
    // writes make the file longer than its length word says or not.
    const std::string changedAtOpenText =
        "The MYOB company file could not be loaded.\n\nIts table directory could not be read: the file changed "
        "while it was read.\n\nNothing from this file has been loaded into the report.";
    using Way = shortened::ScopedKeptWriting::Way;
    for (const Way way : {Way::Append, Way::InPlace}) {
        SCOPED_TRACE(way == Way::Append ? "appended to" : "written in place");
        TempCompanyFile f(SampleCompany().Build());
        PrepareReportBeforeLoad(f.Path().c_str());
        const std::string before = ReportFingerprint(false);
        ScopedRecordingServices svc;
        {
            shortened::ScopedKeptWriting writer(f.Path(), way);
            EXPECT_EQ(RunMyobLoad(f.Path().c_str(), 2013), MyobLoadResult::Failed);
            EXPECT_FALSE(writer.GaveUp()) << "the load waited until the writer stopped";
        }
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{changedAtOpenText.c_str()});
        EXPECT_EQ(ReportFingerprint(false), before);
    }
}

TEST_F(MyobDamage, OverlappingIndexPagesOfALargeSparseFileAreRefusedAtOnce)
{
    // A 2 GB file, nearly all of it a hole, whose memo index is three levels of
    // pages at odd offsets, each naming 252 children that overlap one another:
    // refused at the second child, whatever the file's size would allow.
    MyobFileBuilder b = SampleCompany();
    Layout layout;
    std::string head = b.Build(&layout);
    const size_t base = head.size() + 5;   // off any 2048-byte boundary
    const size_t root = base + 18, first = root + 4096, second = first + 4096, leaf = second + 4096;
    const auto indexPage = [&](size_t page, size_t child) {
        Put8(head, page + 8, 252);
        for (size_t i = 0; i < 252; ++i) {
            Put32BE(head, page + 14 + 8 * i, std::uint32_t(i * 256));   // key 0's last byte 0: an index page
            Put32(head, page + 18 + 8 * i, std::uint32_t(child + 8 * i));
        }
    };
    indexPage(root, first);
    indexPage(first, second);
    indexPage(second, leaf);
    Put8(head, leaf + 8, 1);
    Put32BE(head, leaf + 14, 0x15);   // a leaf
    Put32(head, leaf + 18, std::uint32_t(layout.records[kMemo][0]));
    Put32(head, layout.descriptor[kMemo] + 460, std::uint32_t(root));
    head.resize(leaf - 18 + 2048, '\0');
    Put32(head, 0, std::uint32_t(hostile::kTwoGigabytes - 1));

    hostile::Files files;
    const std::string path = files.Sparse("overlapping.myo", hostile::kTwoGigabytes, head);
    PrepareReportBeforeLoad(path.c_str());
    const std::string before = ReportFingerprint(false);
    ScopedRecordingServices svc;
    const MyobReadTally tally = MyobReadTallySoFar();
    MyobLoadResult result = MyobLoadResult::Completed;
    const std::int64_t growthKb = ownmemory::GrowthKb([&] { result = RunMyobLoad(path.c_str(), 2013); });
    EXPECT_EQ(result, MyobLoadResult::Failed);
    ASSERT_FALSE(svc.messages.shown.empty());
    EXPECT_EQ(svc.messages.Texts().back(),
              "The MYOB company file could not be loaded.\n\nThe Memo (memo) table is damaged: two index pages "
              "overlap.\n\nNothing from this file has been loaded into the report.");
    EXPECT_EQ(ReportFingerprint(false), before);
    EXPECT_LT(growthKb, 100 * 1024);
    // The three tables before it, and the memo root with the depth test.
    EXPECT_LT(MyobReadTallySoFar().pages - tally.pages, 40);
    RecordProperty("own_memory_growth_kb", int(growthKb));
}
