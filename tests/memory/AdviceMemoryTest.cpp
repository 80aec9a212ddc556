// What the all-payee advice run leaves of the process's memory: the run goes
// in a process of its own (tests/LoadProbe.h).
#include "LoadProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

class AdviceMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!loadprobe::CLibraryHeap())
            GTEST_SKIP() << "the C library's heap is not this process's allocator (sanitizers)";
    }

    // The probe's lines after a run over `payees` payees, which wrote them all.
    static std::map<std::string, std::string> Run(int payees)
    {
        const auto said = loadprobe::Run(QUILLON_ADVICE_RUN_PROBE, {std::to_string(payees)});
        EXPECT_FALSE(said.empty()) << "the probe did not end normally";
        if (said.empty())
            return said;
        EXPECT_EQ(said.at("advices"), std::to_string(payees));
        EXPECT_EQ(said.at("message"), std::to_string(payees) + " PDF files created in " + said.at("folder"));
        return said;
    }
};

TEST_F(AdviceMemoryTest, DuringTheRunTheMemoryAnAdviceFreesIsTakenAgainByTheNext)
{
    // Each advice takes and frees some hundreds of kilobytes.  Where the heap
    // handed them back to the system after every advice, each advice would cost
    // new pages (about 90 page faults); kept, the later advices cost next to none.
    const auto twenty = Run(20);
    const auto hundredTwenty = Run(120);
    ASSERT_FALSE(twenty.empty());
    ASSERT_FALSE(hundredTwenty.empty());
    const long more = std::atol(hundredTwenty.at("run-faults").c_str()) - std::atol(twenty.at("run-faults").c_str());
    EXPECT_LT(more, 100 * 5) << "page faults of the 100 advices more";
}

TEST_F(AdviceMemoryTest, AfterAnAllPayeeRunFreedMemoryIsTakenAgain)
{
    // Once a large block has been given back, the C library keeps blocks of its
    // size in its heap: a buffer taken, filled and freed again and again costs
    // new pages only the first times.  An advice run must leave it so: how it
    // keeps the memory its advices free while it runs may not end that for good.
    const auto said = Run(20);
    ASSERT_FALSE(said.empty());
    // a new buffer of 4 MiB takes one fault for each of its 1,024 pages
    EXPECT_LT(std::atol(said.at("third-buffer-faults").c_str()), 256);
}

}   // namespace
