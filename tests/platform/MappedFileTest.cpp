// A mapped file that another program shortens or rewrites while it is read:
// the lost pages read as zeros instead of ending the process, and the reader
// learns what became of the file from Verify().  The bus-error guard answers
// only faults on its own mappings: every other bus error ends the process, or
// reaches the handler that was there before, as it would without the guard.
#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include "ShortenedFile.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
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
    ~TempFiles() { RemoveNow(); }
    // Removes the folder and its files now: files open or mapped stay as they
    // are.  A death test's child calls it before it ends, as nothing of its
    // own is destroyed then.
    void RemoveNow()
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

}   // namespace

TEST(MappedFile, AFileShortenedWhileMappedReadsAsZerosAndIsShortened)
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
    EXPECT_EQ(cut.Verify(), CMappedFile::Integrity::Shortened);
    EXPECT_FALSE(cut.Intact());

    // The other file is untouched.
    EXPECT_EQ(kept.Bytes(), bytes);
    EXPECT_EQ(kept.Verify(), CMappedFile::Integrity::Intact);
}

TEST(MappedFile, WhatAnotherProgramDoesToAnOpenFileIsSeen)
{
    using I = CMappedFile::Integrity;
    const std::string bytes = Pattern(3 * 4096);
    std::string other = bytes;
    other[5000] = 'z';
    const struct {
        const char* what;
        void (*action)(const std::string& path, const std::string& other);
        I expected;
    } cases[] = {
        {"left alone", [](const std::string&, const std::string&) {}, I::Intact},
        {"truncated and written again to the same length, one byte differing",
         [](const std::string& path, const std::string& other) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
         },
         I::Changed},
        {"its own bytes written over it in place",
         [](const std::string& path, const std::string&) {
             const int fd = ::open(path.c_str(), O_RDWR);
             ASSERT_GE(fd, 0);
             char first = 0;
             EXPECT_EQ(::pread(fd, &first, 1, 0), 1);
             EXPECT_EQ(::pwrite(fd, &first, 1, 0), 1);
             ::close(fd);
         },
         I::Changed},
        {"grown", [](const std::string& path, const std::string&) { std::ofstream(path, std::ios::app) << "more"; },
         I::Changed},
        {"its times set back",
         [](const std::string& path, const std::string&) {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
         },
         I::Changed},
        {"cut by ten bytes",
         [](const std::string& path, const std::string&) { EXPECT_EQ(::truncate(path.c_str(), 3 * 4096 - 10), 0); },
         I::Shortened},
        // What is read is still the old file, but the name holds another now.
        {"replaced under its name by another file",
         [](const std::string& path, const std::string& other) {
             std::ofstream(path + ".new", std::ios::binary) << other;
             EXPECT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
         },
         I::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFiles files;
        const std::string path = files.Write("f.bin", bytes);
        CMappedFile file;
        ASSERT_EQ(file.Open(path.c_str()), CMappedFile::Status::Ok);
        std::thread writer([&] { c.action(path, other); });
        writer.join();
        EXPECT_EQ(file.Verify(), c.expected);
        EXPECT_EQ(file.Intact(), c.expected == I::Intact);
    }
}

namespace {

bool Before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec CoarseNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

}   // namespace

TEST(MappedFile, AFileIsReadOnlyOnceTheClockHasPassedItsStamps)
{
    // When the reader gets the file, the clock the file system stamps with is
    // past the file's stamps: whatever writes the file afterwards leaves other
    // stamps, however soon it comes.
    const struct {
        const char* what;
        std::int64_t ahead;   // nanoseconds the modification time is set ahead of the clock
        bool passed;          // the clock is past the stamps once the file is open
        time_t at = 0;        // else the modification time set to this second
    } cases[] = {
        {"written just now", 0, true},
        {"stamped a moment ahead of the clock", 200000000, true},
        // set by hand, or by another machine's clock: not waited for
        {"stamped an hour ahead of the clock", 3600 * std::int64_t(1000000000), false},
        {"stamped in the year 2400", 0, false, time_t(13569465600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFiles files;
        const std::string path = files.Write("f.bin", Pattern(4096));
        if (c.at != 0) {
            const timespec times[2] = {{0, UTIME_OMIT}, {c.at, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        } else if (c.ahead > 0) {
            const timespec now = CoarseNow();
            const std::int64_t at = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + c.ahead;
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000000000), long(at % 1000000000)}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        int opened = 0;
        CMappedFile::SetOpenHookForTests([&](const CString&) {
            ++opened;
            const timespec now = CoarseNow();
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(Before(st.st_mtim, now), c.passed);
            EXPECT_TRUE(Before(st.st_ctim, now));
        });
        CMappedFile file;
        EXPECT_EQ(file.Open(path.c_str()), CMappedFile::Status::Ok);
        CMappedFile::SetOpenHookForTests({});
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(file.Intact());
    }
}

TEST(MappedFile, AFileAnotherProgramKeepsWritingIsOpenedAsChanged)
{
    // On a file system of whole-second stamps, a file written every fifth of a
    // second never has stamps old enough to tell a later write from: the open
    // stops waiting for them, and the file counts as changed while it was
    // read.  One written once and left alone is intact.
    using Way = shortened::ScopedKeptWriting::Way;
    const struct {
        const char* what;
        bool keptWriting;
        Way way;
    } cases[] = {
        {"appended to", true, Way::Append},
        {"written in place", true, Way::InPlace},
        {"written once and left alone", false, Way::Append},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFiles files;
        const std::string path = files.Write("f.bin", Pattern(3 * 4096));
        CMappedFile file;
        {
            shortened::ScopedKeptWriting writer(path, c.way);
            if (!c.keptWriting)
                writer.Stop();
            ASSERT_EQ(file.Open(path.c_str()), CMappedFile::Status::Ok);
            EXPECT_FALSE(writer.GaveUp()) << "the open waited until the writer stopped";
        }
        EXPECT_EQ(file.Verify(), c.keptWriting ? CMappedFile::Integrity::Changed : CMappedFile::Integrity::Intact);
        EXPECT_EQ(file.Bytes().substr(0, 3 * 4096), Pattern(3 * 4096));
    }
}

namespace {

// Stamps counted as whole seconds, and this machine's clock behind the file's
// by `lag` nanoseconds, for the life of the scope.  With `cut`, the stamps
// also read as whole seconds, as a share gives them; else they keep the
// fractions this machine gives them.
class ScopedStampClock {
public:
    explicit ScopedStampClock(std::int64_t lag = 0, bool cut = false)
    {
        CMappedFile::SetStampStepForTests(2000000000);
        CMappedFile::SetClockLagForTests(lag);
        CMappedFile::SetWholeSecondStampsForTests(cut);
    }
    ~ScopedStampClock()
    {
        CMappedFile::SetWholeSecondStampsForTests(false);
        CMappedFile::SetClockLagForTests(0);
        CMappedFile::SetStampStepForTests(0);
    }
    ScopedStampClock(const ScopedStampClock&) = delete;
    ScopedStampClock& operator=(const ScopedStampClock&) = delete;
};

// Sets the file's modification time `ahead` nanoseconds ahead of the clock,
// as touch -d does; its change time is now.
void SetModifiedAhead(const std::string& path, std::int64_t ahead)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t at = std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + ahead;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(at / 1000000000), long(at % 1000000000)}};
    EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// What a reader finds: the file's integrity once it has read every byte, and
// whether those bytes are `expected`.
struct ReadOutcome {
    CMappedFile::Integrity integrity = CMappedFile::Integrity::Changed;
    bool whole = false;
};
ReadOutcome ReadThrough(const std::string& path, const std::string& expected)
{
    CMappedFile file;
    if (file.Open(path.c_str()) != CMappedFile::Status::Ok)
        return {};
    const bool whole = file.Bytes() == expected;
    return {file.Verify(), whole};
}

}   // namespace

TEST(MappedFile, AFileStampedAheadOfTheClockIsNotWaitedForAndOpensWhole)
{
    // On a file system of whole-second stamps, stamps that lie more than a
    // second ahead of this machine's clock when the file is first looked at
    // are not waited for (set by hand, as touch -d does, with the change time
    // now; or every stamp set by a share whose clock runs well off): the open
    // decides on them at once, however near they come while it waits for the
    // file's other stamp.  Left alone, the file is intact and whole; written
    // while it is read, it is still refused.
    using I = CMappedFile::Integrity;
    constexpr std::int64_t kMs = 1000000;
    const std::int64_t aheadMs[] = {1500, 2000, 2500, 3000, 3500, 4000, 5000};
    const std::string bytes = Pattern(3 * 4096);
    TempFiles files;

    // Set by hand: each file opened by a reader of its own, all at once.
    {
        ScopedStampClock wholeSeconds;
        std::vector<std::thread> readers;
        for (const std::int64_t ahead : aheadMs) {
            readers.emplace_back([&, ahead] {
                SCOPED_TRACE("modified " + std::to_string(ahead) + " ms ahead, set by hand");
                const std::string path = files.Write("hand" + std::to_string(ahead), bytes);
                SetModifiedAhead(path, ahead * kMs);
                const ReadOutcome read = ReadThrough(path, bytes);
                EXPECT_EQ(read.integrity, I::Intact);
                EXPECT_TRUE(read.whole);
            });
        }
        for (std::thread& t : readers)
            t.join();
    }
    // Stamped by a share whose clock runs fast.
    for (const std::int64_t ahead : aheadMs) {
        SCOPED_TRACE("every stamp " + std::to_string(ahead) + " ms ahead, from a fast clock");
        const std::string path = files.Write("share" + std::to_string(ahead), bytes);
        ScopedStampClock fast(ahead * kMs);
        const ReadOutcome read = ReadThrough(path, bytes);
        EXPECT_EQ(read.integrity, I::Intact);
        EXPECT_TRUE(read.whole);
    }

    // Written while it is read: refused all the same.
    std::string other = bytes;
    other[5000] = 'z';
    const shortened::ReadDamage rewritten{"rewritten to the same length", 0}, cut{"cut by ten bytes", -10};
    const struct {
        bool byHand;   // else from a fast clock
        std::int64_t aheadMs;
        shortened::ReadDamage damage;
        I expected;
    } changed[] = {
        {true, 2000, rewritten, I::Changed},
        {true, 3000, cut, I::Shortened},
        {false, 2000, cut, I::Shortened},
        {false, 3000, rewritten, I::Changed},
    };
    for (const auto& c : changed) {
        SCOPED_TRACE(std::string(c.damage.what) + ", " + std::to_string(c.aheadMs) + " ms ahead"
                     + (c.byHand ? ", set by hand" : ", from a fast clock"));
        const std::string path = files.Write("changed", bytes);
        ScopedStampClock clock(c.byHand ? 0 : c.aheadMs * kMs);
        if (c.byHand)
            SetModifiedAhead(path, c.aheadMs * kMs);
        const auto damage = shortened::DamageOnOpen(c.damage, other);
        EXPECT_EQ(ReadThrough(path, bytes).integrity, c.expected);
        EXPECT_EQ(damage->cuts, 1);
    }
}

namespace {

// Waits until this machine's clock has begun its next second, and the coarse
// clock the file system stamps with too.
void WaitForTheNextSecond()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t until = 1000000000 - now.tv_nsec + 20000000;
    const timespec pause{time_t(until / 1000000000), long(until % 1000000000)};
    ::nanosleep(&pause, nullptr);
}

}   // namespace

TEST(MappedFile, AFileStampedUpToASecondAheadOfTheClockIsWaitedFor)
{
    // On a file system of whole-second stamps, a stamp up to a second ahead of
    // this machine's clock when the file is first looked at is waited for, as
    // any recent stamp: a share whose clock runs that much fast gives a write
    // by another program in the same second as the stamps seen at the open
    // those same stamps, and only after the wait does such a write show.  Two
    // files are opened at once, each by a reader of its own: one left alone is
    // intact and whole; the other is written over in place while it is read.
    // On the share, both are written at the start of a second of its clock,
    // and the stamps are read as it keeps them, whole seconds: the write during
    // the read comes in that same second unless the open waits.
    using I = CMappedFile::Integrity;
    constexpr std::int64_t kMs = 1000000;
    const struct {
        bool byHand;   // the modification time set ahead, as touch -d does; else every stamp from a fast share
        std::int64_t aheadMs;
    } clocks[] = {{true, 600}, {true, 1000}, {false, 600}, {false, 1000}};
    const std::string bytes = Pattern(3 * 4096);
    std::string other = bytes;
    other[5000] = 'z';
    TempFiles files;
    for (const auto& c : clocks) {
        SCOPED_TRACE(std::to_string(c.aheadMs) + " ms ahead" + (c.byHand ? ", set by hand" : ", on a fast share"));
        const std::string name = (c.byHand ? "hand" : "share") + std::to_string(c.aheadMs);
        ScopedStampClock clock(c.byHand ? 0 : c.aheadMs * kMs, !c.byHand);
        if (!c.byHand)
            WaitForTheNextSecond();
        const std::string alone = files.Write(name + "-alone", bytes);
        const std::string written = files.Write(name + "-written", bytes);
        if (c.byHand) {
            SetModifiedAhead(alone, c.aheadMs * kMs);
            SetModifiedAhead(written, c.aheadMs * kMs);
        }
        std::atomic<int> writes{0};
        CMappedFile::SetOpenHookForTests([&](const CString& path) {
            if (path.GetString() != written)
                return;
            const int fd = ::open(written.c_str(), O_WRONLY);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::pwrite(fd, other.data(), other.size(), 0), ssize_t(other.size()));
            ::close(fd);
            ++writes;
        });
        ReadOutcome aloneRead, writtenRead;
        std::thread aloneReader([&] { aloneRead = ReadThrough(alone, bytes); });
        std::thread writtenReader([&] { writtenRead = ReadThrough(written, bytes); });
        aloneReader.join();
        writtenReader.join();
        CMappedFile::SetOpenHookForTests({});
        EXPECT_EQ(aloneRead.integrity, I::Intact);
        EXPECT_TRUE(aloneRead.whole);
        EXPECT_EQ(writes.load(), 1);
        EXPECT_EQ(writtenRead.integrity, I::Changed);
    }
}

TEST(MappedFile, ManyThreadsReadFilesShortenedUnderThem)
{
    TempFiles files;
    const std::string bytes = Pattern(8 * 4096);
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i)
        paths.push_back(files.Write(std::string("f").append(std::to_string(i)), bytes));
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
                if (shorten) {
                    EXPECT_EQ(::truncate(paths[size_t(i)].c_str(), 4096), 0);
                }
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

TEST(MappedFile, HundredsOfFilesOpenAtOnceAreEachGuarded)
{
    TempFiles files;
    const std::string bytes = Pattern(2 * 4096);
    std::vector<std::string> paths;
    std::vector<CMappedFile> open(300);
    for (size_t i = 0; i < open.size(); ++i) {
        paths.push_back(files.Write("f" + std::to_string(i), bytes));
        ASSERT_EQ(open[i].Open(paths[i].c_str()), CMappedFile::Status::Ok) << i;
    }
    const std::set<size_t> cut = {3, 100, 299};
    for (const size_t i : cut)
        ShortenFromAnotherThread(paths[i], 100);
    for (size_t i = 0; i < open.size(); ++i) {
        const std::string_view seen = open[i].Bytes();
        ASSERT_EQ(seen.size(), bytes.size());
        if (cut.count(i)) {
            EXPECT_EQ(seen.substr(4096), std::string(4096, '\0')) << i;
            EXPECT_EQ(open[i].Verify(), CMappedFile::Integrity::Shortened) << i;
        } else {
            EXPECT_EQ(seen, bytes) << i;
            EXPECT_EQ(open[i].Verify(), CMappedFile::Integrity::Intact) << i;
        }
    }
}

// ---------------------------------------------------------------- the rest of the process's bus errors
//
// Each case runs in a child process of its own, started afresh (the
// "threadsafe" style), so that the guard is installed there by the case's
// first open, over the disposition the case sets up first (and not over the
// sanitizer's own handler, whatever ASAN_OPTIONS says).

namespace {

// Each case's children (death tests, run afresh in processes of their own)
// keep their files in a temporary folder of the case's own, which must be
// empty again when the case ends: a child's end runs no destructor, so it
// removes its files itself (TempFiles::RemoveNow).
class MappedFileBusError : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (!GTEST_FLAG_GET(internal_run_death_test).empty())
            return;   // a child: it keeps its files where the case said
        const char* was = std::getenv("TMPDIR");
        m_tmpdirWas = was ? std::optional<std::string>(was) : std::nullopt;
        std::string folder = (std::filesystem::temp_directory_path() / "quillon-death-XXXXXX").string();
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_folder = folder;
        setenv("TMPDIR", m_folder.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_folder.empty())
            return;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{}) << "left behind by the children";
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        if (m_tmpdirWas)
            setenv("TMPDIR", m_tmpdirWas->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    std::string m_folder;
    std::optional<std::string> m_tmpdirWas;
};

// In the child: the disposition of SIGBUS before the first open, and no core
// file from a process that is meant to end.
void StartChild(const struct sigaction& action)
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    sigaction(SIGBUS, &action, nullptr);
}

void StartChild(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    StartChild(action);
}

// A file of its own, mapped apart from CMappedFile and cut to nothing: the
// address of a lost page.
const volatile char* LostPageOfAnotherMapping(TempFiles& files)
{
    const std::string path = files.Write("other.bin", Pattern(4 * 4096));
    const int fd = ::open(path.c_str(), O_RDONLY);
    void* p = mmap(nullptr, 4 * 4096, PROT_READ, MAP_PRIVATE, fd, 0);
    if (fd < 0 || p == MAP_FAILED || ::truncate(path.c_str(), 0) != 0)
        std::_Exit(90);
    return static_cast<const volatile char*>(p) + 2 * 4096;
}

void OpenOrExit(CMappedFile& file, const std::string& path)
{
    if (file.Open(path.c_str()) != CMappedFile::Status::Ok)
        std::_Exit(91);
}

const volatile char* g_faultAddress = nullptr;

void PlainHandler(int sig)
{
    std::_Exit(sig == SIGBUS ? 40 : 49);
}

// Exits with 41 for a fault on g_faultAddress, 42 for a signal this process
// sent; 48 when the handler was not called as its action asked (SIGUSR1 in its
// mask, its arguments).
void InfoHandler(int sig, siginfo_t* info, void*)
{
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    if (sig != SIGBUS || !info || sigismember(&mask, SIGUSR1) != 1)
        std::_Exit(48);
    if (info->si_code == BUS_ADRERR && info->si_addr == g_faultAddress)
        std::_Exit(41);
    if (info->si_code == SI_USER && info->si_pid == getpid())
        std::_Exit(42);
    std::_Exit(47);
}

struct sigaction g_reporterPrevious;

// A crash reporter installed over the guard: it says so and hands the signal
// on to the handler it found, as such reporters do.
void Reporter(int sig, siginfo_t* info, void* context)
{
    static const char text[] = "reporter saw a bus error\n";
    [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
    if ((g_reporterPrevious.sa_flags & SA_SIGINFO) && g_reporterPrevious.sa_handler != SIG_DFL
        && g_reporterPrevious.sa_handler != SIG_IGN)
        g_reporterPrevious.sa_sigaction(sig, info, context);
}

}   // namespace

TEST_F(MappedFileBusError, ABusErrorSentByAProcessEndsIt)
{
    // Sent with kill, raise or sigqueue, while a file is open and after the
    // last one is closed, to a process whose disposition was the default.
    for (const bool stillOpen : {true, false}) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(stillOpen ? "open, " : "closed, ") + std::to_string(way));
            EXPECT_EXIT(
                {
                    StartChild(SIG_DFL);
                    TempFiles files;
                    CMappedFile file;
                    OpenOrExit(file, files.Write("a.bin", Pattern(4096)));
                    files.RemoveNow();
                    if (!stillOpen)
                        file.Close();
                    if (way == 0)
                        ::kill(getpid(), SIGBUS);
                    else if (way == 1)
                        ::raise(SIGBUS);
                    else
                        ::sigqueue(getpid(), SIGBUS, sigval{});
                    std::_Exit(0);
                },
                ::testing::KilledBySignal(SIGBUS), "");
        }
    }
}

TEST_F(MappedFileBusError, AFaultOnAnotherMappingEndsTheProcess)
{
    // The default disposition, with a file open and after the last close; and
    // an ignored one, which a fault does not heed.
    for (const auto handler : {SIG_DFL, SIG_IGN}) {
        for (const bool stillOpen : {true, false}) {
            SCOPED_TRACE(std::string(handler == SIG_IGN ? "ignored, " : "default, ") + (stillOpen ? "open" : "closed"));
            EXPECT_EXIT(
                {
                    StartChild(handler);
                    TempFiles files;
                    CMappedFile file;
                    OpenOrExit(file, files.Write("a.bin", Pattern(4096)));
                    if (!stillOpen)
                        file.Close();
                    const volatile char* lost = LostPageOfAnotherMapping(files);
                    files.RemoveNow();
                    [[maybe_unused]] const char c = *lost;
                    std::_Exit(0);
                },
                ::testing::KilledBySignal(SIGBUS), "");
        }
    }
}

TEST_F(MappedFileBusError, AHandlerInstalledBeforeTheFirstOpenStillRuns)
{
    // A plain handler for a fault; one that asked for the signal's details
    // (and SIGUSR1 blocked while it runs) for a fault and for a sent signal.
    const struct {
        const char* what;
        bool info;
        bool sent;
        int exitCode;
    } cases[] = {
        {"plain handler, fault", false, false, 40},
        {"plain handler, sent", false, true, 40},
        {"handler with details, fault", true, false, 41},
        {"handler with details, sent", true, true, 42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                struct sigaction action {};
                sigemptyset(&action.sa_mask);
                if (c.info) {
                    action.sa_sigaction = InfoHandler;
                    action.sa_flags = SA_SIGINFO;
                    sigaddset(&action.sa_mask, SIGUSR1);
                } else {
                    action.sa_handler = PlainHandler;
                }
                StartChild(action);
                TempFiles files;
                CMappedFile file;
                OpenOrExit(file, files.Write("a.bin", Pattern(4096)));
                g_faultAddress = LostPageOfAnotherMapping(files);
                files.RemoveNow();
                if (c.sent) {
                    ::kill(getpid(), SIGBUS);
                } else {
                    [[maybe_unused]] const char ch = *g_faultAddress;
                }
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(c.exitCode), "");
    }
}

TEST_F(MappedFileBusError, AnIgnoredBusErrorStaysIgnored)
{
    // Sent while a file is open, after the last close and after the next open.
    EXPECT_EXIT(
        {
            StartChild(SIG_IGN);
            TempFiles files;
            const std::string path = files.Write("a.bin", Pattern(4096));
            {
                CMappedFile file;
                OpenOrExit(file, path);
                ::kill(getpid(), SIGBUS);
            }
            ::kill(getpid(), SIGBUS);
            CMappedFile again;
            OpenOrExit(again, path);
            files.RemoveNow();
            ::kill(getpid(), SIGBUS);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(MappedFileBusError, AHandlerInstalledOverTheGuardHandsOnWithoutLooping)
{
    // A crash reporter is installed while a file is open, and hands every bus
    // error on to the guard.  With the next file: a page lost from it still
    // reads as zeros, and a fault elsewhere ends the process after the
    // reporter has seen it, without the two handing it to each other.
    EXPECT_EXIT(
        {
            StartChild(SIG_DFL);
            TempFiles files;
            const std::string first = files.Write("first.bin", Pattern(4096));
            const std::string second = files.Write("second.bin", Pattern(3 * 4096));
            CMappedFile a;
            OpenOrExit(a, first);
            struct sigaction reporter {};
            reporter.sa_sigaction = Reporter;
            reporter.sa_flags = SA_SIGINFO;
            sigemptyset(&reporter.sa_mask);
            sigaction(SIGBUS, &reporter, &g_reporterPrevious);
            a.Close();

            CMappedFile b;
            OpenOrExit(b, second);
            if (::truncate(second.c_str(), 100) != 0)
                std::_Exit(92);
            const char lost = b.Bytes()[2 * 4096];
            if (lost != 0 || b.Verify() != CMappedFile::Integrity::Shortened)
                std::_Exit(93);
            const volatile char* elsewhere = LostPageOfAnotherMapping(files);
            files.RemoveNow();
            [[maybe_unused]] const char c = *elsewhere;
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "reporter saw a bus error\n(.|\n)*reporter saw a bus error");
}
