// A save into the file itself, as every opener meets it: the file the save
// decided on is the one written, whatever is done in its folder meanwhile;
// the old bytes lie in the file's own tail, under a mark that tells at every
// moment what the file holds, so that whoever may read the file gets it back
// as it was, and nothing else can pass for it; a lock held by another is
// waited for briefly; and no failed step is reported as a success.
#include "model/files/FileOpen.h"
#include "platform/RecordingServices.h"
#include "platform/ShownPath.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/Checksum64.h"
#include "platform/save/SaveMark.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/UnfinishedSave.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <optional>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "KilledSave.h"
#include "SaveAccess.h"
#include "TestDisk.h"

using killedsave::KillAfterCall;
using killedsave::KillAt;
using killedsave::Killed;
using killedsave::KillSaveMidway;
using namespace saveaccess;

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(CString(path), bytes)) << path;
    return bytes;
}

std::string OldBytes(size_t size = 200000)
{
    std::string s(size, 'o');
    for (size_t i = 0; i < s.size(); i += 89)
        s[i] = char('a' + i % 26);
    return s;
}

// The system's calls, and no hooks, once a test is done.
struct SystemCallsAfter {
    ~SystemCallsAfter()
    {
        SetAtomicFileCalls(SystemAtomicFileCalls());
        SetAtomicWriteFailHook(nullptr);
        SetAtomicWriteErrorHook(nullptr);
    }
};

// What the file at `path` holds, as its open sees it.
UnfinishedSave LookAt(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    const UnfinishedSave found = UnfinishedSave::Look(fd);
    close(fd);
    return found;
}

std::string BytesOf(const std::string& path, const UnfinishedSave::Range& range)
{
    const std::string all = Read(path);
    if (range.at < 0 || range.at + range.length > std::int64_t(all.size()))
        return "(past the end)";
    return all.substr(size_t(range.at), size_t(range.length));
}

// What an open of `path` offers, in words: "old", "new", "torn", or, where a
// save did not finish, "<as it is> or <as it was>" (as it was "none" where it
// is not offered).
std::string Offered(const std::string& path, const std::string& old, const std::string& fresh)
{
    const UnfinishedSave found = LookAt(path);
    const auto named = [&](const std::string& bytes) {
        return bytes == old ? std::string("old") : bytes == fresh ? std::string("new") : std::string("torn");
    };
    switch (found.kind) {
    case UnfinishedSave::Kind::None:
        return named(Read(path));
    case UnfinishedSave::Kind::OldWhole:
    case UnfinishedSave::Kind::NewWhole:
        return named(BytesOf(path, found.asItIs)) + " (marked)";
    case UnfinishedSave::Kind::Torn:
        return named(BytesOf(path, found.asItIs)) + " or "
               + (found.asItWas ? named(BytesOf(path, *found.asItWas)) : std::string("none"));
    default:
        return "an unreadable mark";
    }
}

// What an open of `path` through the program asks (all its texts) and reads,
// the user answering `answers`.
struct Opened {
    std::string asked;
    FileOpen::Outcome outcome = FileOpen::Outcome::CannotOpen;
    std::string bytes;
};
Opened OpenAnswering(const std::string& path, std::deque<int> answers,
                     const std::function<void(const CString&)>& whileAsked = {})
{
    ScopedRecordingServices svc;
    svc.messages.answers = std::move(answers);
    svc.messages.onShow = whileAsked;
    Opened opened;
    {
        const FileOpen open{CString(path)};
        opened.outcome = open.Result();
        CMappedFile file;
        if (opened.outcome == FileOpen::Outcome::Read && open.Map(file) == CMappedFile::Status::Ok)
            opened.bytes = std::string(file.Bytes());
    }
    for (const CString& text : svc.messages.Texts())
        opened.asked += text.ToStdString() + "\n--\n";
    return opened;
}

}   // namespace

// A link put in the file's place while the save runs (by anyone who may
// rename files in the folder) is never followed: the save does not write the
// file the link points at.
TEST(SaveInPlace, ALinkPutInTheFilesPlaceDuringTheSaveIsNotFollowed)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string second = dir.File("second name");
    const std::string mine = dir.File("private");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), second.c_str()), 0);   // saved in place
    SharedFolder::Put(mine, "my own private file", 0600, getuid(), getgid());
    const SaveResult r = WriteFileAtomicallyFrom(CString(target), [&](const AtomicSink& sink) {
        // the folder's owner swaps a link to the saver's own file in
        const std::string swap = dir.File("swap");
        EXPECT_EQ(symlink(mine.c_str(), swap.c_str()), 0);
        EXPECT_EQ(rename(swap.c_str(), target.c_str()), 0);
        return sink("the new report");
    });
    EXPECT_EQ(Named(r), "failed: Too many levels of symbolic links");
    EXPECT_EQ(Read(mine), "my own private file");
    EXPECT_EQ(Read(second), "the old report");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"private", "report.quillon", "second name"}));
}

// A save killed after any one of its system calls leaves a file whose open
// offers exactly the old version, or the new one, or the file as it is and the
// old version whole as the choice; nothing is left beside the file, and a
// later save makes it whole.  On a disk that shares blocks the copy in the
// tail is a clone, and on one that does not it is copied: both are tried.
TEST(SaveInPlace, AKillAfterEveryCallLeavesOldNewOrBoth)
{
    SystemCallsAfter restore;
    std::vector<std::pair<std::string, std::unique_ptr<TestDisk>>> places;
    places.emplace_back("this disk", nullptr);
    if (IsSuperuser())
        places.emplace_back("btrfs", std::make_unique<TestDisk>(TestDisk::Kind::Btrfs, 400u << 20));
    const std::string old = OldBytes(150000);
    const std::string fresh(230000, 'n');
    for (const auto& [where, disk] : places) {
        SCOPED_TRACE(where);
        if (disk && !disk->Ready())
            continue;
        SharedFolder shared;
        const std::string folder = disk ? disk->File("office") : shared.File("office");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        const std::string target = folder + "/report.quillon";
        std::set<std::string> seen;
        int call = 1;
        for (;; ++call) {
            SCOPED_TRACE(call);
            unlink((folder + "/second name").c_str());
            SharedFolder::Put(target, old, 0644, getuid(), getgid());
            ASSERT_EQ(link(target.c_str(), (folder + "/second name").c_str()), 0);   // saved in place
            const Killed killed = KillAfterCall(target, fresh, call);
            ASSERT_NE(killed, Killed::Otherwise);
            const std::string offered = Offered(target, old, fresh);
            seen.insert(offered);
            if (killed == Killed::RanToItsEnd) {
                EXPECT_EQ(offered, "new");
                break;
            }
            EXPECT_TRUE(offered == "old" || offered == "new" || offered == "old (marked)" || offered == "new (marked)"
                        || offered.rfind(" or old") != std::string::npos)
                << offered;
            EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"report.quillon", "second name"}));
            ASSERT_EQ(Named(WriteFileAtomically(CString(target), fresh)), "saved");
            EXPECT_EQ(Offered(target, old, fresh), "new");
        }
        EXPECT_GT(call, 10);
        // every phase was met on the way
        EXPECT_TRUE(seen.count("old (marked)")) << ::testing::PrintToString(seen);
        EXPECT_TRUE(seen.count("new or old")) << ::testing::PrintToString(seen);
        EXPECT_TRUE(seen.count("new (marked)")) << ::testing::PrintToString(seen);
    }
}

// Each flush and each attribute step of a save in place that fails leaves the
// mark telling what the file holds, and the save says how it ended: failed
// (the file as it was), or written but not finished off; never "saved" with
// a file that is not the new one whole and unmarked.
TEST(SaveInPlace, EachFailedFlushOrAttributeStepLeavesTheMarkTrue)
{
    SystemCallsAfter restore;
    const std::string old = OldBytes(120000);
    const std::string fresh(90000, 'n');
    for (const char* step : {"fsync", "fsetxattr", "fremovexattr", "ftruncate"}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(std::string(step) + " " + std::to_string(nth));
            SharedFolder dir;
            const std::string target = dir.File("report.quillon");
            SharedFolder::Put(target, old, 0644, getuid(), getgid());
            ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
            int met = 0;
            const auto fails = [&met, nth] { return ++met == nth; };
            AtomicFileCalls calls = SystemAtomicFileCalls();
            const std::string which = step;
            if (which == "fsync")
                calls.fsync = [fails](int fd) { return fails() ? (errno = EIO, -1) : ::fsync(fd); };
            if (which == "fsetxattr")
                calls.fsetxattr = [fails](int fd, const char* n, const void* v, size_t s, int f) {
                    return fails() ? (errno = EIO, -1) : ::fsetxattr(fd, n, v, s, f);
                };
            if (which == "fremovexattr")
                calls.fremovexattr = [fails](int fd, const char* n) {
                    return fails() ? (errno = EIO, -1) : ::fremovexattr(fd, n);
                };
            if (which == "ftruncate")
                calls.ftruncate = [fails](int fd, off_t n) { return fails() ? (errno = EIO, -1) : ::ftruncate(fd, n); };
            SetAtomicFileCalls(calls);
            const SaveResult r = WriteFileAtomically(CString(target), fresh);
            SetAtomicFileCalls(SystemAtomicFileCalls());
            if (met < nth) {
                EXPECT_EQ(Named(r), "saved");   // every such step of the save was tried
                EXPECT_GT(nth, 1);
                break;
            }
            const std::string offered = Offered(target, old, fresh);
            const std::string outcome = Named(r);
            if (outcome == "saved")
                EXPECT_EQ(offered, "new");
            else if (outcome.rfind("not tidied", 0) == 0)
                EXPECT_TRUE(offered == "new (marked)" || offered == "new") << offered;
            else if (outcome.rfind("not put back", 0) == 0)
                EXPECT_NE(offered.find(" or old"), std::string::npos) << offered;
            else
                EXPECT_TRUE(offered == "old" || offered == "old (marked)") << outcome << ": " << offered;
            EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"report.quillon", "second name"}));
        }
    }
}

// A colleague's save, killed where the folder is closed to them: the old
// version lies in the file itself, so the file's owner gets it back as it
// was, told who saved; so does anyone who opens it through another of its
// names.
TEST(SaveInPlace, TheOwnerRecoversAColleaguesKilledSave)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string old = OldBytes();
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    const std::string report = theirs + "/report.quillon";
    SharedFolder::Put(report, old, 0666, kOwner, kOwner);
    const std::string elsewhere = shared.Folder("elsewhere", 0755, kOwner, kOwner);
    ASSERT_EQ(link(report.c_str(), (elsewhere + "/the same report.quillon").c_str()), 0);
    ASSERT_EQ(RunAs(Member(),
                    [&] {
                        return KillSaveMidway(report, std::string(2500000, 'n'), KillAt::SecondPiece) ? "killed"
                                                                                                      : "ran";
                    }),
              "killed");
    EXPECT_EQ(NamesIn(theirs), std::vector<std::string>{"report.quillon"});
    for (const std::string& name : {report, elsewhere + "/the same report.quillon"}) {
        SCOPED_TRACE(name);
        const std::string got = RunAs({kOwner, kOwner, {}}, [&] {
            const Opened opened = OpenAnswering(name, {IDNO});
            return opened.asked + (opened.bytes == old ? "the old version" : "something else");
        });
        EXPECT_EQ(got.find("The last save of " + name + " did not finish"), 0u) << got;
        EXPECT_NE(got.find("That save was begun by user 4713 on "), std::string::npos) << got;
        EXPECT_NE(got.find("The file keeps its old version inside it"), std::string::npos) << got;
        EXPECT_EQ(got.substr(got.size() - 15), "the old version");
    }
}

// Whoever may write a file may write its mark: a forged one can at worst
// offer bytes of this very file.  A mark whose copy's checksum does not hold,
// or whose copy lies past the file's end, offers no "as it was"; a mark of an
// earlier version naming another file has that file named, never read.
TEST(SaveInPlace, AForgedMarkOffersNothingButTheFilesOwnBytes)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string mine = dir.File("my own private.quillon");
    SharedFolder::Put(mine, "my own private report", 0600, getuid(), getgid());
    const std::string shared = std::string(4096, 's') + "the part a forger points at";
    const auto plant = [&](const std::string& mark) {
        SharedFolder::Put(target, shared, 0666, getuid(), getgid());
        ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, mark.data(), mark.size(), 0), 0);
    };
    SaveMark forged = SaveMark::Begin(27, 4096, 4096);
    forged.phase = SaveMark::Phase::Copied;
    struct Case {
        const char* label;
        std::string mark;
        const char* offered;   // what "as it was" gives
    };
    SaveMark wrongSum = forged, pastTheEnd = forged, own = forged;
    wrongSum.checksum = 12345;
    pastTheEnd.copyAt = 1 << 20;
    own.checksum = Checksum64::Of("the part a forger points at");
    const std::string legacy = "quillon-unfinished-save=1\ncopy=" + mine + "\nuid=4713\nuser=ben\nstarted=1\n";
    const Case cases[] = {
        {"a checksum that does not hold", wrongSum.Bytes(), "none"},
        {"a copy past the end", pastTheEnd.Bytes(), "none"},
        {"an earlier version's mark naming another file", legacy, "none"},
        {"a copy of this file's own bytes", own.Bytes(), "the part a forger points at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        plant(c.mark);
        const UnfinishedSave found = LookAt(target);
        EXPECT_EQ(found.asItWas ? BytesOf(target, *found.asItWas) : std::string("none"), c.offered);
        const Opened opened = OpenAnswering(target, {IDNO});
        EXPECT_EQ(opened.asked.find("my own private report"), std::string::npos);
        EXPECT_NE(opened.bytes, "my own private report");
        EXPECT_EQ(opened.bytes, std::string(c.offered) == "none" ? "" : c.offered);
    }
}

// A mark "written" is believed only of a file whose front still holds the new
// bytes it records.  One left on the file (a save whose tidying up failed)
// stays on its inode when another program later rewrites the file in place,
// and one may be set by hand: such a mark is not the file's, which opens as
// it is, whole and without a question, and its next save takes the mark off.
// A mark of an earlier version, which recorded no checksum of the new bytes,
// is believed only of the file exactly as that save left it.
TEST(SaveInPlace, AWrittenMarkIsBelievedOnlyOfAFileThatHoldsItsNewBytes)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string second = dir.File("second name");
    const std::string old = OldBytes(120000);
    const std::string fresh(3000, 'n');
    std::string other = OldBytes(10000);
    std::reverse(other.begin(), other.end());
    const std::string large = OldBytes(100000);
    const auto put = [&](const std::string& bytes) {
        unlink(second.c_str());
        SharedFolder::Put(target, bytes, 0644, getuid(), getgid());
        ASSERT_EQ(link(target.c_str(), second.c_str()), 0);   // saved in place
    };
    const auto mark = [&](const SaveMark& m) {
        const std::string bytes = m.Bytes();
        ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, bytes.data(), bytes.size(), 0), 0);
    };
    // a save whose tidying up failed: the file cut, its mark still "written"
    const auto notTidied = [&] {
        put(old);
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.fremovexattr = [](int, const char*) { return errno = EIO, -1; };
        SetAtomicFileCalls(calls);
        const SaveResult r = WriteFileAtomically(CString(target), fresh);
        SetAtomicFileCalls(SystemAtomicFileCalls());
        ASSERT_EQ(r.error, SaveError::NotTidied);
        std::string raw(4096, '\0');
        const ssize_t n = getxattr(target.c_str(), SaveMark::kName, raw.data(), raw.size());
        ASSERT_GT(n, 0);
        raw.resize(size_t(n));
        const std::optional<SaveMark> left = SaveMark::FromBytes(raw);
        ASSERT_TRUE(left && left->phase == SaveMark::Phase::Written);
        EXPECT_EQ(left->newChecksum, std::optional<std::uint64_t>(Checksum64::Of(fresh)));
    };
    // the mark of an earlier version: "written", with no checksum of the new
    // bytes, over `size` bytes of old ones
    const auto earlierMark = [&](std::int64_t newLength, std::int64_t oldLength, const std::string& copy) {
        SaveMark m = SaveMark::Begin(oldLength, newLength, 122880);
        m.phase = SaveMark::Phase::Written;
        m.checksum = Checksum64::Of(copy);
        return m;
    };
    const std::string uncut = fresh + std::string(122880 - fresh.size(), 'o') + old;
    struct Case {
        const char* label;
        std::function<void()> make;
        std::string opened;   // what an open reads, asking nothing
        bool mine;            // the mark is the file's: a save of it is as any
    };
    const Case cases[] = {
        {"a save whose tidying up failed", notTidied, fresh, true},
        {"that file rewritten in place by another program",
         [&] {
             notTidied();
             const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);   // as cp does
             ASSERT_GE(fd, 0);
             ASSERT_EQ(write(fd, other.data(), other.size()), ssize_t(other.size()));
             close(fd);
         },
         other, false},
        {"a mark set by hand naming 10 of 100,000 bytes",
         [&] {
             put(large);
             mark(earlierMark(10, 10, "0123456789"));
         },
         large, false},
        {"a mark set by hand with the checksum of other bytes",
         [&] {
             put(large);
             SaveMark m = earlierMark(10, 10, "0123456789");
             m.newChecksum = Checksum64::Of("0123456789");
             mark(m);
         },
         large, false},
        {"an earlier version's mark, the file not cut yet",
         [&] {
             put(uncut);
             mark(earlierMark(std::int64_t(fresh.size()), std::int64_t(old.size()), old));
         },
         fresh, true},
        {"an earlier version's mark, the file cut",
         [&] {
             put(fresh);
             mark(earlierMark(std::int64_t(fresh.size()), std::int64_t(old.size()), old));
         },
         fresh, true},
        {"an earlier version's mark, the file rewritten by another program",
         [&] {
             put(other);
             mark(earlierMark(std::int64_t(fresh.size()), std::int64_t(old.size()), old));
         },
         other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.make();
        const Opened opened = OpenAnswering(target, {});
        EXPECT_EQ(opened.asked, "");
        EXPECT_EQ(opened.outcome, FileOpen::Outcome::Read);
        EXPECT_TRUE(opened.bytes == c.opened) << opened.bytes.size() << " bytes of " << c.opened.size();
        EXPECT_EQ(LookAt(target).Marked(), c.mine);
        // the next save takes the mark off, failed (the file as it was) or not
        AtomicFileCalls calls = SystemAtomicFileCalls();
        bool failed = false;
        calls.fsync = [&failed](int fd) { return std::exchange(failed, true) ? ::fsync(fd) : (errno = EIO, -1); };
        SetAtomicFileCalls(calls);
        EXPECT_EQ(Named(WriteFileAtomically(CString(target), "x")), "failed: Input/output error");
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
        EXPECT_TRUE(Read(target) == c.opened);
        EXPECT_EQ(Named(WriteFileAtomically(CString(target), "saved")), "saved");
        EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
        EXPECT_EQ(Read(target), "saved");
    }
}

// A power cut can leave the mark "copied" on disk without the copy it
// records (on ext4 without a clone, another program's flush may commit the
// mark before the tail's bytes).  Nothing has written over the front then: it
// holds the old version whole, which the copy's checksum proves, and the file
// opens as such after saying so.  A front that does not hold it is offered as
// it is, whole, never cut short.
TEST(SaveInPlace, ACopiedMarkWhoseCopyNeverReachedTheDiskOpensTheOldVersion)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes(300000);
    const std::string name = ShownPath(CString(target)).ToStdString();
    SaveMark copied = SaveMark::Begin(300000, 200001, 303104);
    copied.phase = SaveMark::Phase::Copied;
    copied.checksum = Checksum64::Of(old);
    std::string torn = old;
    torn.replace(0, 1000, std::string(1000, 'n'));
    struct Case {
        const char* label;
        std::string file;
        std::string asked;    // how the question begins after "The last save of <name> did not finish"
        std::string opened;   // what Yes opens
    };
    const Case cases[] = {
        {"the copy missing", old, ", but it had not yet changed the file: the file is as it was before that save.",
         old},
        {"the copy's blocks never written", old + std::string(3104 + 300000, '\0'),
         ", but it had not yet changed the file: the file is as it was before that save.", old},
        {"the copy missing, the front torn", torn, ": the file may hold part of the new version", torn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedFolder::Put(target, c.file, 0644, getuid(), getgid());
        const std::string bytes = copied.Bytes();
        ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, bytes.data(), bytes.size(), 0), 0);
        const Opened opened = OpenAnswering(target, {IDYES});
        EXPECT_EQ(opened.asked.find("The last save of " + name + " did not finish" + c.asked), 0u) << opened.asked;
        if (c.opened == old) {
            EXPECT_EQ(opened.asked.find("is no longer there"), std::string::npos) << opened.asked;
        }
        EXPECT_TRUE(opened.bytes == c.opened) << opened.bytes.size() << " bytes of " << c.opened.size();
        // a save makes the file whole
        ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        EXPECT_EQ(Named(WriteFileAtomically(CString(target), "saved")), "saved");
        EXPECT_EQ(Read(target), "saved");
        EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
        unlink(dir.File("second name").c_str());
    }
}

// The lengths a mark names are bounded by the file's size: a forged mark
// naming more than the file holds is not the file's, which opens as it is,
// and no open reads past the file's end for it.
TEST(SaveInPlace, AMarkNamingMoreThanTheFileHoldsIsNotTheFiles)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string file = OldBytes(5000);
    constexpr std::int64_t kHuge = 999999999999999999;
    struct Case {
        const char* label;
        SaveMark::Phase phase;
        std::int64_t oldLength, newLength, copyAt;
    };
    const Case cases[] = {
        {"copying, the old length huge", SaveMark::Phase::Copying, kHuge, 10, kHuge},
        {"copied, the old length huge", SaveMark::Phase::Copied, kHuge, 10, kHuge},
        {"copied, the old length a byte past the end", SaveMark::Phase::Copied, 5001, 10, 8192},
        {"written, the new length huge", SaveMark::Phase::Written, 10, kHuge, kHuge},
        {"copying, the old length a byte past the end", SaveMark::Phase::Copying, 5001, 10, 8192},
        {"written, the new length a byte past the end", SaveMark::Phase::Written, 10, 5001, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedFolder::Put(target, file, 0644, getuid(), getgid());
        SaveMark m = SaveMark::Begin(c.oldLength, c.newLength, c.copyAt);
        m.phase = c.phase;
        m.newChecksum = Checksum64::Of(file);
        const std::string bytes = m.Bytes();
        ASSERT_EQ(setxattr(target.c_str(), SaveMark::kName, bytes.data(), bytes.size(), 0), 0);
        std::int64_t furthest = 0;
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.pread = [&furthest](int fd, void* buf, size_t count, off_t at) {
            furthest = std::max(furthest, std::int64_t(at) + std::int64_t(count));
            return ::pread(fd, buf, count, at);
        };
        SetAtomicFileCalls(calls);
        const Opened opened = OpenAnswering(target, {});
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(opened.asked, "");
        EXPECT_TRUE(opened.bytes == file) << opened.bytes.size();
        EXPECT_LE(furthest, std::int64_t(file.size()));
    }
}

// The open holds no lock while its question waits: a colleague's save in
// place goes ahead meanwhile, and the open then looks at the file again and
// reads it as that save left it.  A file put in the place of the file asked
// about (a link to the opener's own private report) is not read at all.
TEST(SaveInPlace, TheQuestionKeepsNoSaveOutAndReadsNothingSwappedIn)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes();
    const std::string mine = dir.File("my own private.quillon");
    SharedFolder::Put(mine, "my own private report", 0600, getuid(), getgid());
    SharedFolder::Put(target, old, 0666, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);

    // a colleague saves while the question is on screen
    ASSERT_TRUE(KillSaveMidway(target, std::string(2500000, 'n'), KillAt::SecondPiece));
    std::string colleague;
    const Opened reread = OpenAnswering(target, {IDNO}, [&](const CString&) {
        const pid_t pid = fork();
        if (pid == 0) {
            alarm(60);
            _exit(Named(WriteFileAtomically(CString(target), "the colleague's report")) == "saved" ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        colleague = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "saved" : "not saved";
    });
    EXPECT_EQ(colleague, "saved");
    EXPECT_EQ(reread.outcome, FileOpen::Outcome::Read);
    EXPECT_EQ(reread.bytes, "the colleague's report");

    // the file's name given to a link to the opener's private report meanwhile
    ASSERT_TRUE(KillSaveMidway(target, std::string(2500000, 'p'), KillAt::SecondPiece));
    const Opened swapped = OpenAnswering(target, {IDNO}, [&](const CString&) {
        const std::string swap = dir.File("swap");
        EXPECT_EQ(symlink(mine.c_str(), swap.c_str()), 0);
        EXPECT_EQ(rename(swap.c_str(), target.c_str()), 0);
    });
    EXPECT_EQ(swapped.outcome, FileOpen::Outcome::Changed);
    EXPECT_EQ(swapped.bytes, "");
    EXPECT_EQ(Read(mine), "my own private report");
}

// A lock another program holds on the file is waited for a short while with
// the window alive, whose Cancel ends the wait: the save then says that
// another program is using the file, and why the file must be written in
// place.  Where the disk takes no lock, the file is not saved in place at all
// (and the save is refused before anything is written, so that the user can
// save elsewhere).
TEST(SaveInPlace, ALockHeldByAnotherEndsInAPlainRefusal)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    const std::string why =
        " It must be written into the file itself, as it has a second name (a hard link), which a new file in its "
        "place would not keep.";
    {
        ScopedRecordingServices svc;
        svc.progress.log.cancelAtPump = 1;
        const int held = open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const SaveResult r = WriteFileAtomically(CString(target), "the new report");
        close(held);
        EXPECT_EQ(Named(r), "in use");
        EXPECT_EQ(SaveRefusalMessage(CString(target), r),
                  CString("The file " + target + " cannot be saved: another program is using it." + why
                          + " Nothing was saved."));
        EXPECT_EQ(svc.progress.log.opened, 1);
        EXPECT_EQ(Read(target), "the old report");
    }
    AtomicFileCalls noLocks = SystemAtomicFileCalls();
    noLocks.flock = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    SetAtomicFileCalls(noLocks);
    EXPECT_EQ(SaveRefusalOf(CString(target)), SaveError::NoLock);
    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
    EXPECT_EQ(Named(r), "no lock");
    EXPECT_EQ(r.sysError, ENOLCK);
    EXPECT_EQ(SaveRefusalMessage(CString(target), r),
              CString("The file " + target
                      + " cannot be saved: its disk cannot lock it, and it must be written into the file itself, "
                        "which is safe only where no other save can write it at the same time. It must be so "
                        "written, as it has a second name (a hard link), which a new file in its place would not "
                        "keep. Nothing was saved."));
    EXPECT_EQ(Read(target), "the old report");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"report.quillon", "second name"}));
}

// A disk that keeps no attributes (ramfs here; NFS version 3 and some office
// shares) keeps no mark: no save is made in place there.  It is refused with
// its reason before anything is written; a save by rename goes ahead.
TEST(SaveInPlace, ADiskWithoutAttributesIsRefusedInPlace)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    SystemCallsAfter restore;
    TestDisk disk(TestDisk::Kind::Ramfs, 0);
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string target = disk.File("report.quillon");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), disk.File("second name").c_str()), 0);
    EXPECT_EQ(SaveRefusalOf(CString(target)), SaveError::NoMark);
    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
    EXPECT_EQ(Named(r), "no mark");
    EXPECT_EQ(r.sysError, ENOTSUP);
    EXPECT_NE(SaveRefusalMessage(CString(target), r).Find("its disk cannot mark it while it is being saved"), -1);
    EXPECT_EQ(Read(target), "the old report");
    const std::string alone = disk.File("alone.quillon");
    SharedFolder::Put(alone, "the old report", 0644, getuid(), getgid());
    EXPECT_EQ(Named(WriteFileAtomically(CString(alone), "the new report")), "saved");
}

// ext4 keeps all of a file's attributes in one block: a file whose other
// attributes leave no room there for the mark is refused in place with that
// reason, never told that the disk is full.
TEST(SaveInPlace, AFullAttributeBlockIsNoFullDisk)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    SystemCallsAfter restore;
    TestDisk disk(TestDisk::Kind::Ext4, 64u << 20);
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string target = disk.File("report.quillon");
    SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), disk.File("second name").c_str()), 0);
    // the longest note the block takes (3,900 bytes where it is 4 KiB)
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    std::string note(size_t(st.st_blksize), 'x');
    while (!note.empty() && setxattr(target.c_str(), "user.note", note.data(), note.size(), 0) != 0)
        note.resize(note.size() - 4);
    ASSERT_GT(note.size(), 512u);
    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
    EXPECT_EQ(Named(r), "no room for the mark");
    const CString said = SaveRefusalMessage(CString(target), r);
    EXPECT_NE(said.Find("the file has no room left among its attributes for the mark"), -1) << said.ToStdString();
    EXPECT_EQ(said.Find("full"), -1) << said.ToStdString();
    EXPECT_EQ(Read(target), "the old report");
    EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
}

// A file marked so that it may only be added to, or marked unchangeable
// (immutable), is refused as such before anything is written, by rename or
// in place, and whoever saves it (the superuser too, or its owner): its mark,
// not a permission, keeps it as it is.
TEST(SaveInPlace, AFileMarkedAppendOnlyOrUnchangeableIsRefusedAsSuch)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser may mark a file append-only or unchangeable";
    SystemCallsAfter restore;
    const struct {
        const char* what;
        unsigned flag;
        const char* named;
        const char* why;
    } marks[] = {
        {"append-only", FS_APPEND_FL, "append-only", "it is marked so that it may only be added to, never rewritten."},
        {"unchangeable", FS_IMMUTABLE_FL, "immutable",
         "it is marked unchangeable (immutable), and no one, not even the superuser, may change it while it is so "
         "marked."},
    };
    for (const auto& m : marks)
        for (const bool linked : {false, true})
            for (const bool byOwner : {false, true}) {
                SCOPED_TRACE(std::string(m.what) + (linked ? ", saved in place" : ", saved by rename")
                             + (byOwner ? ", by its owner" : ", by the superuser"));
                SharedFolder dir;
                const std::string target = dir.File("report.quillon");
                SharedFolder::Put(target, "the old report", 0644, kOwner, kOwner);
                if (linked) {
                    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
                }
                const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                int flags = 0;
                ASSERT_EQ(ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
                flags |= int(m.flag);
                if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) {
                    close(fd);
                    GTEST_SKIP() << "this disk keeps no such mark: " << std::strerror(errno);
                }
                const auto save = [&] {
                    const SaveResult r = WriteFileAtomically(CString(target), "the new report");
                    return Named(r) + "|" + SaveRefusalMessage(CString(target), r).ToStdString() + "|"
                           + (SaveRefusalOf(CString(target)) == r.error ? "judged alike" : "judged otherwise");
                };
                const std::string outcome = byOwner ? RunAs({kOwner, kOwner, {}}, save) : save();
                flags &= ~int(m.flag);
                EXPECT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
                close(fd);
                EXPECT_EQ(outcome, std::string(m.named) + "|The file " + target + " cannot be saved: " + m.why
                                       + " Nothing was saved.|judged alike");
                EXPECT_EQ(Read(target), "the old report");
            }
}

// A write that takes nothing ends the save as failed, whichever way it goes,
// rather than asking again for ever; the file is as it was.
TEST(SaveInPlace, AWriteThatTakesNothingFailsTheSave)
{
    SystemCallsAfter restore;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "in place" : "by rename");
        SharedFolder dir;
        const std::string target = dir.File("report.quillon");
        SharedFolder::Put(target, "the old report", 0644, getuid(), getgid());
        if (linked) {
            ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
        }
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.write = [](int, const void*, size_t) -> ssize_t { return 0; };
        calls.pwrite = [](int, const void*, size_t, off_t) -> ssize_t { return 0; };
        SetAtomicFileCalls(calls);
        std::future<SaveResult> save =
            std::async(std::launch::async, [&] { return WriteFileAtomically(CString(target), "the new report"); });
        ASSERT_EQ(save.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the save never ended";
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_EQ(Named(save.get()), "failed: Input/output error");
        EXPECT_EQ(Read(target), "the old report");
        EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
    }
}

// On a disk that writes every change to fresh blocks (btrfs, XFS), the copy of
// the old bytes in the file's tail is a clone, which costs no room: a 60 MiB
// file whose blocks a backup shares saves with room for the new bytes (and a
// spare for the disk's records in proportion to them), and is refused as a
// full disk, with the figures and the file untouched, with less.
TEST(SaveInPlace, TheTailIsACloneOnCopyOnWriteDisks)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk and save as other users";
    SystemCallsAfter restore;
    constexpr std::uint64_t kMiB = 1 << 20;
    const std::string old = OldBytes(60 * kMiB);
    const std::string fresh(60 * kMiB, 'n');
    struct Case {
        TestDisk::Kind kind;
        std::uint64_t leave;
        const char* outcome;
    };
    const Case cases[] = {
        {TestDisk::Kind::Btrfs, 40 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Btrfs, 80 * kMiB, "saved"},
        {TestDisk::Kind::Xfs, 40 * kMiB, "failed: No space left on device"},
        {TestDisk::Kind::Xfs, 80 * kMiB, "saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TestDisk::Name(c.kind)) + ", " + std::to_string(c.leave / kMiB));
        TestDisk disk(c.kind, 400 * kMiB);
        if (!disk.Ready())
            GTEST_SKIP() << disk.Why();
        const std::string folder = disk.File("office");
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), kOwner, kOwner), 0);
        const std::string report = folder + "/report.quillon";
        SharedFolder::Put(report, old, 0666, kOwner, kOwner);
        {
            // a backup that shares the file's blocks (cp --reflink), as a
            // snapshot would: overwriting the file needs fresh room
            const int from = open(report.c_str(), O_RDONLY | O_CLOEXEC);
            const int to = open(disk.File("backup.quillon").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            ASSERT_GE(from, 0);
            ASSERT_GE(to, 0);
            ASSERT_EQ(ioctl(to, FICLONE, from), 0) << std::strerror(errno);
            close(from);
            close(to);
        }
        disk.Sync();
        ASSERT_TRUE(disk.Fill(c.leave));
        const std::uint64_t before = disk.Available();
        std::string said;
        const std::string outcome = RunAs(Member(), [&] {
            const SaveResult r = WriteFileAtomically(CString(report), fresh);
            said = SaveRefusalMessage(CString(report), r).ToStdString();
            return Named(r) + "|" + said;
        });
        const bool saved = std::string(c.outcome) == "saved";
        EXPECT_EQ(outcome.substr(0, outcome.find('|')), c.outcome);
        EXPECT_TRUE(Read(report) == (saved ? fresh : old)) << "the file is neither version whole";
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"report.quillon"});
        EXPECT_EQ(getxattr(report.c_str(), SaveMark::kName, nullptr, 0), -1);
        if (!saved) {
            EXPECT_NE(outcome.find("there is not enough room on the disk. The save needs 63.8 MB free (of which "
                                   "3.8 MB for the disk's own records while the file is rewritten)"),
                      std::string::npos)
                << outcome;
            disk.Sync();
            EXPECT_GE(disk.Available() + kMiB, before) << "the refused save took room";
        }
    }
}

// A write over the front that meets a disk filled midway (by another
// program) puts the old bytes back from the tail: on a disk that shares
// blocks their whole blocks are cloned back, which takes no room, and only
// the last part of a block is copied, so that an old length off a block ends
// in a plain failure with the file as it was, never in old bytes that could
// not be put back.
TEST(SaveInPlace, ThePutBackClonesTheWholeBlocksOnADiskFilledMidway)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    SystemCallsAfter restore;
    constexpr std::uint64_t kMiB = 1 << 20;
    const std::string old = OldBytes(40 * kMiB + 1234);
    const std::string fresh(40 * kMiB, 'n');
    for (const TestDisk::Kind kind : {TestDisk::Kind::Btrfs, TestDisk::Kind::Xfs}) {
        SCOPED_TRACE(TestDisk::Name(kind));
        TestDisk disk(kind, 400 * kMiB);
        if (!disk.Ready())
            GTEST_SKIP() << disk.Why();
        const std::string report = disk.File("report.quillon");
        SharedFolder::Put(report, old, 0644, getuid(), getgid());
        ASSERT_EQ(link(report.c_str(), disk.File("second name").c_str()), 0);   // saved in place
        disk.Sync();
        // the disk filled by another program once the first piece of the new
        // bytes is written
        bool filled = false;
        AtomicFileCalls calls = SystemAtomicFileCalls();
        calls.pwrite = [&](int fd, const void* bytes, size_t count, off_t at) {
            const ssize_t n = ::pwrite(fd, bytes, count, at);
            if (at == 0 && !std::exchange(filled, true)) {
                EXPECT_TRUE(disk.Fill(kMiB));
            }
            return n;
        };
        SetAtomicFileCalls(calls);
        const SaveResult r = WriteFileAtomically(CString(report), fresh);
        SetAtomicFileCalls(SystemAtomicFileCalls());
        EXPECT_TRUE(filled);
        EXPECT_EQ(Named(r), "failed: No space left on device");
        EXPECT_TRUE(Read(report) == old) << "the file is not as it was";
        EXPECT_EQ(getxattr(report.c_str(), SaveMark::kName, nullptr, 0), -1);
    }
}

// A link another user made is never followed by a save: anyone who may add
// names to a shared folder could put one in a file's place just before a
// colleague saves it, and have the save written over another file of the
// colleague's.  The save is refused, and says why, naming the link and its
// maker; a link the saver made themselves is followed as before, and so is
// one the folder's owner made (who may do as they please there anyway).
TEST(SaveInPlace, ALinkAnotherUserMadeIsNotFollowed)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    SharedFolder shared;
    const std::string office = shared.Folder("office", 02775, kOwner, kSharedGroup);
    const std::string home = shared.Folder("member-home", 0700, kMember, kMember);
    const std::string mine = home + "/private.quillon";
    struct Case {
        const char* label;
        uid_t linkOwner;
        const char* outcome;
    };
    const Case cases[] = {
        {"a colleague's link", kColleague, "another's link"},
        {"the saver's own link", kMember, "saved"},
        {"the link of the folder's owner", kOwner, "saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SharedFolder::Put(mine, "the member's own report", 0600, kMember, kMember);
        const std::string link = office + "/report.quillon";
        unlink(link.c_str());
        ASSERT_EQ(symlink(mine.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, kSharedGroup), 0);
        const std::string outcome = RunAs(Member(), [&] {
            const SaveResult r = WriteFileAtomically(CString(link), "the shared report");
            return Named(r) + "|" + SaveRefusalMessage(CString(link), r).ToStdString() + "|"
                   + SaveChoiceRefusal(CString(link)).ToStdString();
        });
        const bool saved = std::string(c.outcome) == "saved";
        const std::string maker = "user " + std::to_string(c.linkOwner);
        EXPECT_EQ(outcome,
                  std::string(c.outcome) + "|"
                      + (saved ? "|"
                               : "The file " + link + " cannot be saved: " + link + " is a link that " + maker
                                     + " made, and a save never follows a link another user made. Nothing "
                                       "was saved.|"
                                     + "The file " + link + " cannot be saved: " + link + " is a link that " + maker
                                     + " made, and a save never follows a link another user made.\nTry "
                                       "again with a different file name."));
        EXPECT_EQ(Read(mine), saved ? "the shared report" : "the member's own report");
        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
}

// The maker of a link a save refuses is named as the user database names
// them: by the account's full name (the first field of its comment), else by
// its login, else by their number.  The accounts are taken from /etc/passwd.
TEST(SaveInPlace, ALinksMakerIsNamedAsTheUserDatabaseNamesThem)
{
    // one with a full name (one whose comment has more fields, where there is
    // one), one with no comment, and one with no account
    std::vector<std::pair<uid_t, std::string>> makers;   // and what they are called
    std::optional<std::pair<uid_t, std::string>> named, loginOnly;
    bool namedWithFields = false;
    std::ifstream passwd("/etc/passwd");
    for (std::string line; std::getline(passwd, line);) {
        std::vector<std::string> fields;
        for (size_t from = 0, colon = 0; colon != std::string::npos; from = colon + 1) {
            colon = line.find(':', from);
            fields.push_back(line.substr(from, colon == std::string::npos ? colon : colon - from));
        }
        if (fields.size() < 5)
            continue;
        const std::string full = fields[4].substr(0, fields[4].find(','));
        const uid_t uid = uid_t(std::stoul(fields[2]));
        const bool withFields = fields[4].find(',') != std::string::npos;
        if (!full.empty() && full != fields[0] && (!named || (withFields && !namedWithFields))) {
            named = {uid, full};
            namedWithFields = withFields;
        } else if (!loginOnly && fields[4].empty()) {
            loginOnly = {uid, fields[0]};
        }
    }
    for (const auto& account : {named, loginOnly})
        if (account)
            makers.push_back(*account);
    makers.emplace_back(kColleague, "user " + std::to_string(kColleague));
    for (const auto& [uid, name] : makers) {
        SCOPED_TRACE(uid);
        SaveResult r = SaveResult::Of(SaveError::OthersLink, EPERM);
        r.link = "/srv/shared/team";
        r.linkOwner = uid;
        EXPECT_EQ(SaveRefusalMessage("/srv/shared/team/report.quillon", r),
                  CString("The file /srv/shared/team/report.quillon cannot be saved: /srv/shared/team is a link that "
                          + name + " made, and a save never follows a link another user made. Nothing was saved."));
    }
}

// A colleague who may rename names in a shared folder (0777, a third user's)
// renames the user's own 0700 folder there away and puts a link to a folder
// of theirs in its place, holding a 0666 file of the report's name: the
// user's save (of the report, or of a new file there) is refused, naming the
// link and its maker, and Ctrl+S and the save dialogs say so and offer
// another name.  Nothing of the colleague's changes.
TEST(SaveInPlace, AFolderOnThePathSwappedForAnotherUsersLinkIsNotFollowed)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    const User colleague{kColleague, kColleague, {}};
    for (const char* name : {"report.quillon", "new.quillon"}) {
        SCOPED_TRACE(name);
        SharedFolder shared;
        const std::string common = shared.Folder("common", 0777, kOwner, kOwner);
        const std::string home = common + "/member-home";
        const std::string theirs = shared.Folder("colleague", 0777, kColleague, kColleague);
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        ASSERT_EQ(chown(home.c_str(), kMember, kMember), 0);
        SharedFolder::Put(home + "/report.quillon", "the member's report", 0600, kMember, kMember);
        SharedFolder::Put(theirs + "/report.quillon", "the colleague's file", 0666, kColleague, kColleague);
        const std::string path = home + "/" + name;
        ASSERT_EQ(RunAs(colleague,
                        [&] {
                            if (rename(home.c_str(), (home + ".moved").c_str()) != 0)
                                return std::string("not renamed: ") + std::strerror(errno);
                            if (symlink(theirs.c_str(), home.c_str()) != 0)
                                return std::string("no link: ") + std::strerror(errno);
                            return std::string("swapped");
                        }),
                  "swapped");
        const std::string outcome = RunAs(Member(), [&] {
            const SaveResult r = WriteFileAtomically(CString(path), "the member's new report");
            SaveResult refusal;   // what Ctrl+S says before its Save As
            SaveRefusalOf(CString(path), &refusal);
            return Named(r) + "|" + SaveRefusalMessage(CString(path), r).ToStdString() + "|"
                   + RefusedSaveAsText(CString(path), refusal).ToStdString() + "|"
                   + SaveChoiceRefusal(CString(path)).ToStdString();
        });
        const std::string because = home + " is a link that user " + std::to_string(kColleague) + " made";
        EXPECT_EQ(outcome, "another's link|The file " + path + " cannot be saved: " + because
                               + ", and a save never follows a link another user made. Nothing was saved.|The file "
                               + path + " cannot be saved: " + because
                               + ", and a save never follows a link another user made. Save it under a different "
                                 "file name.|"
                               + "The file " + path + " cannot be saved: " + because
                               + ", and a save never follows a link another user made.\nTry again with a different "
                                 "file name.");
        EXPECT_EQ(Read(theirs + "/report.quillon"), "the colleague's file");
        EXPECT_EQ(NamesIn(theirs), std::vector<std::string>{"report.quillon"});
        EXPECT_EQ(Read(home + ".moved/report.quillon"), "the member's report");
    }
}

// A colleague who may rename names in a shared folder swaps, as fast as they
// can, the user's own link there (to the user's report) and a link of their
// own (to another, private file of the user's) at one name, while the user
// saves 300 times through that name: each save either saves the report or is
// refused as another's link, and the private file never changes.  (The link
// is looked at and read through one descriptor, so the two cannot mix.)
TEST(SaveInPlace, ALinkSwappedDuringSavesIsNeverFollowedElsewhere)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SystemCallsAfter restore;
    SharedFolder shared;
    const std::string common = shared.Folder("common", 0777, kOwner, kOwner);
    const std::string home = shared.Folder("member-home", 0700, kMember, kMember);
    const std::string report = home + "/report.quillon";
    const std::string secret = home + "/private.quillon";
    SharedFolder::Put(report, "the report", 0600, kMember, kMember);
    SharedFolder::Put(secret, "the member's private file", 0600, kMember, kMember);
    const std::string link = common + "/report.quillon";
    const std::string swap = common + "/swap";
    // (the colleague's target is the shorter, so that it fits wherever the
    // user's link was measured)
    ASSERT_EQ(symlink(report.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), kMember, kMember), 0);
    ASSERT_EQ(symlink("../member-home/private.quillon", swap.c_str()), 0);
    ASSERT_EQ(lchown(swap.c_str(), kColleague, kColleague), 0);
    const BackgroundAs swapping({kColleague, kColleague, {}}, [&] {
        for (;;)
            renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE);
    });
    ASSERT_TRUE(swapping.Started());
    const std::string wrong = RunAs(Member(), [&] {
        std::string out;
        for (int i = 0; i < 300 && out.empty(); ++i) {
            const std::string bytes = "the report, save " + std::to_string(i);
            const SaveResult r = WriteFileAtomically(CString(link), bytes);
            std::string now;
            ReadWholeFile(CString(report), now);
            if (Named(r) == "saved" ? now != bytes : Named(r) != "another's link" || r.link != CString(link))
                out = "save " + std::to_string(i) + ": " + Named(r) + ", the report holding \"" + now + "\"";
        }
        return out;
    });
    EXPECT_EQ(wrong, "");
    EXPECT_EQ(Read(secret), "the member's private file");
}

// A save over a file an earlier save left torn (its old version whole in its
// tail) that meets a full disk while it moves that copy out of the new bytes'
// way leaves the file as torn as it was, under the earlier save's mark: the
// message says so, and that the old version is still there to be opened, not
// that the file is as it was.
TEST(SaveInPlace, AFullDiskOverATornFileSaysTheFileIsStillTorn)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can make a disk";
    SystemCallsAfter restore;
    TestDisk disk(TestDisk::Kind::Tmpfs, 8u << 20);
    if (!disk.Ready())
        GTEST_SKIP() << disk.Why();
    const std::string target = disk.File("report.quillon");
    const std::string old = OldBytes(200000);
    const std::string torn(3u << 19, 't');   // the earlier save's new bytes: two pieces
    SharedFolder::Put(target, old, 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), disk.File("second name").c_str()), 0);
    ASSERT_TRUE(KillSaveMidway(target, torn, KillAt::SecondPiece));
    ASSERT_EQ(Offered(target, old, torn), "torn or old");
    const UnfinishedSave before = LookAt(target);
    ASSERT_TRUE(disk.Fill(16 << 10));
    // longer than where the old version lies: the copy must move first
    const std::string fresh(size_t(before.mark.copyAt) + 100000, 'n');
    const SaveResult r = WriteFileAtomically(CString(target), fresh);
    EXPECT_EQ(Named(r), std::string("failed: ") + std::strerror(ENOSPC));
    EXPECT_TRUE(r.markLeft);
    EXPECT_EQ(DiskFullMessage(CString(target), r),
              CString("The file " + target
                      + " could not be saved: the disk is full. The file is still as an earlier save that did not "
                        "finish left it, part new and part old; it keeps its old version inside it: open it to get "
                        "that version back."));
    EXPECT_EQ(Offered(target, old, torn), "torn or old");
    EXPECT_EQ(LookAt(target).raw, before.raw);
}

// Where a failed save in place has taken its mark off but the flush of that
// fails, the file carries no mark: the message says the file is as it was,
// not that it still carries the mark, and the next open finds it whole.
TEST(SaveInPlace, AFailedFlushAfterTheMarksRemovalLeavesNoMarkToTellOf)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes(120000);
    SharedFolder::Put(target, old, 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    bool removed = false;
    AtomicFileCalls calls = SystemAtomicFileCalls();
    calls.ficlonerange = [](int, int, off_t, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
    calls.pwrite = [](int, const void*, size_t, off_t) { return errno = ENOSPC, ssize_t(-1); };
    calls.fremovexattr = [&removed](int fd, const char* name) {
        removed = true;
        return ::fremovexattr(fd, name);
    };
    calls.fsync = [&removed](int fd) { return removed ? (errno = EIO, -1) : ::fsync(fd); };
    SetAtomicFileCalls(calls);
    const SaveResult r = WriteFileAtomically(CString(target), std::string(100000, 'n'));
    SetAtomicFileCalls(SystemAtomicFileCalls());
    ASSERT_TRUE(removed);
    EXPECT_EQ(Named(r), std::string("failed: ") + std::strerror(ENOSPC));
    EXPECT_FALSE(r.markLeft);
    EXPECT_EQ(DiskFullMessage(CString(target), r),
              CString("The file " + target + " could not be saved: the disk is full. The file is as it was."));
    EXPECT_EQ(getxattr(target.c_str(), SaveMark::kName, nullptr, 0), -1);
    EXPECT_EQ(Offered(target, old, ""), "old");
}

// A quota used up is worded as one, never as a full disk, and names whose it
// is: the saver's where the bytes go into a file of theirs (a new file, or
// their own file by rename or in place), the owner's where a save goes into
// another user's file, whose blocks count against the owner's quota.
TEST(SaveInPlace, AUsedUpQuotaSaysWhoseItIs)
{
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const struct {
        const char* what;
        bool colleaguesFile;   // the file is kOwner's, saved by a member of its group
        bool linked;           // it has a second name (saved in place)
        const char* said;      // after "could not be saved: "
    } cases[] = {
        {"the user's own file, by rename", false, false, "your disk quota is used up. The file is as it was."},
        {"the user's own file, in place", false, true, "your disk quota is used up. The file is as it was."},
        {"a colleague's file, in place", true, false,
         "the disk quota of user 4712, whose file it is, is used up. A save into the file itself counts against "
         "its owner's quota, not yours. The file is as it was."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SharedFolder dir;
        const std::string office = dir.Folder("office", 0775, kOwner, kSharedGroup);
        const std::string target = office + "/report.quillon";
        const std::string old = OldBytes(120000);
        SharedFolder::Put(target, old, 0664, c.colleaguesFile ? kOwner : kMember, kSharedGroup);
        if (c.linked) {
            ASSERT_EQ(link(target.c_str(), (office + "/second name").c_str()), 0);
        }
        const std::string outcome = RunAs(Member(), [&] {
            // every write of the save's bytes meets the quota
            AtomicFileCalls calls = SystemAtomicFileCalls();
            calls.ficlonerange = [](int, int, off_t, off_t, off_t) { return errno = EOPNOTSUPP, -1; };
            calls.write = [](int, const void*, size_t) { return errno = EDQUOT, ssize_t(-1); };
            calls.pwrite = [](int, const void*, size_t, off_t) { return errno = EDQUOT, ssize_t(-1); };
            SetAtomicFileCalls(calls);
            const SaveResult r = WriteFileAtomically(CString(target), std::string(100000, 'n'));
            SetAtomicFileCalls(SystemAtomicFileCalls());
            return SaveRefusalMessage(CString(target), r).ToStdString();
        });
        EXPECT_EQ(outcome, "The file " + target + " could not be saved: " + c.said);
        EXPECT_EQ(Read(target), old);
    }
}

// A save in place that wrote the file whole but could not take its mark off
// says that the file holds the new version and still carries the mark, and
// its next open reads the new version without a question: the message tells
// of no question the open does not ask.
TEST(SaveInPlace, ASaveNotFinishedOffSaysTheFileHoldsTheNewVersion)
{
    SystemCallsAfter restore;
    SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string fresh(90000, 'n');
    SharedFolder::Put(target, OldBytes(120000), 0644, getuid(), getgid());
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    AtomicFileCalls calls = SystemAtomicFileCalls();
    calls.fremovexattr = [](int, const char*) { return errno = EIO, -1; };
    SetAtomicFileCalls(calls);
    const SaveResult r = WriteFileAtomically(CString(target), fresh);
    SetAtomicFileCalls(SystemAtomicFileCalls());
    EXPECT_EQ(Named(r), std::string("not tidied: ") + std::strerror(EIO));
    EXPECT_EQ(SaveRefusalMessage(CString(target), r),
              CString("The file " + target + " was written whole, but the save could not finish it off ("
                      + std::strerror(EIO)
                      + "): it holds the new version, but still carries the mark of the save. Save it again to "
                        "finish."));
    const Opened opened = OpenAnswering(target, {});
    EXPECT_EQ(opened.asked, "");
    EXPECT_TRUE(opened.bytes == fresh);
}
