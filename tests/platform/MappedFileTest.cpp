// A mapped file that another program shortens while it is read: the lost pages
// read as zeros instead of ending the process, the reader learns of it from
// Intact(), and the process's own bus-error handling is as it was afterwards.
#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TempFiles {
public:
    TempFiles()
    {
        static int counter = 0;
        m_dir = std::filesystem::temp_directory_path()
                / ("quillon-mapped-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_dir);
    }
    ~TempFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

private:
    std::filesystem::path m_dir;
};

// Bytes that differ from page to page, none of them 0.
std::string Pattern(size_t size)
{
    std::string s(size, 'x');
    for (size_t i = 0; i < size; ++i)
        s[i] = char('A' + (i / 4096) % 26);
    return s;
}

void ShortenFromAnotherThread(const std::string& path, off_t size)
{
    std::thread other([&] { EXPECT_EQ(::truncate(path.c_str(), size), 0); });
    other.join();
}

void PreviousHandler(int) {}

}   // namespace

TEST(MappedFile, AFileShortenedWhileMappedReadsAsZerosAndIsNotIntact)
{
    TempFiles files;
    const std::string bytes = Pattern(10 * 4096);
    const std::string cutPath = files.Write("cut.bin", bytes);
    const std::string keptPath = files.Write("kept.bin", bytes);

    CMappedFile cut, kept;
    ASSERT_EQ(cut.Open(cutPath.c_str()), CMappedFile::Status::Ok);
    ASSERT_EQ(kept.Open(keptPath.c_str()), CMappedFile::Status::Ok);
    EXPECT_TRUE(cut.Intact());
    ShortenFromAnotherThread(cutPath, 3 * 4096 + 100);

    // Every byte is read, those past the cut as zeros.
    const std::string_view seen = cut.Bytes();
    ASSERT_EQ(seen.size(), bytes.size());
    EXPECT_EQ(seen.substr(0, 3 * 4096 + 100), std::string_view(bytes).substr(0, 3 * 4096 + 100));
    for (size_t i = 4 * 4096; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], '\0') << i;
    EXPECT_FALSE(cut.Intact());

    // The other file is untouched.
    EXPECT_EQ(kept.Bytes(), bytes);
    EXPECT_TRUE(kept.Intact());

    // A cut within the last page is no fault, but the file is shorter.
    const std::string tailPath = files.Write("tail.bin", bytes);
    CMappedFile tail;
    ASSERT_EQ(tail.Open(tailPath.c_str()), CMappedFile::Status::Ok);
    ShortenFromAnotherThread(tailPath, off_t(bytes.size()) - 10);
    EXPECT_FALSE(tail.Intact());
    // A file that grows is still whole as far as the reader is concerned.
    const std::string grownPath = files.Write("grown.bin", bytes);
    CMappedFile grown;
    ASSERT_EQ(grown.Open(grownPath.c_str()), CMappedFile::Status::Ok);
    std::ofstream(grownPath, std::ios::binary | std::ios::app) << "more";
    EXPECT_TRUE(grown.Intact());
}

TEST(MappedFile, ManyThreadsReadFilesShortenedUnderThem)
{
    TempFiles files;
    const std::string bytes = Pattern(8 * 4096);
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(files.Write("f" + std::to_string(i), bytes));
    std::atomic<int> notIntact{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 8; ++i) {
        readers.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                std::ofstream(paths[size_t(i)], std::ios::binary | std::ios::trunc) << bytes;
                CMappedFile file;
                if (file.Open(paths[size_t(i)].c_str()) != CMappedFile::Status::Ok)
                    return;
                const bool shorten = (i + round) % 2 == 0;
                if (shorten)
                    EXPECT_EQ(::truncate(paths[size_t(i)].c_str(), 4096), 0);
                unsigned long sum = 0;
                for (const char c : file.Bytes())
                    sum += static_cast<unsigned char>(c);
                EXPECT_GT(sum, 0u);
                if (!file.Intact())
                    ++notIntact;
                EXPECT_EQ(file.Intact(), !shorten);
            }
        });
    }
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(notIntact.load(), 80);
}

TEST(MappedFile, ThePreviousBusErrorHandlerIsBackWhenTheLastFileCloses)
{
    struct sigaction mine {};
    mine.sa_handler = PreviousHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGBUS, &mine, &before), 0);

    TempFiles files;
    const std::string path = files.Write("a.bin", Pattern(4096));
    {
        CMappedFile a, b;
        ASSERT_EQ(a.Open(path.c_str()), CMappedFile::Status::Ok);
        ASSERT_EQ(b.Open(path.c_str()), CMappedFile::Status::Ok);
        struct sigaction during {};
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, &PreviousHandler);
        a.Close();
        ASSERT_EQ(sigaction(SIGBUS, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, &PreviousHandler);   // b is still open
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(SIGBUS, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, &PreviousHandler);
    EXPECT_EQ(after.sa_flags & SA_SIGINFO, 0);

    // An empty file maps nothing and needs no handler.
    const std::string empty = files.Write("empty.bin", "");
    CMappedFile e;
    ASSERT_EQ(e.Open(empty.c_str()), CMappedFile::Status::Ok);
    EXPECT_TRUE(e.Bytes().empty());
    EXPECT_TRUE(e.Intact());
    ASSERT_EQ(sigaction(SIGBUS, &before, nullptr), 0);
}

TEST(MappedFile, ABusErrorElsewhereIsLeftToThePreviousHandler)
{
    // A mapping of our own, not opened through CMappedFile, shortened under us
    // while a CMappedFile is open: the fault goes to the handler that was there.
    EXPECT_EXIT(
        {
            TempFiles files;
            const std::string guarded = files.Write("guarded.bin", Pattern(4096));
            const std::string other = files.Write("other.bin", Pattern(4 * 4096));
            CMappedFile open;
            if (open.Open(guarded.c_str()) != CMappedFile::Status::Ok)
                std::_Exit(2);
            FILE* f = std::fopen(other.c_str(), "rb");
            void* p = mmap(nullptr, 4 * 4096, PROT_READ, MAP_PRIVATE, fileno(f), 0);
            if (::truncate(other.c_str(), 0) != 0)
                std::_Exit(3);
            volatile char c = static_cast<const char*>(p)[2 * 4096];
            (void)c;
            std::_Exit(0);
        },
        // killed by the signal, or stopped by the sanitizer's own handler
        [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }, "");
}
