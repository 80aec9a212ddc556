// Saves: several programs saving into one folder at once, and what one save
// costs, each figure beside a baseline measured in the same run.
//
// Several programs at once: 10,000 saves by default, by four processes saving
// over and over and by programs started one after another that each make their
// first save there (and so clear the folder's leftovers), while two more
// processes clear leftovers in a loop.  Prints how many saves failed (the
// goal: none) and the temporary files left at the end (none).
//
// Then the cost of one save (milliseconds, the median of the runs; the ratio
// is the figure over its baseline; the two are measured turn about, each
// starting as often first as second):
//   in place    WriteFileAtomically of a file with a second name (so saved in
//               place) of 1, 20 and 60 MB, the new version 1% longer or shorter
//               than the old, beside doing by hand what the save in place of
//               the program's previous version did for the same bytes, in its
//               own pieces of 64 KiB, with a separate copy beside the file:
//               the copy's room reserved, the copy made, flushed and named,
//               the folder flushed, the new bytes' room reserved, the mark set
//               and flushed, the new bytes written and cut and flushed, the
//               mark taken off and flushed, the copy removed and the folder
//               flushed.  Those are the previous save's disk steps alone, bare
//               of what both saves do besides (the path walk, the plan, the
//               lock, the checks) and of the new save's checksum of the old
//               bytes: the goal is a ratio within a tenth of them (the tail
//               the save copies to is the same bytes the copy was).
//               On the folder's disk and, for the superuser, on a btrfs disk
//               of its own (tests/TestDisk.h), where the tail is a clone and
//               the save should cost far less than the copy by hand;
//   knowing the file read   a save of 1 MB with a SaveTarget whose `opened` is
//               the file as last written, beside the same save without it, by
//               rename and in place: the goal is that remembering and
//               comparing costs nothing measurable (at most 1.05);
//   by rename   a save by rename of 1 MB (which takes the file's lock before
//               the rename) beside a new file written, flushed and renamed
//               over the old one and the folder flushed, by hand: the goal is
//               that the rest of the save costs little beside that (at most
//               1.1).
// Then saves and reads taking turns: two processes saving one file (saved in
// place) back to back, 100 times each, beside two processes reading it over
// and over as the program reads (ReadLock, the file held 5 ms a read) until the
// saves are done: the saves and reads refused ("in use": the goal is none),
// and the longest and median wait of a save (the whole save) and of a read
// (its lock), beside the same run with the turnstile alone, as before reads
// and saves that waited kept a place (the bytes "reads wait" and "saves wait"
// taken and asked of as though free; a save still does not go before the save
// that is next).
// A save in place also walks the path, plans, locks, checksums the old bytes
// and takes the new bytes whole before it writes (the working file's are
// made piece by piece).
// Every save's bytes are read back and checked (outside the times).  A disk
// that takes no save in place (no lock, no mark) is said and passed over.  The
// exit status is 0 only where no save failed.
//
//   bench_saves [saves] [folder] [--runs N]   (default: 10000 saves in a new
//                                              folder in /tmp; 5 runs)
//   bench_saves --turns [folder]               (saves and reads taking turns alone)
#include "BenchProcess.h"
#include "ConcurrentSaves.h"
#include "TestDisk.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/LockTurnstile.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace benchproc;

namespace {

constexpr size_t kMB = 1000 * 1000;
constexpr size_t kCopyPiece = size_t(1) << 20;   // the bytes of one read and write of the copy by hand
constexpr int kSmallPerRun = 5;                  // saves in place of 1 MB a run, each way
constexpr int kKnownPerRun = 10;                 // saves of 1 MB a run, each way, of the rows of small differences
constexpr std::uint64_t kBtrfsSize = std::uint64_t(1) << 30;

// `size` bytes that differ with `seed` (and compress to nothing).
std::string Bytes(size_t size, std::uint64_t seed)
{
    std::string bytes(size, '\0');
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t at = 0; at < size; at += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(bytes.data() + at, &x, std::min<size_t>(8, size - at));
    }
    return bytes;
}

bool WriteAllAt(int fd, const char* data, size_t size, off_t at)
{
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, at + off_t(done));
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Flushes the file system the folder is on, so that each save starts with
// nothing of another left to write.
void Settle(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

bool HoldsExactly(const std::string& path, const std::string& bytes)
{
    std::string back;
    return ReadWholeFile(CString(path), back) && back == bytes;
}

// The baseline of a save in place: what the save in place of the program's
// previous version did, with its separate copy, by hand and in its own pieces
// of 64 KiB: the copy's room reserved, the old bytes copied to a new file
// beside the file, flushed, given their name and the folder flushed; room for
// the new bytes reserved past the file's end; the mark set and flushed; the
// new bytes written over the file, the file cut and flushed; the mark taken
// off and flushed; the copy removed and the folder flushed.
bool InPlaceByHand(const std::string& folder, const std::string& path, const std::string& bytes)
{
    constexpr size_t kPreviousPiece = 1 << 16;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    const char tempName[] = ".bench-copy-making", copyName[] = ".bench-copy";
    const int copy = dir < 0 ? -1 : openat(dir, tempName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && copy >= 0;
    struct stat st {};
    ok = ok && fstat(fd, &st) == 0 && (st.st_size == 0 || fallocate(copy, 0, 0, st.st_size) == 0);
    std::vector<char> piece(kPreviousPiece);
    for (off_t at = 0; ok;) {
        const ssize_t n = pread(fd, piece.data(), piece.size(), at);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAllAt(copy, piece.data(), size_t(n), at);
        at += n;
    }
    ok = ok && fsync(copy) == 0;
    if (copy >= 0)
        close(copy);
    ok = ok && renameat(dir, tempName, dir, copyName) == 0 && fsync(dir) == 0;
    ok = ok && (bytes.empty() || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) == 0);
    const char markName[] = "user.bench-mark";
    const std::string mark = "a mark naming the copy, who saved and when";
    ok = ok && fsetxattr(fd, markName, mark.data(), mark.size(), 0) == 0 && fsync(fd) == 0;
    for (size_t done = 0; ok && done < bytes.size(); done += kPreviousPiece)
        ok = WriteAllAt(fd, bytes.data() + done, std::min(kPreviousPiece, bytes.size() - done), off_t(done));
    ok = ok && ftruncate(fd, off_t(bytes.size())) == 0 && fsync(fd) == 0;
    ok = ok && fremovexattr(fd, markName) == 0 && fsync(fd) == 0;
    ok = dir >= 0 && unlinkat(dir, copyName, 0) == 0 && ok;
    ok = ok && fsync(dir) == 0;
    if (fd >= 0)
        close(fd);
    if (dir >= 0)
        close(dir);
    return ok;
}

// The baseline of a save by rename: a new file written, flushed and renamed
// over the old one, and the folder flushed, by hand.
bool RenameByHand(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const char newName[] = ".bench-new";
    const int fd = dir < 0 ? -1 : openat(dir, newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && WriteAllAt(fd, bytes.data(), bytes.size(), 0) && fsync(fd) == 0;
    if (fd >= 0)
        ok = close(fd) == 0 && ok;
    ok = ok && renameat(dir, newName, dir, name.c_str()) == 0 && fsync(dir) == 0;
    if (dir >= 0)
        close(dir);
    return ok;
}

// `ok`, with a word on stderr where a save by hand of `path` failed.
bool Said(bool ok, const std::string& path)
{
    if (!ok)
        std::fprintf(stderr, "a save by hand of %s failed: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

// One way of saving a file under measure: writes `bytes` over it; false where
// that failed.
using Way = std::function<bool(const std::string& bytes)>;

// Times `a` and `b` turn about, `samples` times each, each writing the bytes
// the file does not hold now (the two versions in turn, so that each way
// writes each version as often), the folder's disk settled before each and
// the file checked after it.  False where a save failed or left other bytes.
bool TimePair(const std::string& folder, const std::string& path, const std::string versions[2], const Way& a,
              const Way& b, int samples, std::vector<double>& timesA, std::vector<double>& timesB)
{
    int holds = 0;
    const auto once = [&](const Way& way, std::vector<double>& times) {
        const std::string& bytes = versions[1 - holds];
        Settle(folder);
        const Clock::time_point t = Clock::now();
        if (!way(bytes))
            return false;
        times.push_back(MsSince(t));
        holds = 1 - holds;
        return HoldsExactly(path, bytes);
    };
    for (int i = 0; i < samples; ++i) {
        const bool aFirst = i % 2 == 0;
        if (!once(aFirst ? a : b, aFirst ? timesA : timesB) || !once(aFirst ? b : a, aFirst ? timesB : timesA))
            return false;
    }
    return true;
}

// Makes `path` hold `bytes`, flushed (and nothing else at the name); `read`
// gets the file as a program that opened it would remember it.
bool Prepare(const std::string& path, const std::string& bytes, FileIdentity& read)
{
    unlink(path.c_str());
    struct stat st {};
    if (!PlainWriteSync(path, bytes.data(), bytes.size()) || stat(path.c_str(), &st) != 0)
        return false;
    read = FileIdentity::Of(st);
    return true;
}

// A save that must go in place: the file keeps its inode and its second name.
Way SaveInPlace(const std::string& path, const FileIdentity* opened, FileIdentity& last)
{
    return [path, opened, &last](const std::string& bytes) {
        struct stat before {};
        if (stat(path.c_str(), &before) != 0)
            return false;
        const SaveResult r =
            WriteFileAtomically(SaveTarget{CString(path), opened ? *opened : FileIdentity(), false}, bytes);
        if (!r) {
            std::fprintf(stderr, "a save in place of %s failed (error %d, errno %d)\n", path.c_str(), int(r.error),
                         r.sysError);
            return false;
        }
        last = r.written;
        struct stat after {};
        return stat(path.c_str(), &after) == 0 && after.st_ino == before.st_ino && after.st_nlink == 2;
    };
}

// A save that must go by rename: the file at the name is a new one.
Way SaveByRename(const std::string& path, const FileIdentity* opened, FileIdentity& last)
{
    return [path, opened, &last](const std::string& bytes) {
        struct stat before {};
        if (stat(path.c_str(), &before) != 0)
            return false;
        const SaveResult r =
            WriteFileAtomically(SaveTarget{CString(path), opened ? *opened : FileIdentity(), false}, bytes);
        if (!r) {
            std::fprintf(stderr, "a save by rename of %s failed (error %d, errno %d)\n", path.c_str(), int(r.error),
                         r.sysError);
            return false;
        }
        last = r.written;
        struct stat after {};
        return stat(path.c_str(), &after) == 0 && after.st_ino != before.st_ino;
    };
}

// Why the disk of `folder` takes no save in place (it keeps no lock or no
// mark), found by saving a small file with a second name there; empty where it
// takes one.
std::string NoSaveInPlace(const std::string& folder)
{
    const std::string path = folder + "/probe.quillon", second = folder + "/probe-link.quillon";
    FileIdentity unused;
    if (!Prepare(path, "probe", unused) || link(path.c_str(), second.c_str()) != 0)
        return std::string("cannot make a file there: ") + std::strerror(errno);
    const SaveResult r = WriteFileAtomically(CString(path), "probe again");
    unlink(path.c_str());
    unlink(second.c_str());
    switch (r.error) {
    case SaveError::NoLock:
        return "the disk takes no lock";
    case SaveError::NoMark:
    case SaveError::MarkNoRoom:
        return "the disk keeps no mark of a save";
    default:
        return std::string();
    }
}

// The rows of saves in place on the disk of `folder`; false where a save failed.
bool InPlaceRows(const std::string& folder, const char* disk, int runs)
{
    if (const std::string why = NoSaveInPlace(folder); !why.empty()) {
        std::printf("  in place, %s: no save in place there (%s)\n", disk, why.c_str());
        return true;
    }
    const std::string path = folder + "/inplace.quillon", second = folder + "/inplace-link.quillon";
    bool ok = true;
    for (const size_t size : {1 * kMB, 20 * kMB, 60 * kMB}) {
        const std::string versions[2] = {Bytes(size, size), Bytes(size + size / 100, size + 1)};
        FileIdentity last;
        unlink(second.c_str());
        if (!Prepare(path, versions[0], last) || link(path.c_str(), second.c_str()) != 0) {
            std::perror(path.c_str());
            return false;
        }
        const Way save = SaveInPlace(path, nullptr, last);
        const Way byHand = [&](const std::string& bytes) { return Said(InPlaceByHand(folder, path, bytes), path); };
        std::vector<double> saves, hands, warm;
        const int samples = size <= kMB ? runs * kSmallPerRun : runs;
        if (!TimePair(folder, path, versions, save, byHand, 1, warm, warm)
            || !TimePair(folder, path, versions, save, byHand, samples, saves, hands)) {
            ok = false;
            std::printf("  in place, %s, %zu MB: a save failed\n", disk, size / kMB);
            continue;
        }
        const std::string what = std::string("in place, ") + disk + ", " + std::to_string(size / kMB) + " MB";
        PrintRow(what.c_str(), Median(saves), "ms", Median(hands), "previous save by hand", 1.1);
    }
    unlink(path.c_str());
    unlink(second.c_str());
    return ok;
}

// A row whose figure differs little from its baseline, with the median of the
// ratios of each pair (measured one right after the other), which the disk's
// changing pace from moment to moment sways less than the ratio of the medians.
void PrintCloseRow(const char* what, const std::vector<double>& times, const std::vector<double>& baselines,
                   const char* baseWhat, double target)
{
    PrintRow(what, Median(times), "ms", Median(baselines), baseWhat, target);
    std::vector<double> ratios;
    for (size_t i = 0; i < times.size() && i < baselines.size(); ++i)
        if (baselines[i] > 0)
            ratios.push_back(times[i] / baselines[i]);
    std::printf("  %-46s ratio median %5.2f\n", "  (ratio of each pair)", Median(ratios));
}

// The rows of saves that know the file read, and of a save by rename beside
// one by hand, on the disk of `folder`; false where a save failed.
bool KnownFileRows(const std::string& folder, int runs)
{
    const std::string versions[2] = {Bytes(kMB, 7), Bytes(kMB + kMB / 100, 8)};
    const int samples = runs * kKnownPerRun;
    std::vector<double> warm;
    bool ok = true;

    const std::string renamed = folder + "/renamed.quillon";
    FileIdentity last;
    if (!Prepare(renamed, versions[0], last))
        return false;
    const Way blind = SaveByRename(renamed, nullptr, last);
    const Way knowing = SaveByRename(renamed, &last, last);
    std::vector<double> knows, knowsNot;
    if (TimePair(folder, renamed, versions, knowing, blind, 1, warm, warm)
        && TimePair(folder, renamed, versions, knowing, blind, samples, knows, knowsNot))
        PrintCloseRow("knowing the file read, by rename, 1 MB", knows, knowsNot, "the same without", 1.05);
    else
        ok = false;

    const std::string inPlace = folder + "/known.quillon", second = folder + "/known-link.quillon";
    if (const std::string why = NoSaveInPlace(folder); !why.empty()) {
        std::printf("  knowing the file read, in place: no save in place here (%s)\n", why.c_str());
    } else {
        unlink(second.c_str());
        if (!Prepare(inPlace, versions[0], last) || link(inPlace.c_str(), second.c_str()) != 0)
            return false;
        const Way blindInPlace = SaveInPlace(inPlace, nullptr, last);
        const Way knowingInPlace = SaveInPlace(inPlace, &last, last);
        knows.clear();
        knowsNot.clear();
        if (TimePair(folder, inPlace, versions, knowingInPlace, blindInPlace, 1, warm, warm)
            && TimePair(folder, inPlace, versions, knowingInPlace, blindInPlace, samples, knows, knowsNot))
            PrintCloseRow("knowing the file read, in place, 1 MB", knows, knowsNot, "the same without", 1.05);
        else
            ok = false;
        unlink(inPlace.c_str());
        unlink(second.c_str());
    }

    const Way byHand = [&](const std::string& bytes) {
        return Said(RenameByHand(folder, "renamed.quillon", bytes), renamed);
    };
    std::vector<double> saves, hands;
    if (TimePair(folder, renamed, versions, blind, byHand, 1, warm, warm)
        && TimePair(folder, renamed, versions, blind, byHand, samples, saves, hands))
        PrintCloseRow("by rename (with the file's lock), 1 MB", saves, hands, "write+rename by hand", 1.1);
    else
        ok = false;
    unlink(renamed.c_str());
    return ok;
}

// ---------------------------------------------------------------- turns

constexpr int kTurnSavesEach = 100;
constexpr int kTurnHoldMs = 5;

// What one process of the turns measured: its waits (ms) and refusals.
struct TurnFigures {
    int done = 0;
    int refused = 0;
    double waits[kTurnSavesEach * 40] = {};   // (a reader's first ones, where it made more)
    int measured = 0;
};

// The places of those who waited, taken and asked of as though free: the
// turnstile as it was before they were kept.
LockCalls WithoutPlaces()
{
    LockCalls calls = SystemLockCalls();
    calls.fcntlLock = [](int fd, int command, struct flock* range) {
        if (range->l_start == LockTurnstile::kReadsWait || range->l_start == LockTurnstile::kSavesWait) {
            if (command == F_OFD_GETLK)
                range->l_type = F_UNLCK;
            return 0;
        }
        return ::fcntl(fd, command, range);
    };
    return calls;
}

void UseTurnstile(bool places)
{
    const LockCalls lock = places ? SystemLockCalls() : WithoutPlaces();
    AtomicFileCalls calls = SystemAtomicFileCalls();
    calls.fcntlLock = lock.fcntlLock;
    SetAtomicFileCalls(calls);
    ReadLock::SetLockCallsForTests(lock);
}

// A child that runs `body` and writes what it measured to `report`.
template <class Body> pid_t TurnChild(int report, bool places, Body body)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    alarm(1800);
    UseTurnstile(places);
    TurnFigures figures;
    body(figures);
    _exit(write(report, &figures, sizeof figures) == ssize_t(sizeof figures) ? 0 : 1);
}

bool ReadTurnFigures(int fd, TurnFigures& figures)
{
    char* into = reinterpret_cast<char*>(&figures);
    for (size_t got = 0; got < sizeof figures;) {
        const ssize_t n = read(fd, into + got, sizeof figures - got);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

struct TurnRow {
    int saves = 0, savesRefused = 0, reads = 0, readsRefused = 0;
    std::vector<double> saveWaits, readWaits;
};

// Two savers back to back beside two readers, in `folder`.
bool TurnsRun(const std::string& folder, bool places, TurnRow& row)
{
    const std::string path = folder + (places ? "/turns.quillon" : "/turns-before.quillon");
    const std::string second = path + ".second";
    const std::string first = Bytes(100000, 1);
    if (!WriteFileAtomically(CString(path), first) || link(path.c_str(), second.c_str()) != 0)
        return false;
    int stop[2];
    if (pipe(stop) != 0)
        return false;
    std::vector<std::pair<pid_t, int>> savers, readers;   // (process, its report's end)
    for (int reader = 0; reader < 2; ++reader) {
        int report[2];
        if (pipe(report) != 0)
            return false;
        readers.emplace_back(TurnChild(report[1], places,
                                       [&](TurnFigures& figures) {
                                           close(stop[1]);
                                           for (pollfd p{stop[0], POLLIN, 0}; poll(&p, 1, 0) == 0;) {
                                               const Clock::time_point t = Clock::now();
                                               const ReadLock lock{CString(path)};
                                               const double waited = MsSince(t);
                                               if (lock.Taken() != LockTaken::Yes) {
                                                   ++figures.refused;
                                                   continue;
                                               }
                                               if (figures.measured < int(std::size(figures.waits)))
                                                   figures.waits[figures.measured++] = waited;
                                               ++figures.done;
                                               usleep(kTurnHoldMs * 1000);
                                           }
                                       }),
                             report[0]);
        close(report[1]);
    }
    for (int saver = 0; saver < 2; ++saver) {
        int report[2];
        if (pipe(report) != 0)
            return false;
        savers.emplace_back(TurnChild(report[1], places,
                                      [&](TurnFigures& figures) {
                                          close(stop[1]);
                                          for (int n = 0; n < kTurnSavesEach; ++n) {
                                              const Clock::time_point t = Clock::now();
                                              const SaveResult r = WriteFileAtomically(
                                                  CString(path), Bytes(100000, 10 + saver * 1000 + n));
                                              figures.waits[figures.measured++] = MsSince(t);
                                              if (r)
                                                  ++figures.done;
                                              else
                                                  ++figures.refused;
                                          }
                                      }),
                            report[0]);
        close(report[1]);
    }
    close(stop[0]);
    bool ok = true;
    const auto collect = [&](const std::pair<pid_t, int>& child, bool saver) {
        TurnFigures figures;
        ok = ReadTurnFigures(child.second, figures) && ok;
        close(child.second);
        int status = 0;
        ok = waitpid(child.first, &status, 0) == child.first && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
        (saver ? row.saves : row.reads) += figures.done;
        (saver ? row.savesRefused : row.readsRefused) += figures.refused;
        std::vector<double>& waits = saver ? row.saveWaits : row.readWaits;
        waits.insert(waits.end(), figures.waits, figures.waits + figures.measured);
    };
    for (const auto& saver : savers)
        collect(saver, true);
    close(stop[1]);   // the readers stop
    for (const auto& reader : readers)
        collect(reader, false);
    unlink(second.c_str());
    unlink(path.c_str());
    return ok;
}

void PrintTurnRow(const char* what, const TurnRow& row)
{
    const auto longest = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    std::printf("  %-30s saves %4d, refused %3d, wait median %7.1f, longest %7.1f\n", what, row.saves, row.savesRefused,
                Median(row.saveWaits), longest(row.saveWaits));
    std::printf("  %-30s reads %4d, refused %3d, wait median %7.1f, longest %7.1f\n", "", row.reads, row.readsRefused,
                Median(row.readWaits), longest(row.readWaits));
}

// The turns, with places beside the turnstile alone, turn about.
bool TurnRows(const std::string& folder)
{
    std::printf("\nSaves and reads taking turns: 2 processes saving one 100 KB file in place %d times each, back\n"
                "to back, beside 2 processes reading it (its lock held %d ms a read); waits in ms (a save: the\n"
                "whole save; a read: its lock); goal: no save and no read refused\n",
                kTurnSavesEach, kTurnHoldMs);
    std::fflush(stdout);
    TurnRow places, alone;
    bool ok = TurnsRun(folder, false, alone);
    ok = TurnsRun(folder, true, places) && ok;
    if (!ok) {
        std::printf("  a process of the turns failed\n");
        return false;
    }
    PrintTurnRow("taking turns (this version)", places);
    PrintTurnRow("the turnstile alone (before)", alone);
    std::fflush(stdout);
    return places.savesRefused == 0 && places.readsRefused == 0;
}

// A folder of its own in `in`, for the figures.
std::string FolderIn(const std::string& in)
{
    std::string name = in + "/quillon-bench-figures-XXXXXX";
    return mkdtemp(name.data()) ? name : std::string();
}

}   // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    bool turnsAlone = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--turns") == 0)
            turnsAlone = true;
        else
            args.push_back(argv[i]);
    }
    if (turnsAlone) {
        const std::string figures = FolderIn(args.empty() ? std::string("/tmp") : args[0]);
        if (figures.empty()) {
            std::perror("mkdtemp");
            return 1;
        }
        const bool ok = TurnRows(figures);
        std::filesystem::remove_all(figures);
        return ok ? 0 : 1;
    }
    const int total = args.size() > 0 ? std::max(100, std::atoi(args[0].c_str())) : 10000;
    std::string folder;
    std::string made;
    if (args.size() > 1) {
        folder = args[1];
    } else {
        char tmpl[] = "/tmp/quillon-bench-saves-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("mkdtemp");
            return 1;
        }
        folder = made = tmpl;
    }

    concurrentsaves::Plan plan;
    plan.folder = folder;
    plan.savers = 4;
    plan.firstSavers = total / 50;
    plan.savesEach = (total - plan.firstSavers) / plan.savers;
    plan.firstSavers = total - plan.savers * plan.savesEach;
    plan.sweepers = 2;
    plan.hangGuardSeconds = 3600;

    const auto start = std::chrono::steady_clock::now();
    const concurrentsaves::Outcome out = concurrentsaves::Run(plan);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("folder: %s\n", folder.c_str());
    std::printf("%d savers x %d saves, %d programs each making its first save, %d sweepers\n", plan.savers,
                plan.savesEach, plan.firstSavers, plan.sweepers);
    std::printf("saves: %d, failed: %d, processes lost: %d, temporary files left: %zu (%.1f s)\n", out.saves,
                out.failed, out.lostChildren, out.leftovers.size(), seconds);
    std::fflush(stdout);
    bool ok = out.failed == 0 && out.lostChildren == 0 && out.leftovers.empty();

    std::printf("\nWhat one save costs, in ms, beside its baseline (medians of %d runs: one save each way a run,\n"
                "%d of 1 MB in place, %d in the other rows of 1 MB):\n"
                "  in place: WriteFileAtomically of a file with a second name, the new version 1%% longer or\n"
                "    shorter, beside the previous version's save with a separate copy, done by hand in its pieces\n"
                "    of 64 KiB (reserve + copy + fsync + rename + folder fsync, reserve + mark + fsync, write +\n"
                "    cut + fsync, unmark + fsync, remove + folder fsync: its disk steps alone, bare of the path\n"
                "    walk, plan, lock and checks both saves make); goal: at most 1.1; on btrfs, where the\n"
                "    tail is a clone, far less\n"
                "  knowing the file read: a SaveTarget with `opened` beside the same save without; goal: no\n"
                "    measurable cost (at most 1.05)\n"
                "  by rename: the save (it takes the file's lock) beside write + fsync + rename + folder fsync\n"
                "    by hand; goal: little more (at most 1.1)\n",
                runs, kSmallPerRun, kKnownPerRun);
    std::fflush(stdout);
    const Clock::time_point figuresStart = Clock::now();
    const std::string figures = FolderIn(folder);
    if (figures.empty()) {
        std::perror("mkdtemp");
        return 1;
    }
    ok = InPlaceRows(figures, "this disk", runs) && ok;
    if (geteuid() == 0) {
        // (the disk is mounted in a mount namespace this process enters for it)
        const TestDisk btrfs(TestDisk::Kind::Btrfs, kBtrfsSize);
        if (btrfs.Ready())
            ok = InPlaceRows(btrfs.Path(), "btrfs", runs) && ok;
        else
            std::printf("  (no btrfs disk: %s)\n", btrfs.Why().c_str());
    } else {
        std::printf("  (no btrfs disk: only the superuser can make one)\n");
    }
    ok = KnownFileRows(figures, runs) && ok;
    ok = TurnRows(figures) && ok;
    std::filesystem::remove_all(figures);
    std::printf("(%.1f s)\n", MsSince(figuresStart) / 1000);

    if (!made.empty())
        std::filesystem::remove_all(made);
    return ok ? 0 : 1;
}
