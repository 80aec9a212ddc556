// The tab-delimited import (its Browse check and the run) and the MYOB load
// given files that are not of their kind, however large: each is refused
// having taken little of the file and little memory (tests/HostileInput.h),
// far from reading the whole file.
#include "import/MyobLoad.h"
#include "import/TabFile.h"
#include "import/TabImportRun.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/MappedFile.h"
#include "platform/RecordingServices.h"

#include "HostileInput.h"
#include "MyobTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

using namespace myobtest;

namespace {

const char* const kNotThirty =
    "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using "
    "importtemplateR5.xls from our website \n\nSee Help for more information.";

// The measure itself: it sees a reader that takes the whole file, through its
// mapping or through read(), that copies it, or that keeps memory; and a reader
// that looks at the first page only costs next to nothing.
TEST(HostileMeasure, SeesWhatAReaderTakes)
{
    hostile::Files files;
    std::string path = files.Sparse("greedy.bin", 0);
    // larger than what the measure allows of it, and than a copy may grow
    const std::int64_t size = (std::max(hostile::FileLimitKb(path), hostile::kPeakLimitKb) + 16 * 1024) * 1024;
    path = files.Sparse("greedy.bin", size, "head");
    volatile char sink = 0;
    const auto mapped = [&](const std::function<void(std::string_view)>& use) {
        return [&path, use] {
            CMappedFile file;
            ASSERT_EQ(file.Open(path.c_str()), CMappedFile::Status::Ok);
            use(file.Bytes());
        };
    };

    const hostile::Cost firstPage = hostile::Measure(path, mapped([&](std::string_view b) { sink = b[0]; }));
    EXPECT_LT(firstPage.fileKb, firstPage.fileLimitKb);
    EXPECT_LT(firstPage.peakGrowthKb, hostile::kPeakLimitKb);
    EXPECT_LT(firstPage.anonGrowthKb, hostile::kAnonLimitKb);

    const hostile::Cost touched = hostile::Measure(path, mapped([&](std::string_view b) {
                                                       for (size_t i = 0; i < b.size(); i += 4096)
                                                           sink = b[i];
                                                   }));
    EXPECT_GT(touched.fileKb, touched.fileLimitKb);

    const hostile::Cost copied = hostile::Measure(path, mapped([&](std::string_view b) {
                                                      const std::string copy(b);
                                                      sink = copy[copy.size() / 2];
                                                  }));
    EXPECT_GT(copied.peakGrowthKb, hostile::kPeakLimitKb);

    const hostile::Cost read = hostile::Measure(path, [&] {
        const int fd = ::open(path.c_str(), O_RDONLY);
        std::vector<char> buffer(1 << 20);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(::read(fd, buffer.data(), buffer.size()), ssize_t(buffer.size()));
        ::close(fd);
    });
    EXPECT_GE(read.readKb, 8 * 1024);
    EXPECT_GE(read.fileKb, 8 * 1024);

    std::string kept;
    const hostile::Cost keeps = hostile::Measure(path, [&] { kept.assign(std::size_t(96) << 20, 'x'); });
    EXPECT_GT(keeps.anonGrowthKb, hostile::kAnonLimitKb);
    (void)sink;
}

TEST(TabHostileInput, BrowseAndRunRefuseOtherKindsAtOnce)
{
    ScopedRecordingServices svc;
    hostile::Files files;
    const std::string heading = "h\nh\nh\nh\n";
    const struct {
        std::string what, path;
        const char* browseMessage;
    } cases[] = {
        {"2 GB sparse zeros", files.Sparse("zeros.txt", hostile::kTwoGigabytes), kNotThirty},
        {"2 GB after headings", files.Sparse("head.txt", hostile::kTwoGigabytes, heading), kNotThirty},
        {"2 GB of one endless line", files.Sparse("line.txt", hostile::kTwoGigabytes, std::string(3 << 20, 'x')),
         kNotThirty},
        {"device", hostile::kDevice, "ERROR: Cannot open file"},
        {"small zeros", files.Zeros("small.txt", 4096), kNotThirty},
    };
    for (const auto& c : cases) {
        ResetReport();
        svc.messages.shown.clear();
        svc.files.answers = {c.path.c_str()};
        CTabImportForm form;
        form.Init();
        hostile::ExpectCheap(hostile::Measure(c.path, [&] { form.OnBrowse(); }), c.what + " browse");
        EXPECT_TRUE(form.m_strPath.IsEmpty()) << c.what;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.browseMessage}) << c.what;

        // The run itself, as Load would start it had the file changed since Browse.
        CMappedFile file;
        if (file.Open(c.path.c_str()) != CMappedFile::Status::Ok) {
            EXPECT_EQ(c.path, hostile::kDevice);
            continue;
        }
        g_nYearEnded = 2019;
        TabImportResult result;
        hostile::ExpectCheap(hostile::Measure(c.path, [&] { result = RunTabImport(file.Bytes()); }), c.what + " run");
        EXPECT_TRUE(result.damaged) << c.what;
        EXPECT_EQ(result.imported, 0) << c.what;
        EXPECT_TRUE(g_mapPayees.empty()) << c.what;
    }
}

TEST(TabHostileInput, ADamagedFileAddsNothingEvenAfterGoodRows)
{
    ScopedRecordingServices svc;
    ResetReport();
    g_nYearEnded = 2019;
    std::string row = "7";
    for (int i = 1; i < kTabColumnCount; ++i)
        row += "\t";
    std::string bytes = "h\nh\nh\nh\n" + row + "\n" + row + "\n" + std::string("bad\0row\n", 8);
    const TabImportResult result = RunTabImport(bytes);
    EXPECT_TRUE(result.damaged);
    EXPECT_EQ(result.imported, 0);
    EXPECT_TRUE(g_mapPayees.empty());
    EXPECT_EQ(g_nLastPayeeId, 0);
    EXPECT_EQ(g_nLastTransId, 0);
    FinishTabImport(result);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNotThirty});
}

TEST(TabNumbers, AmountsAtTheirLimits)
{
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"-2147483648", true, INT_MIN},
        {"2147483647", true, INT_MAX},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"000000000000015", true, 15},
        {"-0000000000002147483648", true, INT_MIN},
        {"00000000000", true, 0},
        {"12345678901", false, 0},
        {"-", false, 0},
        {"+", false, 0},
        {"1 5", false, 0},
        {"", true, 0},
    };
    for (const auto& c : cases) {
        int v = -1;
        EXPECT_EQ(ReadTabWholeNumber(c.text, 10, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// A company file of 2 GB, sparse: the sample company's tables with the file's
// length word set to match.
std::string BigCompany(hostile::Files& files, const std::string& name, std::string bytes)
{
    const std::uint32_t word = std::uint32_t(hostile::kTwoGigabytes - 1);
    Put32(bytes, 0, word);
    return files.Sparse(name, hostile::kTwoGigabytes, bytes);
}

TEST(MyobHostileInput, RefusedAtOnceWhateverTheSize)
{
    hostile::Files files;
    MyobFileBuilder b = SampleCompany();
    b.memo().levels = 2;
    b.memo().leafCapacity = 1;
    Layout layout;
    const std::string sound = b.Build(&layout);
    const std::vector<size_t>& memoPages = layout.pages[kMemo];   // leaves first, the root last
    const size_t root = memoPages.back();

    // Overlapping pages: the root names pages 64 bytes apart, every one across
    // the next, as far as the file reaches.
    std::string overlapping = sound;
    Put8(overlapping, root + 8, 252);
    for (int i = 0; i < 252; ++i) {
        Put32BE(overlapping, root + 14 + 8 * size_t(i), std::uint32_t(i + 1) * 256);
        Put32(overlapping, root + 18 + 8 * size_t(i), std::uint32_t(memoPages[0] + 64 * size_t(i + 1)));
    }
    // Looping pages: the root's children name the root again.
    std::string looping = sound;
    for (size_t k = 0; k + 1 < memoPages.size(); ++k) {
        const size_t page = memoPages[k];
        if (sound[page + 17] != 0)
            continue;   // a leaf
        Put32(looping, page + 18, std::uint32_t(root));
    }
    Put8(looping, root + 8, 2);
    Put32(looping, root + 26, std::uint32_t(root));

    const struct {
        std::string what, path;
    } cases[] = {
        {"2 GB sparse zeros", files.Sparse("zeros.myo", hostile::kTwoGigabytes)},
        {"2 GB overlapping index pages", BigCompany(files, "overlap.myo", overlapping)},
        {"2 GB looping index pages", BigCompany(files, "loop.myo", looping)},
        {"device", hostile::kDevice},
        {"small zeros", files.Zeros("small.myo", 8192)},
    };
    for (const auto& c : cases) {
        ScopedRecordingServices svc;
        PrepareReportBeforeLoad(c.path.c_str());
        const std::string before = ReportFingerprint(false);
        MyobLoadResult result = MyobLoadResult::Completed;
        hostile::ExpectCheap(hostile::Measure(c.path, [&] { result = RunMyobLoad(c.path.c_str(), 2013); }), c.what);
        EXPECT_EQ(result, MyobLoadResult::Failed) << c.what;
        EXPECT_EQ(svc.messages.Texts().size(), 1u) << c.what;
        EXPECT_EQ(ReportFingerprint(false), before) << c.what;
    }
}

}   // namespace
