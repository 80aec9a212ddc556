// The company-file layer: file check, directory, descriptor, index walk of 0 to
// 3 levels, record walk with progress and Cancel, texts, dates.
#include "import/MyobFile.h"
#include "import/MyobLoad.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include "MyobTestSupport.h"
#include "import/MyobFileBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

using namespace myobtest;

namespace {

// Expected text for a file whose length word does not match its size; MyobFileCheckMessage must
// return it character for character, so any change to that message must be made here as well.
const char kLengthMessage[] =
    "This does not seem to be a MYOB Company File. \n\nIf it is please Optimse it and try again.";
// Expected text for the NotAustralian result, compared byte for byte, including the escaped
// character.
const char kCountryMessage[] =
    "Sorry - Quillon only works on Classic Australian versions of MYOB\xAE. \nThis company file is "
    "not an Australian version. \n\nPlease contact Borsley for assistance.";
// Expected text for BadVersion, with its line breaks as carriage-return and line-feed pairs, also
// compared verbatim.
const char kVersionMessage[] =
    "Sorry \x96 Quillon has not been tested on this Version company file and so it cannot "
    "continue with this file.\r\n\r\nPlease send an email to support@borsley.com.au advising of "
    "this message.\r\n\r\nIf possible email a zipped copy of the Clearwater file that came "
    "\r\nwith your version, or create a new empty file and send it to Borsley.\r\n\r\nBorsley "
    "will then be able to test and include support for this version.";

// Converts the builder's size_t record addresses to int and sorts them, so a Layout list can be
// compared with CollectRecordAddresses; the tests therefore expect that call to return addresses
// in ascending order whatever order the index holds them in.
std::vector<int> Sorted(std::vector<size_t> v)
{
    std::vector<int> out(v.begin(), v.end());
    std::sort(out.begin(), out.end());
    return out;
}

}   // namespace

TEST(MyobFileCheck, AcceptsSoundFileAndRejectsEachFaultWithItsMessage)
{
    // One row per file: version and country go into the builder's header, and badLength replaces
    // the length word with a value that does not match the file's size.
    struct Case {
        const char* what;
        unsigned version;
        unsigned country;
        bool badLength;
        MyobFileCheck expected;
        const char* message;
    };
    // Versions 6, 10 and 14 pass while 5, 9 and 15 fail. The last row has both version and country
    // wrong and expects BadVersion, which shows that the version is checked before the country.
    const Case cases[] = {
        {"version 14", 14, 15, false, MyobFileCheck::Accepted, ""},
        {"version 6", 6, 15, false, MyobFileCheck::Accepted, ""},
        {"version 10", 10, 15, false, MyobFileCheck::Accepted, ""},
        {"version 9", 9, 15, false, MyobFileCheck::BadVersion, kVersionMessage},
        {"version 5", 5, 15, false, MyobFileCheck::BadVersion, kVersionMessage},
        {"version 15", 15, 15, false, MyobFileCheck::BadVersion, kVersionMessage},
        {"country 16", 14, 16, false, MyobFileCheck::NotAustralian, kCountryMessage},
        {"length word", 14, 15, true, MyobFileCheck::NotCompanyFile, kLengthMessage},
        {"bad version before country", 9, 16, false, MyobFileCheck::BadVersion, kVersionMessage},
    };
    for (const Case& c : cases) {
        MyobFileBuilder b;
        b.version = c.version;
        b.country = c.country;
        // With fixLength false the builder does not write the real size, so 12345 stays as the
        // length word.
        if (c.badLength) {
            b.fixLength = false;
            b.lengthWord = 12345;
        }
        // TempCompanyFile writes the bytes to disk, because CheckMyobFile reads by path rather
        // than from memory.
        TempCompanyFile f(b.Build());
        const MyobFileCheck got = CheckMyobFile(f.Path().c_str());
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(MyobFileCheckMessage(got), CString(c.message)) << c.what;
    }
    // A path that cannot be opened gives CannotOpen, not NotCompanyFile, and has its own message.
    EXPECT_EQ(CheckMyobFile("/nonexistent/quillon/company.myo"), MyobFileCheck::CannotOpen);
    EXPECT_EQ(MyobFileCheckMessage(MyobFileCheck::CannotOpen), "ERROR: Cannot open file");
}

TEST(MyobFileCheck, ShortFilesAreNotCompanyFilesAndNeverReadPastTheirEnd)
{
    // A 4-byte file whose length word is right but which has no header pointer,
    // and a file whose header pointer leads past its end.
    std::string tiny(4, '\0');
    // The length word holds the file size less one: 3 for this 4-byte file, and 2999 for the
    // 3000-byte file below.
    Put32(tiny, 0, 3);
    TempCompanyFile f1(tiny);
    EXPECT_EQ(CheckMyobFile(f1.Path().c_str()), MyobFileCheck::NotCompanyFile);

    std::string hdr(3000, '\0');
    Put32(hdr, 0, 2999);
    // The word at 2066 is read as the header pointer; 2990 plus 51 is 3041, beyond the 3000 bytes,
    // so the check has to bound that read rather than run past the end.
    Put32(hdr, 2066, 2990);   // h+51 is past the end
    TempCompanyFile f2(hdr);
    EXPECT_EQ(CheckMyobFile(f2.Path().c_str()), MyobFileCheck::NotCompanyFile);
}

TEST(MyobSelectFile, ChoosesChecksAndRejects)
{
    // Replaces the file dialog and the message box: answers queued on svc.files are handed out in
    // order, and every request and every shown message is recorded.
    ScopedRecordingServices svc;
    // Clears the report's globals so that an earlier test cannot leave a source file chosen.
    ResetReport();
    TempCompanyFile good(SampleCompany().Build());
    MyobFileBuilder bad = SampleCompany();
    // Only the country differs from the good file, so this file fails at the country check.
    bad.country = 3;
    TempCompanyFile rejected(bad.Build(), "other.dat");

    // Accepted: the four source globals, no message.
    svc.files.answers.push_back(good.Path().c_str());
    // The flag is cleared by hand first, so the later check proves that an accepted file leaves it
    // at 0.
    g_bMyobFileRejected = 0;
    SelectMyobFile();
    ASSERT_EQ(svc.files.requests.size(), 1u);
    // The dialog must be an open dialog filtered to the three extensions.
    EXPECT_EQ(svc.files.requests[0].filter, "MYOB Files: (*.myo *.dat *.prm)|*.myo; *.dat; *.prm||");
    EXPECT_TRUE(svc.files.requests[0].open);
    EXPECT_EQ(g_strSourcePathName, CString(good.Path().c_str()));
    EXPECT_EQ(g_strSourceFile, CString(good.Path().c_str()));
    // The file name is the last part of the path and the folder is the rest.
    EXPECT_EQ(g_strSourceFileName, "company.myo");
    EXPECT_EQ(g_strSourceFolder, CString(good.Folder().c_str()));
    EXPECT_EQ(g_bMyobFileRejected, 0);
    EXPECT_TRUE(svc.messages.shown.empty());

    // Rejected: the message and the flag.
    svc.files.answers.push_back(rejected.Path().c_str());
    // A rejected file raises the flag and shows exactly one message, the country text.
    SelectMyobFile();
    EXPECT_EQ(g_bMyobFileRejected, 1);
    ASSERT_EQ(svc.messages.Texts().size(), 1u);
    EXPECT_EQ(svc.messages.Texts()[0], kCountryMessage);

    // A file that cannot be opened does not stay chosen.
    g_bMyobFileRejected = 0;
    // After this failure the source globals are empty and the flag is still 0, so an unreadable
    // file counts as neither chosen nor rejected.
    svc.files.answers.push_back("/nonexistent/quillon/x.myo");
    SelectMyobFile();
    EXPECT_EQ(svc.messages.Texts().back(), "ERROR: Cannot open file");
    EXPECT_TRUE(g_strSourceFile.IsEmpty());
    EXPECT_TRUE(g_strSourcePathName.IsEmpty());
    EXPECT_EQ(g_bMyobFileRejected, 0);

    // Cancel changes nothing.
    g_strSourceFile = "kept";
    // No answer is queued, so the recording dialog reports Cancel and g_strSourceFile keeps
    // "kept".
    SelectMyobFile();
    EXPECT_EQ(g_strSourceFile, "kept");
    // Leaves the globals clear for the tests that follow.
    ResetReport();
}

TEST(MyobDirectory, FindsEveryTableByItsPatternAndReadsItsDescriptor)
{
    MyobFileBuilder b = SampleCompany();
    // The descriptor's record count is set apart from the records actually built, which proves
    // that the count is read from the descriptor.
    b.memo().recordCount = 77;
    Layout layout;
    TempCompanyFile f(b.Build(&layout));
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    std::string dir;
    // The directory is one block of kMyobDirectorySize bytes at a fixed offset, and every table is
    // searched for within it.
    ASSERT_TRUE(ReadDirectoryBlock(file, kMyobDirectoryOffset, dir));
    ASSERT_EQ(dir.size(), size_t(kMyobDirectorySize));
    // Each table's descriptor and root must land exactly where the builder's Layout recorded them.
    for (int t = 0; t < kTables; ++t) {
        const MyobTable table = MyobTable(t);
        MyobTableLocation loc;
        CString problem;
        ASSERT_TRUE(LocateMyobTable(file, dir, table, loc, problem)) << t;
        EXPECT_TRUE(loc.found) << t;
        EXPECT_EQ(size_t(loc.descriptor), layout.descriptor[t]) << t;
        EXPECT_EQ(size_t(loc.root), layout.root[t]) << t;
        EXPECT_EQ(loc.recordCount, t == kMemo ? 77 : int(b.tables[t].records.size())) << t;
    }
    // The search itself: first match, -1 when absent.
    const unsigned char pat[] = {'a', 'b'};
    // Index 2 is the first of two matches. The result is -1 both when the pattern is absent and
    // when the text is shorter than the pattern.
    EXPECT_EQ(FindTableEntry("xxabab", pat, 2), 2);
    EXPECT_EQ(FindTableEntry("xxa", pat, 2), -1);
    EXPECT_EQ(FindTableEntry("a", pat, 2), -1);
}

TEST(MyobDirectory, MissingTableAndDescriptorOutsideFile)
{
    MyobFileBuilder b = SampleCompany();
    // The Inv table is left out of the directory altogether.
    b.inv().present = false;
    Layout layout;
    std::string bytes = b.Build(&layout);
    // Point the cards entry's descriptor far beyond the end.
    const int cardsAt = int(bytes.find("\x02\xF6rds.dat", layout.directory));
    ASSERT_GT(cardsAt, 0);
    Put32(bytes, size_t(cardsAt - 4), 0x7FFFFF00u);
    TempCompanyFile f(bytes);
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    std::string dir;
    ASSERT_TRUE(ReadDirectoryBlock(file, kMyobDirectoryOffset, dir));
    MyobTableLocation loc;
    CString problem;
    // An absent table is not an error: the call succeeds with found false, so a load can carry on
    // without that table.
    EXPECT_TRUE(LocateMyobTable(file, dir, MyobTable::Inv, loc, problem));
    EXPECT_FALSE(loc.found);
    // A descriptor beyond the end of the file is an error: the call returns false and puts the
    // reason in problem.
    EXPECT_FALSE(LocateMyobTable(file, dir, MyobTable::Cards, loc, problem));
    EXPECT_FALSE(problem.IsEmpty());
    // A directory block past the end of the file cannot be read.
    EXPECT_FALSE(ReadDirectoryBlock(file, file.Size() - 100, dir));
}

TEST(MyobIndexWalk, SameRecordsFromTreesOfZeroToThreeLevels)
{
    // Each level count builds the same 12 memos, with capacities chosen so the tree really has
    // that many levels. The walk must report that depth, find every address and read each page
    // exactly once.
    for (int levels = 0; levels <= 3; ++levels) {
        MyobFileBuilder b;
        for (int i = 0; i < 12; ++i)
            b.memo().records.push_back(MemoRecord(100 + i, std::string("m").append(std::to_string(i))));
        // 12 records: 1 leaf; 4 leaves under 1 page; 6 leaves, 2 pages, 1 root;
        // 12 leaves, 4 pages, 2 pages, 1 root.
        const int leafCap[] = {252, 3, 2, 1};
        // At level 0 both capacities are 252, so all 12 records fit in one leaf, and that leaf is
        // also the root.
        const int indexCap[] = {252, 4, 3, 3};
        b.memo().levels = levels;
        b.memo().leafCapacity = leafCap[levels];
        b.memo().indexCapacity = indexCap[levels];
        Layout layout;
        TempCompanyFile f(b.Build(&layout));
        CMyobFile file;
        ASSERT_TRUE(file.Open(f.Path().c_str()));
        MyobIndexWalk walk;
        CString problem;
        // The problem text is printed on failure to show which check refused the tree.
        ASSERT_EQ(WalkMyobIndex(file, int(layout.root[kMemo]), walk, problem), MyobWalkStatus::Ok)
            << levels << " " << problem.GetString();
        EXPECT_EQ(walk.levels, levels);
        EXPECT_EQ(CollectRecordAddresses(walk), Sorted(layout.records[kMemo])) << levels;
        // A pagesRead equal to the page count means no page was read twice and none was skipped.
        EXPECT_EQ(walk.pagesRead, int(layout.pages[kMemo].size())) << levels;
    }
}

TEST(MyobIndexWalk, FourLevelsAreRefusedAndALeafAddressOfZeroEndsOnlyItsPage)
{
    MyobFileBuilder b;
    for (int i = 0; i < 4; ++i)
        b.memo().records.push_back(MemoRecord(10 + i, "x"));
    // Four records with capacity 2 would not need four levels; the builder is told to make them
    // anyway, and the walk refuses any depth past 3 with TooDeep.
    b.memo().levels = 4;
    b.memo().leafCapacity = 2;
    b.memo().indexCapacity = 2;
    Layout layout;
    TempCompanyFile f(b.Build(&layout));
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    MyobIndexWalk walk;
    CString problem;
    EXPECT_EQ(WalkMyobIndex(file, int(layout.root[kMemo]), walk, problem), MyobWalkStatus::TooDeep);

    // Two leaves under one index page; the first leaf's first address is 0.
    MyobFileBuilder c;
    for (int i = 0; i < 4; ++i)
        c.memo().records.push_back(MemoRecord(10 + i, "x"));
    c.memo().levels = 1;
    c.memo().leafCapacity = 2;
    std::string bytes = c.Build(&layout);
    // A page's first child address sits 18 bytes past the page's address. A zero there ends the
    // scan of that leaf only, so the first leaf's two records are lost while the second leaf still
    // gives records 2 and 3.
    Put32(bytes, layout.pages[kMemo][0] + 18, 0);
    TempCompanyFile g(bytes);
    // The same CMyobFile is opened again, this time on the changed bytes.
    ASSERT_TRUE(file.Open(g.Path().c_str()));
    ASSERT_EQ(WalkMyobIndex(file, int(layout.root[kMemo]), walk, problem), MyobWalkStatus::Ok);
    EXPECT_EQ(CollectRecordAddresses(walk),
              (std::vector<int>{int(layout.records[kMemo][2]), int(layout.records[kMemo][3])}));
}

TEST(MyobIndexWalk, AnIndexEntryWithoutAChildAboveTheLowestLevelHoldsNothing)
{
    // Four leaves, two index pages, one root; the root gets a third entry
    // whose child address is 0, with a key between the other two.
    MyobFileBuilder b;
    for (int i = 0; i < 4; ++i)
        b.memo().records.push_back(MemoRecord(10 + i, "x"));
    b.memo().levels = 2;
    b.memo().leafCapacity = 1;
    b.memo().indexCapacity = 2;
    Layout layout;
    std::string bytes = b.Build(&layout);
    const size_t root = layout.root[kMemo];
    // A page's entry count is the byte 8 past its address. Entries follow at 8 bytes each from 14
    // past the address: a big-endian key, then a child address.
    ASSERT_EQ((unsigned char)bytes[root + 8], 2);
    // The count goes from 2 to 3, and the third entry gets key 5 and child 0. The walk must pass
    // over that entry at level 2 and still reach all four records.
    Put8(bytes, root + 8, 3);
    Put32BE(bytes, root + 14 + 16, 5);
    Put32(bytes, root + 18 + 16, 0);
    TempCompanyFile f(bytes);
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    MyobIndexWalk walk;
    CString problem;
    ASSERT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Ok) << problem.GetString();
    EXPECT_EQ(walk.levels, 2);
    EXPECT_EQ(CollectRecordAddresses(walk), Sorted(layout.records[kMemo]));
}

TEST(MyobIndexWalk, PagesThatPointAtEachOtherAreReadOnce)
{
    // A two-level tree whose pages all name the same child 252 times: a page
    // named twice is damage (a sound index is a tree), found at the second
    // naming, not after reading the child 252 times.
    MyobFileBuilder b;
    // One record gives one leaf, one middle page and one root, listed bottom up in layout.pages.
    b.memo().records = {MemoRecord(1, "a")};
    b.memo().levels = 2;
    Layout layout;
    std::string bytes = b.Build(&layout);
    const size_t leaf = layout.pages[kMemo][0];
    const size_t mid = layout.pages[kMemo][1];
    const size_t root = layout.pages[kMemo][2];
    TempCompanyFile f(bytes);
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    MyobIndexWalk walk;
    CString problem;
    // The untouched tree is walked cleanly first, so the failures below come from the edits alone.
    ASSERT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Ok);
    EXPECT_EQ(CollectRecordAddresses(walk), Sorted(layout.records[kMemo]));

    // Both pages get 252 entries, the most a page holds: 14 plus 8 times 252 is 2030, the end of a
    // 2048-byte block that starts 18 bytes before the page's address. Keys i*256 all differ, while
    // the children are all the same.
    for (const size_t page : {mid, root}) {
        Put8(bytes, page + 8, 252);
        for (int i = 0; i < 252; ++i) {
            Put32BE(bytes, page + 14 + 8 * size_t(i), std::uint32_t(i * 256));
            Put32(bytes, page + 18 + 8 * size_t(i), std::uint32_t(page == root ? mid : leaf));
        }
    }
    f.Write(bytes);
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    // The second naming of the middle page stops the walk, so at most the root, the middle page
    // and one leaf are read.
    EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Damaged);
    EXPECT_EQ(problem, "an index page is named twice (the index loops)");
    EXPECT_LE(walk.pagesRead, 3);

    // A page that names itself as its first child loops: damage, not a deeper
    // index; an entry count above 252 is damage.
    Put32(bytes, root + 18, std::uint32_t(root));
    Put8(bytes, mid + 8, 253);
    f.Write(bytes);
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    problem.Empty();
    EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Damaged);
    EXPECT_EQ(problem, "its index loops back to a page above");
    // With the root back to one entry naming the middle page, that page's count of 253 is read and
    // refused.
    Put32(bytes, root + 18, std::uint32_t(mid));
    Put8(bytes, root + 8, 1);
    f.Write(bytes);
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    problem.Empty();
    EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Damaged);
    EXPECT_EQ(problem, "an index page holds more entries than fit in it");
}

TEST(MyobIndexWalk, PagesAreWholeBlocksThatDoNotOverlapAndTheWalkCanBeCancelled)
{
    MyobFileBuilder b;
    // Two records, one per leaf, under one root: three pages, with the root built last.
    b.memo().records = {MemoRecord(1, "a"), MemoRecord(2, "b")};
    b.memo().levels = 1;
    b.memo().leafCapacity = 1;
    Layout layout;
    std::string bytes = b.Build(&layout);
    const size_t root = layout.pages[kMemo].back();
    const size_t leaf = layout.pages[kMemo][1];   // the root's second child
    TempCompanyFile f(bytes);
    CMyobFile file;
    MyobIndexWalk walk;
    CString problem;

    // Cancel is asked before each page: the walk stops at once.
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    int asked = 0;
    // The callback answers true at its first call, so the walk is cancelled before even the root
    // is read. problem stays empty because a Cancel is not damage.
    EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem, [&] { return ++asked >= 1; }), MyobWalkStatus::Cancelled);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(problem.IsEmpty());

    // A child page moved up so that its block runs into the root's, the block
    // that follows it, is damage.
    ASSERT_EQ(root, leaf + 2048);
    for (const std::uint32_t off : {1u, 64u, 1024u}) {
        std::string moved = bytes;
        // The root's second entry, 8 bytes after its first, is pointed at the moved leaf. With off
        // 1, the moved block ends at leaf + 2031, one byte into the root's block, which starts at
        // leaf + 2030.
        Put32(moved, root + 18 + 8, std::uint32_t(leaf + off));
        f.Write(moved);
        ASSERT_TRUE(file.Open(f.Path().c_str()));
        problem.Empty();
        EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem), MyobWalkStatus::Damaged) << off;
        EXPECT_EQ(problem, "two index pages overlap") << off;
    }
}

TEST(MyobIndexWalk, PagesAtAnyOffsetAreRead)
{
    // Addresses are byte offsets: a page's block may start anywhere, odd
    // offsets included, as long as it lies in the file and meets no other.
    for (const size_t gap : {size_t(1), size_t(7), size_t(18), size_t(1001)}) {
        for (int levels = 0; levels <= 3; ++levels) {
            MyobFileBuilder b;
            b.pageGap = gap;
            for (int i = 0; i < 12; ++i)
                b.memo().records.push_back(MemoRecord(100 + i, std::string("m").append(std::to_string(i))));
            const int leafCap[] = {252, 3, 2, 1};
            const int indexCap[] = {252, 4, 3, 3};
            b.memo().levels = levels;
            b.memo().leafCapacity = leafCap[levels];
            b.memo().indexCapacity = indexCap[levels];
            Layout layout;
            TempCompanyFile f(b.Build(&layout));
            bool offBoundary = false;
            for (const size_t page : layout.pages[kMemo])
                offBoundary = offBoundary || (page - 18) % 2048 != 0;
            ASSERT_TRUE(offBoundary) << gap;
            CMyobFile file;
            ASSERT_TRUE(file.Open(f.Path().c_str()));
            MyobIndexWalk walk;
            CString problem;
            ASSERT_EQ(WalkMyobIndex(file, int(layout.root[kMemo]), walk, problem), MyobWalkStatus::Ok)
                << gap << " " << levels << " " << problem.GetString();
            EXPECT_EQ(walk.levels, levels);
            EXPECT_EQ(CollectRecordAddresses(walk), Sorted(layout.records[kMemo])) << gap << " " << levels;
            EXPECT_EQ(walk.pagesRead, int(layout.pages[kMemo].size())) << gap << " " << levels;
        }
    }
}

TEST(MyobIndexWalk, EachChildIsCheckedBeforeAnyPageBelowIsRead)
{
    // Two leaves under one index page, their blocks 2048 bytes apart and the
    // root's block right after them.
    MyobFileBuilder b;
    // Four memos, two per leaf, with one index page as the root.
    b.memo().records = {MemoRecord(1, "a"), MemoRecord(2, "b"), MemoRecord(3, "c"), MemoRecord(4, "d")};
    b.memo().levels = 1;
    b.memo().leafCapacity = 2;
    Layout layout;
    const std::string bytes = b.Build(&layout);
    const size_t leaf1 = layout.pages[kMemo][0];
    const size_t leaf2 = layout.pages[kMemo][1];
    const size_t root = layout.root[kMemo];
    // These asserts pin down the layout that the cases' arithmetic relies on.
    ASSERT_EQ(leaf2, leaf1 + 2048);
    ASSERT_EQ(root, leaf2 + 2048);

    // Each case rewrites only the root's second child address and names the status and problem the
    // walk must give.
    struct Case {
        const char* what;
        std::uint32_t second;   // the root's second child
        MyobWalkStatus status;
        const char* problem;
    };
    // A block spans from 18 bytes before an address to 2030 bytes after it. leaf1 + 2047 starts at
    // leaf1 + 2029, one byte inside leaf1's block, which ends at leaf1 + 2030. size - 2048 + 18 +
    // 1 puts the block's last byte at size, one past the end. Address 17 starts its block at -1.
    const Case cases[] = {
        {"blocks side by side", std::uint32_t(leaf2), MyobWalkStatus::Ok, ""},
        {"one byte into the first leaf's block", std::uint32_t(leaf1 + 2047), MyobWalkStatus::Damaged,
         "two index pages overlap"},
        {"one byte into the root's block", std::uint32_t(leaf2 + 1), MyobWalkStatus::Damaged,
         "two index pages overlap"},
        {"the first leaf again", std::uint32_t(leaf1), MyobWalkStatus::Damaged,
         "an index page is named twice (the index loops)"},
        {"the root itself", std::uint32_t(root), MyobWalkStatus::Damaged,
         "an index page is named twice (the index loops)"},
        {"its block one byte past the end", std::uint32_t(bytes.size() - 2048 + 18 + 1), MyobWalkStatus::Damaged,
         "an index page lies outside the file"},
        {"before the file's start", 17u, MyobWalkStatus::Damaged, "an index page lies outside the file"},
    };
    TempCompanyFile f(bytes);
    for (const Case& c : cases) {
        std::string changed = bytes;
        Put32(changed, root + 18 + 8, c.second);
        f.Write(changed);
        CMyobFile file;
        ASSERT_TRUE(file.Open(f.Path().c_str()));
        MyobIndexWalk walk;
        CString problem;
        EXPECT_EQ(WalkMyobIndex(file, int(root), walk, problem), c.status) << c.what;
        EXPECT_EQ(problem, c.problem) << c.what;
        // Refused at the root's entries: no leaf was read.
        if (c.status != MyobWalkStatus::Ok) {
            EXPECT_EQ(walk.pagesRead, 1) << c.what;
        }
    }
}

TEST(MyobIndexWalk, AnIndexPageIsTakenByKeyAndTheLaterEntryOfAKeyWins)
{
    // The sample company with six memos in three leaves of two under one root,
    // whose entries are (0, leaf 1), (key2, leaf 2), (key3, leaf 3), key2 and
    // key3 being the first keys of their leaves.  Each case changes the root's
    // entries; the whole company is then loaded.
    MyobFileBuilder b = SampleCompany();
    // The sample's memos are replaced with six whose ids, 701 to 706, show which leaves were
    // loaded.
    b.memo().records.clear();
    for (int i = 0; i < 6; ++i)
        b.memo().records.push_back(MemoRecord(701 + i, "memo " + std::to_string(i)));
    b.memo().levels = 1;
    b.memo().leafCapacity = 2;
    Layout layout;
    const std::string bytes = b.Build(&layout);
    const size_t root = layout.root[kMemo];
    const std::uint32_t leaf1 = std::uint32_t(layout.pages[kMemo][0]);
    const std::uint32_t leaf2 = std::uint32_t(layout.pages[kMemo][1]);
    const std::uint32_t leaf3 = std::uint32_t(layout.pages[kMemo][2]);
    // DefaultKey of records 2 and 4, the first records of the second and third leaves when each
    // leaf holds two.
    const std::uint32_t key2 = MyobFileBuilder::DefaultKey(2), key3 = MyobFileBuilder::DefaultKey(4);
    // Confirms the built root before the cases edit it: three entries, with leaf2 and leaf3 in the
    // second and third slots.
    ASSERT_EQ((unsigned char)bytes[root + 8], 3);
    ASSERT_EQ(Get32(bytes, root + 18 + 8), leaf2);
    ASSERT_EQ(Get32(bytes, root + 18 + 16), leaf3);
    // Writes entry i of the root and raises the count to at least i + 1, never lowering it, so a
    // case can either add a fourth entry or rewrite an existing one.
    const auto entry = [root](std::string& f, size_t i, std::uint32_t key, std::uint32_t child) {
        Put8(f, root + 8, std::max<unsigned>((unsigned char)f[root + 8], unsigned(i + 1)));
        Put32BE(f, root + 14 + 8 * i, key);
        Put32(f, root + 18 + 8 * i, child);
    };
    // The whole load's message when a page is named twice. A refused load brings in nothing, so no
    // memos are checked for it.
    const char* const kLoop =
        "The MYOB company file could not be loaded.\n\nThe Memo (memo) table is damaged: an index page is named "
        "twice (the index loops).\n\nNothing from this file has been loaded into the report.";

    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        std::vector<int> memos;   // the memos loaded; none when refused
        const char* message;      // the refusal; empty when it loads
    };
    // An exact repeat of an entry, key and child both, is not a loop. A later entry with an
    // existing key replaces that key's leaf and drops the leaf it displaced. A page reached under
    // two different keys is refused as a loop.
    const Case cases[] = {
        {"as built", [](std::string&) {}, {701, 702, 703, 704, 705, 706}, ""},
        {"the root repeats its second entry: same key, same leaf",
         [&](std::string& f) { entry(f, 3, key2, leaf2); },
         {701, 702, 703, 704, 705, 706},
         ""},
        {"the root repeats its first entry, key 0",
         [&](std::string& f) { entry(f, 3, 0, leaf1); },
         {701, 702, 703, 704, 705, 706},
         ""},
        {"the third entry takes key2: the later leaf replaces the second",
         [&](std::string& f) { entry(f, 2, key2, leaf3); },
         {701, 702, 705, 706},
         ""},
        {"key2 names the third leaf, then the second: the second wins",
         [&](std::string& f) {
             entry(f, 1, key2, leaf3);
             entry(f, 2, key2, leaf2);
         },
         {701, 702, 703, 704},
         ""},
        // a page reached from two places of the walk is still refused
        {"a fourth entry of its own key names the second leaf again",
         [&](std::string& f) { entry(f, 3, key3 + 16, leaf2); },
         {},
         kLoop},
        {"a later entry of key2 names the first leaf, which key 0 names",
         [&](std::string& f) { entry(f, 3, key2, leaf1); },
         {},
         kLoop},
        {"a fourth entry names the root",
         [&](std::string& f) { entry(f, 3, key3 + 16, std::uint32_t(root)); },
         {},
         kLoop},
    };
    for (const Case& c : cases) {
        std::string changed = bytes;
        c.change(changed);
        // LoadBytes runs the full load on the changed bytes and returns the result, its message
        // and the loaded data.
        const Loaded l = LoadBytes(changed);
        std::vector<int> memos;
        for (const auto& [id, memo] : l.data.mapMemo)
            memos.push_back(id);
        // An empty message marks a case that must load completely.
        if (*c.message == '\0') {
            EXPECT_EQ(l.result, MyobLoadResult::Completed) << c.what << ": " << l.message.GetString();
            EXPECT_EQ(memos, c.memos) << c.what;
        } else {
            EXPECT_EQ(l.result, MyobLoadResult::Failed) << c.what;
            EXPECT_EQ(l.message, CString(c.message)) << c.what;
        }
    }
}

TEST(MyobLoadOddPages, ACompanyFileWithPagesAtOddOffsetsLoads)
{
    // The sample company with every page of every table at an odd offset and
    // index levels on three tables loads exactly as with its pages on 2048-byte
    // boundaries.
    MyobFileBuilder aligned = SampleCompany();
    // Index levels are set on three tables so that the odd offsets reach index pages as well as
    // leaves.
    aligned.cards().levels = 1;
    aligned.cards().leafCapacity = 2;
    aligned.ctran().levels = 2;
    aligned.ctran().leafCapacity = 2;
    aligned.ctran().indexCapacity = 2;
    aligned.memo().levels = 3;
    aligned.memo().leafCapacity = 1;
    aligned.memo().indexCapacity = 2;
    // The odd copy differs only in pageGap, so any difference in the loaded data can only come
    // from page placement.
    MyobFileBuilder odd = aligned;
    odd.pageGap = 13;
    Layout layout;
    const std::string bytes = odd.Build(&layout);
    // Every page of every table must be off the grid, not just some of them.
    for (int t = 0; t < kTables; ++t)
        for (const size_t page : layout.pages[t])
            ASSERT_NE((page - 18) % 2048, 0u) << t;

    // Load builds the aligned company itself. Both loads must complete and give the same shown
    // output and the same map sizes.
    const Loaded a = Load(aligned);
    const Loaded o = LoadBytes(bytes);
    ASSERT_EQ(a.result, MyobLoadResult::Completed) << a.message.GetString();
    ASSERT_EQ(o.result, MyobLoadResult::Completed) << o.message.GetString();
    EXPECT_EQ(o.shown, a.shown);
    EXPECT_EQ(o.data.mapAlpha.size(), a.data.mapAlpha.size());
    EXPECT_EQ(o.data.mapAddr.size(), a.data.mapAddr.size());
    EXPECT_EQ(o.data.mapMemo.size(), a.data.mapMemo.size());
    EXPECT_EQ(o.data.mapInvoices.size(), a.data.mapInvoices.size());
    EXPECT_EQ(o.data.mapMyobTrans.size(), a.data.mapMyobTrans.size());
    ASSERT_EQ(o.data.mapPayees.size(), a.data.mapPayees.size());
    EXPECT_FALSE(o.data.mapPayees.empty());
    // Each payee of the aligned load must exist in the odd load with the same ABN and the same
    // number of transactions.
    for (const auto& [id, payee] : a.data.mapPayees) {
        ASSERT_TRUE(o.data.mapPayees.count(id)) << id;
        EXPECT_EQ(o.data.mapPayees.at(id).m_strAbn, payee.m_strAbn) << id;
        EXPECT_EQ(o.data.mapPayees.at(id).m_mapTrans.size(), payee.m_mapTrans.size()) << id;
    }
}

namespace {

// What the helper returns: the record walk's status, the ids the visitor saw in order, and the
// problem text that both walks share.
struct WalkResult {
    MyobRecordWalkStatus status;
    std::vector<int> ids;
    CString problem;
};

// Writes the bytes to a temporary file and walks the table's index from the root that Layout
// recorded. It then walks the records at the collected addresses with 5 as the progress total; the
// visitor keeps every id and never stops the walk. An index failure is reported by EXPECT, not
// through the return value.
WalkResult Walk(const std::string& bytes, int table, const Layout& layout)
{
    TempCompanyFile f(bytes);
    CMyobFile file;
    EXPECT_TRUE(file.Open(f.Path().c_str()));
    MyobIndexWalk walk;
    WalkResult r;
    EXPECT_EQ(WalkMyobIndex(file, int(layout.root[table]), walk, r.problem), MyobWalkStatus::Ok);
    r.status = WalkMyobRecords(
        file, MyobTable(table), CollectRecordAddresses(walk), 5,
        [&](const MyobRecordView& v, CString&) {
            r.ids.push_back(v.recordId);
            return true;
        },
        r.problem);
    return r;
}

}   // namespace

TEST(MyobRecordWalk, VisitsInAddressOrderWithProgressAndStopsAtTheEndMark)
{
    ScopedRecordingServices svc;
    MyobFileBuilder b;
    // The third record is a text record whose last argument is true, and the walk takes it as the
    // end mark: records after it in address order are never visited.
    b.memo().records = {MemoRecord(5, "a"), MemoRecord(3, "b"), TextRecord(9, 0, {"c"}, 0, true), MemoRecord(4, "d")};
    // The keys put the third and fourth records first, so visiting 5 and then 3 shows that the
    // walk follows addresses, not keys.
    b.memo().keys = {40, 30, 10, 20};   // key order differs from address order
    Layout layout;
    const std::string bytes = b.Build(&layout);
    WalkResult r = Walk(bytes, kMemo, layout);
    EXPECT_EQ(r.status, MyobRecordWalkStatus::EndMark);
    EXPECT_EQ(r.ids, (std::vector<int>{5, 3}));
    // The window gets one title and one stage text, and its upper bound is the helper's 5. A
    // position of 3 counts the two memos and the end mark, and the window is closed once.
    EXPECT_EQ(svc.progress.log.titles, (std::vector<CString>{"Progress ..."}));
    EXPECT_EQ(svc.progress.log.texts,
              (std::vector<CString>{"Stage 4 of 6 ......\n\n\rLoading data from .myo file...\n\n"}));
    EXPECT_EQ(svc.progress.log.upper, 5);
    EXPECT_EQ(svc.progress.log.pos, 3);
    EXPECT_EQ(svc.progress.log.closed, 1);
}

TEST(MyobRecordWalk, CancelAtTheFirstRecordReadsNothing)
{
    ScopedRecordingServices svc;
    // The first pump asks to cancel, and since the pump comes at the first record, no record
    // reaches the visitor.
    svc.progress.log.cancelAtPump = 1;
    MyobFileBuilder b;
    b.memo().records = {MemoRecord(5, "a"), MemoRecord(6, "b")};
    Layout layout;
    WalkResult r = Walk(b.Build(&layout), kMemo, layout);
    EXPECT_EQ(r.status, MyobRecordWalkStatus::Cancelled);
    EXPECT_TRUE(r.ids.empty());
}

// A table of many megabytes is walked with the pages behind the record being
// read given back as the walk goes: every record, read again after its pages
// went back, in and out of order, is the file's own bytes.
TEST(MyobRecordWalk, RecordsReadAgainAfterTheirPagesWentBackAreTheFilesOwnBytes)
{
    ScopedRecordingServices svc;
    MyobFileBuilder b;
    constexpr int kRecords = 40000;   // 9 MB of records, one after another
    for (int i = 1; i <= kRecords; ++i) {
        TranSpec t;
        t.id = i;
        t.a = i * 0.25;
        t.cheque = std::to_string(i);
        // Each record differs in id, amount and cheque number, so a record read from the wrong
        // bytes could not match.
        b.ctran().records.push_back(TranRecord(t));
    }
    b.ctran().levels = 1;   // 159 leaves under one index page
    Layout layout;
    const std::string bytes = b.Build(&layout);
    TempCompanyFile f(bytes);
    CMyobFile file;
    ASSERT_TRUE(file.Open(f.Path().c_str()));
    MyobIndexWalk walk;
    CString problem;
    ASSERT_EQ(WalkMyobIndex(file, int(layout.root[kCtran]), walk, problem), MyobWalkStatus::Ok);
    // The addresses come back in ascending order, exactly one per record.
    const std::vector<int> ascending = CollectRecordAddresses(walk);
    ASSERT_EQ(ascending.size(), size_t(kRecords));

    std::vector<int> shuffled = ascending;
    // A fixed permutation: each position swaps with one derived from its index, so every run
    // visits the addresses in the same scattered order.
    for (size_t i = shuffled.size() - 1; i > 0; --i)   // a fixed shuffle
        std::swap(shuffled[i], shuffled[(i * 7919) % (i + 1)]);
    std::vector<int> twice = ascending;   // in order, then from the start again
    // After a full ascending pass, the first 5000 addresses are read again after their pages have
    // been given back.
    twice.insert(twice.end(), ascending.begin(), ascending.begin() + 5000);
    std::vector<int> backwards(ascending.rbegin(), ascending.rend());
    const struct {
        const char* what;
        std::vector<int> addresses;
    } cases[] = {
        {"in order", ascending}, {"in order and again", twice}, {"shuffled", shuffled}, {"backwards", backwards}};
    for (const auto& c : cases) {
        size_t visited = 0, differing = 0;
        const MyobRecordWalkStatus status = WalkMyobRecords(
            file, MyobTable::Ctran, c.addresses, kRecords,
            [&](const MyobRecordView& v, CString&) {
                ++visited;
                if (std::string_view(reinterpret_cast<const char*>(v.bytes), size_t(v.length))
                    != std::string_view(bytes).substr(size_t(v.address), size_t(v.length)))
                    ++differing;
                return true;
            },
            problem);
        EXPECT_EQ(status, MyobRecordWalkStatus::Completed) << c.what;
        EXPECT_EQ(visited, c.addresses.size()) << c.what;
        EXPECT_EQ(differing, 0u) << c.what;
        // The whole file once more, after the walk gave its pages back.
        const unsigned char* all = file.View(0, 1);
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(all), bytes.size()), bytes) << c.what;
        // Drops every view so that the next case starts with none held.
        file.ReleaseAll();
    }
    EXPECT_TRUE(file.Intact());
}

TEST(MyobRecordWalk, TextRecordLengthsAreBoundedByTheRecordAndTheFile)
{
    ScopedRecordingServices svc;
    struct Case {
        const char* what;
        std::uint32_t length;
        MyobRecordWalkStatus status;
        const char* problem;
    };
    // A record's head is 40 bytes: 30 is shorter than the head, while 40 is allowed and holds no
    // texts. 5000 and a length with its top bit set break the length bound. 4999 stays within the
    // bound but is refused because it runs past the end of the file.
    const Case cases[] = {
        {"5000 bytes", 5000, MyobRecordWalkStatus::Damaged, "Memo String too long"},
        {"top bit set", 0x80000010u, MyobRecordWalkStatus::Damaged, "Memo String too long"},
        {"shorter than its head", 30, MyobRecordWalkStatus::Damaged, "a record is shorter than its head"},
        {"just the head", 40, MyobRecordWalkStatus::Completed, ""},
        {"past the end of the file", 4999, MyobRecordWalkStatus::Damaged, "a record lies outside the file"},
    };
    for (const Case& c : cases) {
        MyobFileBuilder b;
        b.memo().records = {MemoRecord(1, "one"), MemoRecord(2, "two")};
        Layout layout;
        std::string bytes = b.Build(&layout);
        // The last record of the file is the second memo when its pages come
        // first: move it to the end so that 4999 reaches past the file.
        const size_t at = layout.records[kMemo][1];
        // The record's length word sits 2 bytes into the record, and the second memo gets the
        // case's length.
        Put32(bytes, at + 2, c.length);
        if (c.length == 4999) {
            // A 64-byte copy of the second memo is appended and the leaf's second address is
            // pointed at it. The length word at offset 0 is then set to the new size less one, so
            // the file still passes its length check.
            const std::string rec = bytes.substr(at, 64);
            const size_t end = bytes.size();
            bytes += rec;
            Put32(bytes, layout.pages[kMemo][0] + 18 + 8, std::uint32_t(end));
            Put32(bytes, 0, std::uint32_t(bytes.size() - 1));
        }
        WalkResult r = Walk(bytes, kMemo, layout);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.problem, CString(c.problem)) << c.what;
        // The first memo is always visited before the second one is refused, and only a completed
        // walk visits both.
        EXPECT_EQ(r.ids.size(), c.status == MyobRecordWalkStatus::Completed ? 2u : 1u) << c.what;
    }
}

TEST(MyobTexts, ExtractionFollowsTheLimitsAndDropsAnOpenText)
{
    // Puts a 40-byte head of zeros before the body, since texts start after the head. keep is the
    // number of slots returned and limit is the longest text allowed.
    auto texts = [](const std::string& body, int keep, int limit) {
        std::string r(40, '\0');
        r += body;
        return ExtractRecordTexts(reinterpret_cast<const unsigned char*>(r.data()), int(r.size()), keep, limit);
    };
    // 600 bytes in one run: 555, the 556th byte dropped, then the last 44.
    std::string run(600, 'x');
    for (int i = 0; i < 600; ++i)
        run[size_t(i)] = char('a' + i % 26);
    // 600 letters and a terminator: text 0 is bytes 0 to 554, byte 555 is dropped, text 1 is the
    // 44 bytes from 556 to 599, and slots 2 to 13 are empty.
    auto t = texts(run + '\0', 14, 555);
    ASSERT_EQ(t.size(), 14u);
    EXPECT_EQ(t[0].ToStdString(), run.substr(0, 555));
    EXPECT_EQ(t[1].ToStdString(), run.substr(556));
    EXPECT_TRUE(t[2].IsEmpty());
    // More texts than kept; an open text at the end is dropped.
    t = texts(std::string("a\0b\0c\0d\0e\0", 10), 4, 555);
    EXPECT_EQ(t, (std::vector<CString>{"a", "b", "c", "d"}));
    // With no terminator at all, the open text is dropped and all four slots stay empty.
    t = texts("open", 4, 555);
    EXPECT_EQ(t, (std::vector<CString>{"", "", "", ""}));
    // Empty texts still take their slots, so the lone text lands at index 2.
    t = texts(std::string("\0\0x\0", 4), 4, 555);
    EXPECT_EQ(t, (std::vector<CString>{"", "", "x", ""}));
    // A record of length 40 or less holds no texts.
    std::string head(40, 'z');
    t = ExtractRecordTexts(reinterpret_cast<const unsigned char*>(head.data()), 40, 3, 555);
    EXPECT_EQ(t, (std::vector<CString>{"", "", ""}));
    // A length of 12, below the head's 40, still gives keep slots.
    t = ExtractRecordTexts(reinterpret_cast<const unsigned char*>(head.data()), 12, 3, 555);
    EXPECT_EQ(t.size(), 3u);
}

TEST(MyobDates, DaySerialsIn64BitsWithARangeCheck)
{
    int serial = -1;
    // These values fit a serial of Julian day less 2415019, and seconds of serial times 86400 less
    // 2209161600. This date is day 2456110, which gives serial 41091.
    ASSERT_TRUE(MyobDaySerial(JulianDay(2012, 7, 1), serial));
    EXPECT_EQ(serial, 41091);
    // 41091 times 86400 is 3550262400; less 2209161600, that gives 1341100800.
    EXPECT_EQ(MyobSecondsSince1970(serial), 1341100800.0);
    // The day after 2415019 is serial 1, exactly one day of seconds above serial 0.
    ASSERT_TRUE(MyobDaySerial(2415019 + 1, serial));
    EXPECT_EQ(MyobSecondsSince1970(serial), 86400.0 - 2209161600.0);
    // The last day of year 9999 is the highest day accepted, and the next day is refused.
    EXPECT_TRUE(MyobDaySerial(JulianDay(9999, 12, 31), serial));
    EXPECT_EQ(serial, 2958465);
    EXPECT_FALSE(MyobDaySerial(JulianDay(10000, 1, 1), serial));
    EXPECT_FALSE(MyobDaySerial(0xFFFFFFFFll, serial));   // 32-bit products would overflow here
    // Day 0 would give a negative serial, so it is refused.
    EXPECT_FALSE(MyobDaySerial(0, serial));
}

namespace {

// A progress window that notes how many times its bar had been moved when each
// pump came.
class StepsAtPumps : public IProgressService {
public:
    // Each view reports to this object, so the counts outlive the view that the walk destroys.
    std::unique_ptr<IProgressView> Create(const CString&) override { return std::make_unique<View>(*this); }
    // Every SetPos adds one, and the count is never reset.
    int steps = 0;
    // The value of steps at each Pump, in order.
    std::vector<int> stepsAtPumps;

private:
    struct View : IProgressView {
        explicit View(StepsAtPumps& o) : owner(o) {}
        void SetTitle(const CString&) override {}
        void SetText(const CString&) override {}
        void SetRange(int, int) override {}
        void SetPos(int) override { ++owner.steps; }
        // Records how far the bar had moved and never asks to cancel.
        bool Pump() override
        {
            owner.stepsAtPumps.push_back(owner.steps);
            return false;
        }
        void Close() override {}
        StepsAtPumps& owner;
    };
};

}   // namespace

// The bar moves once per record; the window is pumped at the first record and
// never more than once a record (how many records pass between two pumps
// depends on the machine's speed, so it is not counted).
TEST(MyobRecordWalk, TheWindowAdvancesPerRecordAndIsPumpedFromTheFirstRecord)
{
    ScopedRecordingServices svc;
    StepsAtPumps counting;
    MyobFileBuilder b;
    for (int i = 0; i < 2000; ++i)
        b.memo().records.push_back(MemoRecord(i + 1, "memo"));
    b.memo().levels = 1;
    Layout layout;
    const std::string bytes = b.Build(&layout);

    // The first run uses the recording service, where the bar's position wraps within the range 0
    // to 5.
    WalkResult r = Walk(bytes, kMemo, layout);
    EXPECT_EQ(r.status, MyobRecordWalkStatus::Completed);
    EXPECT_EQ(r.ids.size(), 2000u);
    EXPECT_EQ(svc.progress.log.maxPos, 5);   // the range given was 0 .. 5: the bar wraps
    // 2000 moves over 6 positions leave the bar at 2000 mod 6, which is 2.
    EXPECT_EQ(svc.progress.log.pos, 2000 % 6);

    // Puts the counting window in for a second walk, then restores the recording one, because
    // GetServices is shared by the rest of the test.
    GetServices().progress = &counting;
    r = Walk(bytes, kMemo, layout);
    GetServices().progress = &svc.progress;
    EXPECT_EQ(r.ids.size(), 2000u);
    EXPECT_EQ(counting.steps, 2000);
    std::vector<int> atRecords;   // the pumps once the records are read
    // Pumps at 0 came before any record was read, so they are left out.
    for (const int steps : counting.stepsAtPumps)
        if (steps > 0)
            atRecords.push_back(steps);
    ASSERT_FALSE(atRecords.empty());
    // The first pump after the records begin must come at the very first record.
    EXPECT_EQ(atRecords.front(), 1);
    for (size_t i = 1; i < atRecords.size(); ++i)
        EXPECT_GT(atRecords[i], atRecords[i - 1]) << "two pumps at record " << atRecords[i];
}
