// Readers who keep coming do not keep a save out: a save in place that waits
// for a file others read announces itself (LockTurnstile.h), and the program's
// reads that come after it wait behind it.  Another program's plain flock meets
// our saves and reads as before, and so does another program's lock of the
// whole file; where the disk has no turnstile (a network share, byte-range
// locks that fail) everything goes as without one.
#include "platform/save/LockTurnstile.h"

#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/LockWait.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <linux/magic.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "FileBeingSaved.h"
#include "SaveAccess.h"
#include "TestDisk.h"

using namespace saveaccess;

namespace {

constexpr size_t kFileSize = 100000;   // more than one write of a save in place: a read between them would see both

// The file as the save numbered `n` writes it: one letter throughout.
std::string Version(int n)
{
    return std::string(kFileSize, char('a' + n % 26));
}

bool Whole(const std::string& bytes)
{
    return bytes.size() == kFileSize && bytes.find_first_not_of(bytes[0]) == std::string::npos;
}

std::string ReadThrough(int fd)
{
    std::string bytes(kFileSize + 1, '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n <= 0)
            break;
        got += size_t(n);
    }
    bytes.resize(got);
    return bytes;
}

// The system's calls, and no hooks, once a test is done.
struct SystemCallsAfter {
    ~SystemCallsAfter()
    {
        SetAtomicFileCalls(SystemAtomicFileCalls());
        ReadLock::SetLockCallsForTests(SystemLockCalls());
        SetAtomicWriteErrorHook(nullptr);
    }
};

// A file saved in place (it has a second name) in `folder`, holding Version(0).
std::string LinkedFile(const std::string& folder)
{
    const std::string path = folder + "/report.quillon";
    SharedFolder::Put(path, Version(0), 0644, getuid(), getgid());
    EXPECT_EQ(link(path.c_str(), (folder + "/second name").c_str()), 0);
    return path;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_ino;
}

// Whether anyone holds the turnstile of `path`, seen from a descriptor of its own.
bool TurnstileHeld(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = LockTurnstile::kStart;
    range.l_len = LockTurnstile::kLength;
    const int r = fcntl(fd, F_OFD_GETLK, &range);
    close(fd);
    return r != 0 || range.l_type != F_UNLCK;
}

// How saves and reads took turns, counted in memory that a test shares with
// the savers and readers it starts (made before they are).
struct Turns {
    std::atomic<int> saves{0};   // saves done (counted once the save has returned)
    std::atomic<int> reads{0};   // reads that got the file (counted once the read holds it)
    // the most saves done while one read waited with its place, from the
    // moment it took the place until it held the file
    std::atomic<int> mostSavesWhileAReadWaited{0};
    // the most reads that got the file while one save was next, from the
    // moment it took the turnstile until it held the file
    std::atomic<int> mostReadsWhileASaveWasNext{0};
};

class SharedTurns {
public:
    SharedTurns()
        : m_turns(new (mmap(nullptr, sizeof(Turns), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Turns)
    {
    }
    ~SharedTurns() { munmap(m_turns, sizeof(Turns)); }
    SharedTurns(const SharedTurns&) = delete;
    SharedTurns& operator=(const SharedTurns&) = delete;
    Turns& operator*() const { return *m_turns; }
    Turns* operator->() const { return m_turns; }

private:
    Turns* m_turns;
};

void RaiseTo(std::atomic<int>& most, int seen)
{
    for (int was = most.load(); seen > was && !most.compare_exchange_weak(was, seen);) {
    }
}

// The system's byte-range lock call, which tells `taken` each time it takes
// the turnstile's byte `at` for `type` (F_RDLCK, F_WRLCK) on a descriptor.
std::function<int(int, int, struct flock*)> NotingTurnstile(off_t at, short type, std::function<void(int fd)> taken)
{
    return [=](int fd, int command, struct flock* range) {
        const bool noted = command == F_OFD_SETLK && range->l_start == at && range->l_type == type;
        const int r = ::fcntl(fd, command, range);
        if (r == 0 && noted)
            taken(fd);
        return r;
    };
}

struct ReaderCounts {
    int reads = 0;                 // reads made with the file's lock held
    int notTaken = 0;              // reads that gave up (in use) or went on without a lock
    int torn = 0;                  // reads that saw a file not whole
    int keptOutWithoutPlace = 0;   // reads kept out of the file that took no place among those who wait
};

// Another process of this program that reads the file `path` over and over
// as the program reads it (ReadLock), 20 ms a read, until Stop(), counting
// its turns in `turns`.  Once the constructor returns it has read the file
// once.  The child ends at its hang guard after two minutes.
class LoopingReader {
public:
    LoopingReader(const std::string& path, Turns& turns) : m_turns(turns)
    {
        if (pipe2(m_stop, O_CLOEXEC) != 0 || pipe2(m_report, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(m_stop[1]);
            close(m_report[0]);
            alarm(120);
            Loop(path);
        }
        close(m_stop[0]);
        close(m_report[1]);
        char c = 0;
        EXPECT_EQ(read(m_report[0], &c, 1), 1) << "the reader read the file once";
    }
    ~LoopingReader() { Stop(); }
    LoopingReader(const LoopingReader&) = delete;
    LoopingReader& operator=(const LoopingReader&) = delete;

    ReaderCounts Stop()
    {
        if (m_pid <= 0)
            return m_counts;
        // a word, not the pipe's end: another reader's process holds this end too
        const char c = 'S';
        EXPECT_EQ(write(m_stop[1], &c, 1), 1);
        close(m_stop[1]);
        EXPECT_EQ(read(m_report[0], &m_counts, sizeof m_counts), ssize_t(sizeof m_counts));
        int status = 0;
        EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        close(m_report[0]);
        m_pid = -1;
        return m_counts;
    }

private:
    [[noreturn]] void Loop(const std::string& path)
    {
        ReaderCounts counts;
        // the saves done when the read took its place among those who wait
        // (before that, the saves know nothing of it)
        std::optional<int> placeTakenAt;
        bool keptOut = false;
        LockCalls calls = SystemLockCalls();
        calls.fcntlLock =
            NotingTurnstile(LockTurnstile::kReadsWait, F_RDLCK, [&](int) { placeTakenAt = m_turns.saves.load(); });
        calls.flock = [&](int fd, int operation) {
            const int r = ::flock(fd, operation);
            keptOut = keptOut || (r != 0 && errno == EWOULDBLOCK);
            return r;
        };
        ReadLock::SetLockCallsForTests(calls);
        for (bool told = false;;) {
            pollfd stop{m_stop[0], POLLIN, 0};
            if (poll(&stop, 1, 0) != 0)
                break;
            {
                placeTakenAt.reset();
                keptOut = false;
                const ReadLock lock{CString(path)};
                if (keptOut && !placeTakenAt)
                    ++counts.keptOutWithoutPlace;
                if (lock.Taken() != LockTaken::Yes) {
                    ++counts.notTaken;
                    continue;
                }
                ++m_turns.reads;
                if (placeTakenAt)
                    RaiseTo(m_turns.mostSavesWhileAReadWaited, m_turns.saves.load() - *placeTakenAt);
                if (!Whole(ReadThrough(lock.Fd())))
                    ++counts.torn;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ++counts.reads;
            if (!told) {
                const char c = 'R';
                told = write(m_report[1], &c, 1) == 1;
            }
        }
        _exit(write(m_report[1], &counts, sizeof counts) == ssize_t(sizeof counts) ? 0 : 1);
    }

    Turns& m_turns;
    int m_stop[2] = {-1, -1};
    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
    ReaderCounts m_counts;
};

// A read of the program's that starts now, in another process, and gives up
// at the first pump of its wait: "taken" at once, or "waited" (its window
// opened and it was kept out).
std::string ReadComingNow(const std::string& path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(60);
        ScopedRecordingServices svc;
        svc.progress.log.cancelAtPump = 1;
        const ReadLock lock{CString(path)};
        if (lock.Taken() == LockTaken::Yes && svc.progress.log.opened == 0)
            _exit(0);
        _exit(lock.Taken() == LockTaken::InUse && svc.progress.log.opened == 1 ? 1 : 2);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return "(the read did not end)";
    switch (WEXITSTATUS(status)) {
    case 0:
        return "taken";
    case 1:
        return "waited";
    default:
        return "(something else)";
    }
}

// Whether another program's plain `flock -s` on `path` gets the file now.
bool PlainSharedLockGetsIn(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool in = flock(fd, LOCK_SH | LOCK_NB) == 0;
    close(fd);
    return in;
}

// Another process of this program that saves the file `path` in place
// `saves` times back to back, as a user who saves again and again, counting
// its turns in `turns`.  Wait() gives the number of saves refused (in use, or
// any other failure).  The child ends at its hang guard after ten minutes.
class LoopingSaver {
public:
    LoopingSaver(const std::string& path, int saves, int seed, Turns& turns)
    {
        m_pid = fork();
        if (m_pid == 0) {
            alarm(600);
            ScopedRecordingServices svc;
            // the reads that had got the file when the save became next, on its descriptor
            std::optional<int> nextAt;
            int nextOn = -1;
            AtomicFileCalls calls = SystemAtomicFileCalls();
            calls.fcntlLock = NotingTurnstile(LockTurnstile::kStart, F_WRLCK, [&](int fd) {
                nextAt = turns.reads.load();
                nextOn = fd;
            });
            calls.flock = [&](int fd, int operation) {
                const int r = ::flock(fd, operation);
                if (r == 0 && (operation & LOCK_EX) && nextAt && fd == nextOn) {
                    RaiseTo(turns.mostReadsWhileASaveWasNext, turns.reads.load() - *nextAt);
                    nextAt.reset();
                }
                return r;
            };
            SetAtomicFileCalls(calls);
            int refused = 0;
            for (int n = 1; n <= saves; ++n) {
                if (Named(WriteFileAtomically(CString(path), Version(seed + n))) != "saved")
                    ++refused;
                ++turns.saves;
            }
            _exit(std::min(refused, 250));
        }
    }
    ~LoopingSaver() { Wait(); }
    LoopingSaver(const LoopingSaver&) = delete;
    LoopingSaver& operator=(const LoopingSaver&) = delete;

    int Wait()
    {
        if (m_pid > 0) {
            int status = 0;
            EXPECT_EQ(waitpid(m_pid, &status, 0), m_pid);
            m_refused = WIFEXITED(status) ? WEXITSTATUS(status) : -1;   // -1: the child did not end by itself
            m_pid = -1;
        }
        return m_refused;
    }

private:
    pid_t m_pid = -1;
    int m_refused = -1;
};

}   // namespace

// Many savers and readers at once, on a machine that may be busy with other
// work: a turn that comes late is not a lock kept out, so these tests wait as
// long as a hang guard would (what is tested is the outcome, never the time).
class LongLockWait {
public:
    LongLockWait() { SetLockWaitSecondsForTests(60); }
    ~LongLockWait() { SetLockWaitSecondsForTests(0); }
    LongLockWait(const LongLockWait&) = delete;
    LongLockWait& operator=(const LongLockWait&) = delete;
};

// Two of the program's readers that take the file's shared lock back to back,
// each before the other has let go, and fifty saves in place: every save gets
// the file within its wait, and no read sees a file half saved.
TEST(LockTurnstile, EverySaveGetsTheFileWhileReadersKeepComing)
{
    const LongLockWait longWait;
    const struct {
        const char* what;
        std::optional<TestDisk::Kind> disk;   // none: the test's own folder
        int saves;
    } cases[] = {
        {"a folder of the disk the tests run on", std::nullopt, 50},
        {"tmpfs", TestDisk::Kind::Tmpfs, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<TestDisk> disk;
        SharedFolder shared;
        std::string folder = shared.Path();
        if (c.disk) {
            disk.emplace(*c.disk, 16 << 20);
            if (!disk->Ready()) {
                std::cout << "[ skipped  ] " << c.what << ": " << disk->Why() << "\n";
                continue;
            }
            folder = disk->Path();
        }
        ScopedRecordingServices svc;
        const std::string path = LinkedFile(folder);
        const ino_t inode = InodeOf(path);
        const SharedTurns turns;
        LoopingReader first(path, *turns);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));   // half a read apart
        LoopingReader second(path, *turns);
        for (int n = 1; n <= c.saves; ++n) {
            const SaveResult r = WriteFileAtomically(CString(path), Version(n));
            ASSERT_EQ(Named(r), "saved") << "save " << n << " of " << c.saves;
            ++turns->saves;
        }
        for (LoopingReader* reader : {&first, &second}) {
            const ReaderCounts counts = reader->Stop();
            EXPECT_GT(counts.reads, 0);
            EXPECT_EQ(counts.torn, 0);
        }
        // a read that waited let through at most the save under way (LockTurnstile.h)
        EXPECT_LE(turns->mostSavesWhileAReadWaited, 1) << "a read passed over";
        EXPECT_EQ(InodeOf(path), inode);   // saved in place
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(CString(folder + "/second name"), bytes));
        EXPECT_EQ(bytes, Version(c.saves));
        EXPECT_FALSE(TurnstileHeld(path));
    }
}

// Saves and reads take turns: two users saving one file back to back, beside
// two of the program's readers.  A waiting save does not shut the readers out
// (a read that has waited keeps its place as a save does), nor do the reads
// keep the saves out: no read and no save is refused.
//
// However slow the machine, the turns are counted, not timed.  Once a read
// has taken its place, no save that comes after it gets the turnstile, so
// each user finishes at most the save already under way (holding the file,
// next, or counted late): at most two saves while a read waits.  While a
// save is next, no read gets the file (a read takes the file only while it
// holds the turnstile for reading, which keeps the save from being next):
// only reads counted late, one for each reader, show up.
TEST(LockTurnstile, SavesBackToBackAndReadsTakeTurnsAndNoneIsRefused)
{
    const LongLockWait longWait;
    ScopedRecordingServices svc;
    SharedFolder shared;
    const std::string path = LinkedFile(shared.Path());
    const ino_t inode = InodeOf(path);
    const SharedTurns turns;
    LoopingReader first(path, *turns);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));   // half a read apart
    LoopingReader second(path, *turns);
    constexpr int kSavesEach = 150;
    LoopingSaver saverA(path, kSavesEach, 0, *turns);
    LoopingSaver saverB(path, kSavesEach, 13, *turns);
    EXPECT_EQ(saverA.Wait(), 0) << "saves of the first user refused";
    EXPECT_EQ(saverB.Wait(), 0) << "saves of the second user refused";
    for (LoopingReader* reader : {&first, &second}) {
        const ReaderCounts counts = reader->Stop();
        EXPECT_GT(counts.reads, 0);
        EXPECT_EQ(counts.notTaken, 0) << "reads refused";
        EXPECT_EQ(counts.keptOutWithoutPlace, 0);
        EXPECT_EQ(counts.torn, 0);
    }
    EXPECT_LE(turns->mostSavesWhileAReadWaited, 2) << "a read passed over";
    EXPECT_LE(turns->mostReadsWhileASaveWasNext, 2) << "a save passed over";
    EXPECT_EQ(InodeOf(path), inode);   // saved in place
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(CString(path), bytes));
    EXPECT_TRUE(Whole(bytes));
    EXPECT_FALSE(TurnstileHeld(path));
}

// Another program's plain flock, shared or exclusive, keeps our save and our
// read waiting as it always did, and is itself kept out only by our flock:
// while our save waits, another program's shared lock still gets the file
// (our own reads wait behind the save).  Another program's lock of the whole
// file (fcntl, lockf), which covers the turnstile, keeps nothing of ours
// waiting.  Whichever way the wait ends, the turnstile is let go.
TEST(LockTurnstile, AnotherProgramsLocksMeetOurSavesAndReadsAsBefore)
{
    SystemCallsAfter restore;
    enum Ours { Save, Read };
    enum Theirs { PlainShared, PlainExclusive, WholeFileWrite, WholeFileRead };
    const struct {
        const char* what;
        Ours ours;
        Theirs theirs;
        int letGoAtPump;   // 0: held all the while
        const char* outcome;
        bool waited;
    } cases[] = {
        {"our save, their flock -s let go at the third pump", Save, PlainShared, 3, "saved", true},
        {"our save, their flock -x held all the while", Save, PlainExclusive, 0, "in use", true},
        {"our read, their flock -x let go at the second pump", Read, PlainExclusive, 2, "taken", true},
        {"our read, their flock -s held all the while", Read, PlainShared, 0, "taken", false},
        {"our save, their lock of the whole file for writing", Save, WholeFileWrite, 0, "saved", false},
        {"our save, their lock of the whole file for reading", Save, WholeFileRead, 0, "saved", false},
        {"our read, their lock of the whole file for writing", Read, WholeFileWrite, 0, "taken", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder dir;
        const std::string path = LinkedFile(dir.Path());
        int theirs = open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(theirs, 0);
        if (c.theirs == PlainShared || c.theirs == PlainExclusive) {
            ASSERT_EQ(flock(theirs, (c.theirs == PlainShared ? LOCK_SH : LOCK_EX) | LOCK_NB), 0);
        } else {
            struct flock whole {};
            whole.l_type = c.theirs == WholeFileWrite ? F_WRLCK : F_RDLCK;
            whole.l_whence = SEEK_SET;
            ASSERT_EQ(fcntl(theirs, F_OFD_SETLK, &whole), 0);
        }
        ScopedRecordingServices svc;
        std::string readComing, plainComing;
        svc.progress.log.onPump = [&](int pump) {
            if (pump == 1 && c.ours == Save) {
                readComing = ReadComingNow(path);
                plainComing = PlainSharedLockGetsIn(path) ? "gets in" : "kept out";
            }
            if (pump == c.letGoAtPump) {
                close(theirs);
                theirs = -1;
            }
        };
        std::string outcome;
        if (c.ours == Save) {
            outcome = Named(WriteFileAtomically(CString(path), Version(1)));
        } else {
            const ReadLock lock{CString(path)};
            outcome = lock.Taken() == LockTaken::Yes ? "taken" : lock.InUse() ? "in use" : "no locks";
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(svc.progress.log.opened, c.waited ? 1 : 0);
        if (c.ours == Save && c.waited) {
            // our read coming waits behind our save; their plain flock -s meets it as before
            EXPECT_EQ(readComing, "waited");
            EXPECT_EQ(plainComing, c.theirs == PlainShared ? "gets in" : "kept out");
        }
        if (theirs >= 0)
            close(theirs);
        EXPECT_FALSE(TurnstileHeld(path));
        EXPECT_EQ(ReadComingNow(path), "taken");
    }
}

// Where the disk is a network share (NFS and SMB keep flock as a byte-range
// lock over the whole file, with which the turnstile would collide), is of a
// kind not known to be local, or takes no byte-range lock, there is no
// turnstile: no byte-range lock is taken (or, where they fail, tried again),
// and saves and reads wait for each other and for other programs as without
// one.  A local disk has one.
TEST(LockTurnstile, WhereTheDiskHasNoTurnstileEverythingGoesAsWithoutOne)
{
    SystemCallsAfter restore;
    constexpr long kFuse = 0x65735546;
    const struct {
        const char* what;
        long diskKind;      // what fstatfs says (0: the truth)
        int lockError;      // errno of every byte-range lock (0: none)
        bool turnstile;     // the disk has one
        int triesPerWait;   // byte-range locks tried by each wait for the file (-1: any number)
    } cases[] = {
        {"NFS", NFS_SUPER_MAGIC, 0, false, 0},
        {"SMB", SMB2_SUPER_MAGIC, 0, false, 0},
        {"CIFS", CIFS_SUPER_MAGIC, 0, false, 0},
        {"FUSE", kFuse, 0, false, 0},
        {"byte-range locks not kept", 0, ENOLCK, false, 1},
        {"byte-range locks not known", 0, EINVAL, false, 1},
        {"tmpfs", TMPFS_MAGIC, 0, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder dir;
        const std::string path = LinkedFile(dir.Path());
        int byteRangeTries = 0;
        LockCalls calls = SystemLockCalls();
        calls.fstatfs = [&](int fd, struct statfs* disk) {
            const int r = ::fstatfs(fd, disk);
            if (c.diskKind != 0)
                disk->f_type = c.diskKind;
            return r;
        };
        calls.fcntlLock = [&](int fd, int command, struct flock* range) {
            if (command == F_OFD_SETLK && range->l_type != F_UNLCK)
                ++byteRangeTries;
            if (c.lockError == 0)
                return ::fcntl(fd, command, range);
            errno = c.lockError;
            return -1;
        };
        AtomicFileCalls saveCalls = SystemAtomicFileCalls();
        saveCalls.fstatfs = calls.fstatfs;
        saveCalls.fcntlLock = calls.fcntlLock;
        SetAtomicFileCalls(saveCalls);
        ReadLock::SetLockCallsForTests(calls);

        // our save waits for another program's read, and our read coming
        // meanwhile waits behind it only where there is a turnstile
        {
            ScopedRecordingServices svc;
            int theirs = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(theirs, LOCK_SH | LOCK_NB), 0);
            std::string readComing;
            svc.progress.log.onPump = [&](int pump) {
                if (pump == 1)
                    readComing = ReadComingNow(path);
                if (pump == 2) {
                    close(theirs);
                    theirs = -1;
                }
            };
            EXPECT_EQ(Named(WriteFileAtomically(CString(path), Version(1))), "saved");
            EXPECT_EQ(svc.progress.log.opened, 1);
            EXPECT_EQ(readComing, c.turnstile ? "waited" : "taken");
            if (theirs >= 0)
                close(theirs);
        }
        // our save cancelled while another program saves
        {
            ScopedRecordingServices svc;
            svc.progress.log.cancelAtPump = 2;
            beingsaved::HeldLock theirs(path, LOCK_EX);
            EXPECT_EQ(Named(WriteFileAtomically(CString(path), Version(2))), "in use");
        }
        // our read waits for another program's save
        {
            ScopedRecordingServices svc;
            int theirs = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(theirs, LOCK_EX | LOCK_NB), 0);
            svc.progress.log.onPump = [&](int pump) {
                if (pump == 2) {
                    close(theirs);
                    theirs = -1;
                }
            };
            const ReadLock lock{CString(path)};
            EXPECT_EQ(lock.Taken(), LockTaken::Yes);
            EXPECT_EQ(svc.progress.log.opened, 1);
            EXPECT_EQ(ReadThrough(lock.Fd()), Version(1));
            if (theirs >= 0)
                close(theirs);
        }
        // three waits here (the read coming ran in a process of its own)
        if (c.triesPerWait >= 0) {
            EXPECT_EQ(byteRangeTries, 3 * c.triesPerWait);
        } else {
            EXPECT_GT(byteRangeTries, 3);
        }
        EXPECT_FALSE(TurnstileHeld(path));
    }
}
