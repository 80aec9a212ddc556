// Damaged working files: every truncation point and a few hundred seeded byte
// flips of a valid file.  Each is refused cleanly or loads; a refused file never
// leaves part of a report behind, and never crashes (the suite runs under the
// sanitizers).
#include "OwnMemory.h"
#include "SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

using testbytes::CleanReportState;

namespace {

// What a load of a file of a few kilobytes may add to the process's memory at
// its peak, the sanitizers' own bookkeeping included.
constexpr std::int64_t kMostGrowthKb = 8 * 1024;

std::string ValidWorkingFile()
{
    CleanReportState();
    g_nYearEnded = 2020;
    g_strYearEnded = "2020";
    g_strSenderName = "Sender \xC9tienne";
    g_strPayerName = "Payer Pty Ltd";
    g_strC01Summary = std::string(300, 's');   // a three-byte prefix
    for (int id = 1; id <= 3; ++id) {
        CCards& p = g_mapPayees[id];
        p.m_nPayeeId = id;
        p.m_strEntityName = CString::Formatted("Payee %d \xE9", id);
        p.m_strAbn = "51824753556";
        p.m_dSpare1 = 0.5 * id;
        p.m_strGrantYear = "2019";
        for (int t = 0; t < id; ++t) {
            Ctran tran;
            tran.m_nTransId = id * 10 + t;
            tran.m_nPayeeId = id;
            tran.m_dGross = 100.25 * t;
            tran.m_strMemo = "memo";
            tran.m_strInclude = "1";
            p.AddTransaction(tran);
        }
    }
    g_nLastPayeeId = 3;
    g_nLastTransId = 32;
    return GetActiveDocument()->SaveToBytes();
}

// An open that fails leaves an empty, untitled report, whatever was there before.
void ExpectEmptyUntitled(const char* what, size_t at)
{
    EXPECT_TRUE(g_mapPayees.empty()) << what << " " << at;
    EXPECT_EQ(0, g_nYearEnded) << what << " " << at;
    EXPECT_EQ("", g_strSenderName) << what << " " << at;
    EXPECT_EQ("", g_strPayerName) << what << " " << at;
    EXPECT_EQ("", g_strC01Summary) << what << " " << at;
    EXPECT_EQ("untitled", GetActiveDocument()->GetTitle()) << what << " " << at;
    EXPECT_FALSE(GetActiveDocument()->IsModified()) << what << " " << at;
}

// A report to lose: the start-up open reads without a reset first.
void PutPreviousReport()
{
    CleanReportState();
    g_nYearEnded = 1999;
    g_mapPayees[999].m_nPayeeId = 999;
}

TEST(WorkingFileRobustnessTest, EveryTruncationIsRefusedWithAnEmptyReport)
{
    ScopedRecordingServices svc;
    const std::string valid = ValidWorkingFile();
    for (size_t len = 0; len < valid.size(); ++len) {   // an empty file as well
        PutPreviousReport();
        svc.messages.shown.clear();
        ASSERT_FALSE(GetActiveDocument()->LoadFromBytes(valid.substr(0, len))) << len;
        ASSERT_EQ(1u, svc.messages.shown.size()) << len;
        ExpectEmptyUntitled("truncated at", len);
        if (HasFailure())
            break;
    }
    // The whole file still loads.
    PutPreviousReport();
    ASSERT_TRUE(GetActiveDocument()->LoadFromBytes(valid));
    EXPECT_EQ(2020, g_nYearEnded);
    EXPECT_EQ(4u, g_mapPayees.size());   // the start-up open keeps what was there
    CleanReportState();
}

TEST(WorkingFileRobustnessTest, SeededByteFlipsLoadOrAreRefusedCleanly)
{
    ScopedRecordingServices svc;
    const std::string valid = ValidWorkingFile();
    std::mt19937 rng(20260613);
    std::uniform_int_distribution<size_t> pos(0, valid.size() - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = valid;
        const int flips = 1 + round % 3;
        size_t first = 0;
        for (int f = 0; f < flips; ++f) {
            const size_t at = pos(rng);
            first = f == 0 ? at : first;
            damaged[at] = static_cast<char>(damaged[at] ^ mask(rng));
        }
        CleanReportState();
        svc.messages.shown.clear();
        if (!GetActiveDocument()->LoadFromBytes(damaged)) {
            ++refused;
            EXPECT_EQ(1u, svc.messages.shown.size()) << round;
            ExpectEmptyUntitled("flipped at", first);
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(refused, 0);
    CleanReportState();
}

// A count read from a damaged file is not believed beyond the bytes that
// follow it: the memory the process holds at its peak, from the kernel's
// record, rises by little more than the file's size whatever the count says.
TEST(WorkingFileRobustnessTest, FlipsInTheCountsNeverAllocateWildly)
{
    // Every byte of the payee count and of the first transaction count set to FF.
    ScopedRecordingServices svc;
    const std::string valid = ValidWorkingFile();
    const size_t payeeCountAt = 13 + 172 * 4;   // after the mark and the ints
    std::int64_t mostKb = 0;
    for (size_t at = payeeCountAt; at < valid.size() && at < payeeCountAt + 400; ++at) {
        std::string damaged = valid;
        damaged[at] = '\xFF';
        CleanReportState();
        bool loaded = true;
        const std::int64_t kb = ownmemory::GrowthKb([&] { loaded = GetActiveDocument()->LoadFromBytes(damaged); });
        mostKb = std::max(mostKb, kb);
        EXPECT_LT(kb, kMostGrowthKb) << "FF at " << at;
        if (!loaded)
            ExpectEmptyUntitled("FF at", at);
        if (HasFailure())
            break;
    }
    RecordProperty("most_memory_growth_kb", int(mostKb));
    CleanReportState();
}

}   // namespace
