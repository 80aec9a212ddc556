// What a tab-delimited import leaves of the process's memory, and what it asks
// of it: each import runs in a process of its own (tests/LoadProbe.h).
#include "import/TabTestFiles.h"

#include "LoadProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A file of `payees` rows.
std::string TabFileOf(int payees)
{
    std::string file = tabtest::HeadingRows();
    for (int i = 1; i <= payees; ++i)
        file += tabtest::JoinRow(tabtest::EntityRow(std::to_string(i), "Payee number " + std::to_string(i)));
    return file;
}

class TabImportMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!loadprobe::CLibraryHeap())
            GTEST_SKIP() << "the C library's heap is not this process's allocator (sanitizers)";
        ASSERT_FALSE(dir_.Path().empty());
    }
    tabtest::ScratchDir dir_;
};

TEST_F(TabImportMemoryTest, AfterAnImportFreedMemoryIsTakenAgain)
{
    // Once a large block has been given back, the C library keeps blocks of its
    // size in its heap: a buffer taken, filled and freed again and again costs
    // new pages only the first times.  An import must leave it so.
    const std::string path = dir_.Write("small.txt", TabFileOf(50));
    const auto said = loadprobe::Run(QUILLON_TAB_IMPORT_PROBE, {"rounds", path});
    ASSERT_FALSE(said.empty()) << "the probe did not end normally";
    EXPECT_EQ(said.at("imported"), "50");
    // a new buffer of 4 MiB takes one fault for each of its 1,024 pages
    EXPECT_LT(std::atol(said.at("third-buffer-faults").c_str()), 256);
}

TEST_F(TabImportMemoryTest, UnderADataLimitAFileThatFitsIsImportedAndOneThatDoesNotIsRefused)
{
    // The payees of this file take about 11 MB.
    const std::string path = dir_.Write("limit.txt", TabFileOf(10000));
    const struct {
        int mib;
        const char* imported;
        const char* noMemory;
        const char* payees;
    } cases[] = {
        // over three times as much more than the process holds: the import
        // asks for no more than it uses
        {40, "10000", "no", "10000"},
        {2, "0", "yes", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mib);
        const auto said =
            loadprobe::Run(QUILLON_TAB_IMPORT_PROBE, {"limit", path, std::to_string(size_t(c.mib) << 20)});
        ASSERT_FALSE(said.empty()) << "the probe did not end normally";
        EXPECT_EQ(said.at("imported"), c.imported);
        EXPECT_EQ(said.at("no-memory"), c.noMemory);
        EXPECT_EQ(said.at("payees"), c.payees);
    }
}

}   // namespace
