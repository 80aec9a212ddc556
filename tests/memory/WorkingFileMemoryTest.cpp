// What opening a working file leaves of the process's memory, and what it asks
// of it: each open runs in a process of its own (tests/LoadProbe.h).
#include "model/ModelBuilders.h"
#include "model/SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/LargePageHeap.h"
#include "platform/RecordingServices.h"

#include "LoadProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gnu/libc-version.h>
#include <iterator>

using testbytes::CleanReportState;
using testbytes::TempFolder;

namespace {

class WorkingFileMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!loadprobe::CLibraryHeap())
            GTEST_SKIP() << "the C library's heap is not this process's allocator (sanitizers)";
        ASSERT_FALSE(folder_.path.empty());
    }
    void TearDown() override { CleanReportState(); }

    // A working file of `payees` payees of `each` transactions.
    CString SaveReport(const char* name, int payees, int each)
    {
        ScopedRecordingServices services;
        CleanReportState();
        g_nYearEnded = 2020;
        int transId = 0;
        for (int id = 1; id <= payees; ++id) {
            CCards& c = g_mapPayees[id];
            modeltest::FillValidPayee(c, id);
            for (int t = 0; t < each; ++t)
                c.AddTransaction(modeltest::MakeTran(++transId, id, 100.0 + t));
        }
        g_nLastPayeeId = payees;
        g_nLastTransId = transId;
        const CString path = folder_.File(name);
        EXPECT_TRUE(GetActiveDocument()->BaseSaveDocument(path));
        CleanReportState();
        return path;
    }

    TempFolder folder_;
};

TEST_F(WorkingFileMemoryTest, AfterAnOpenFreedMemoryIsTakenAgain)
{
    // Once a large block has been given back, the C library keeps blocks of its
    // size in its heap: a buffer taken, filled and freed again and again costs
    // new pages only the first times.  An open must leave it so.
    const CString path = SaveReport("small.quillon", 50, 4);
    const auto said = loadprobe::Run(QUILLON_WORKING_FILE_PROBE, {"rounds", path.ToStdString()});
    ASSERT_FALSE(said.empty()) << "the probe did not end normally";
    EXPECT_EQ(said.at("opened"), "yes");
    EXPECT_EQ(said.at("payees"), "50");
    // a new buffer of 4 MiB takes one fault for each of its 1,024 pages
    EXPECT_LT(std::atol(said.at("third-buffer-faults").c_str()), 256);
}

TEST_F(WorkingFileMemoryTest, UnderADataLimitAFileThatFitsOpens)
{
    // The payees of this file take about 9 MB: under a limit of four times as
    // much more than the process holds, the open asks for no more than it uses.
    const CString path = SaveReport("limit.quillon", 1500, 20);
    const auto said =
        loadprobe::Run(QUILLON_WORKING_FILE_PROBE, {"limit", path.ToStdString(), std::to_string(40 << 20)});
    ASSERT_FALSE(said.empty()) << "the probe did not end normally";
    EXPECT_EQ(said.at("opened"), "yes");
    EXPECT_EQ(said.at("payees"), "1500");
    EXPECT_EQ(said.at("message"), "(none)");
}

TEST_F(WorkingFileMemoryTest, AFileTooLargeForTheMemoryLeftIsRefusedWithItsMessage)
{
    // Wherever the memory runs out, the open ends with its message and an
    // empty report, never with the end of the program.
    const CString path = SaveReport("limit.quillon", 1500, 20);
    for (const int mib : {2, 4, 6, 8}) {
        SCOPED_TRACE(mib);
        const auto said = loadprobe::Run(QUILLON_WORKING_FILE_PROBE,
                                         {"limit", path.ToStdString(), std::to_string(size_t(mib) << 20)});
        ASSERT_FALSE(said.empty()) << "the probe did not end normally";
        EXPECT_EQ(said.at("opened"), "no");
        EXPECT_EQ(said.at("payees"), "0");
        EXPECT_EQ(said.at("message"), "Not enough memory to open the file.");
    }
}

TEST_F(WorkingFileMemoryTest, InTheProgramTheLauncherStartsTheOpenHasTheHeapInLargePages)
{
    // The launcher (app/launcher/) gives the program the C library's setting
    // where the system gives large pages on advice: the heap of a large open is
    // in large pages then, and not in the program started without it.
    std::ifstream thp(kThpEnabledFile);
    const std::string mode((std::istreambuf_iterator<char>(thp)), std::istreambuf_iterator<char>());
    int major = 0, minor = 0;
    std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor);
    if (mode.find("[madvise]") == std::string::npos || major < 2 || (major == 2 && minor < 35))
        GTEST_SKIP() << "this system gives no large pages on advice, or this C library has no setting for them";
    rlimit data{};
    if (getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY)
        GTEST_SKIP() << "under a data limit the launcher leaves the setting off";

    // installed as the program is: the launcher, and the probe where the
    // program lies beside it
    const std::string launcher = folder_.path + "/quillon";
    const std::string program = folder_.path + "/program/quillon";
    std::filesystem::create_directory(folder_.path + "/program");
    std::filesystem::copy_file(QUILLON_LAUNCHER, launcher);
    std::filesystem::copy_file(QUILLON_WORKING_FILE_PROBE, program);
    const CString path = SaveReport("large.quillon", 2000, 10);
    const struct {
        const char* what;
        std::string start;
        const char* heap;
    } cases[] = {
        {"started by the launcher", launcher, "yes"},
        {"started directly", program, "no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto said = loadprobe::Run(c.start.c_str(), {"heap", path.ToStdString()});
        ASSERT_FALSE(said.empty()) << "the probe did not end normally";
        EXPECT_EQ(said.at("opened"), "yes");
        EXPECT_EQ(said.at("payees"), "2000");
        EXPECT_EQ(said.at("heap-in-large-pages"), c.heap);
    }
}

}   // namespace
