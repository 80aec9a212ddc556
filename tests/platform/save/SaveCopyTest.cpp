// The copy a save in place makes of the file's old bytes: a save killed
// midway leaves it, beside the file or, where the file's folder takes no new
// file, in the user's own data folder; the next open finds it and says where
// the file as it was lies.  Beside the file, the copy gives each user the
// access the file gave them.
#include "platform/save/SaveCopy.h"

#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AccessLists.h"
#include "KilledSave.h"
#include "SaveAccess.h"

using killedsave::KillAt;
using killedsave::KillSaveMidway;

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(CString(path), bytes)) << path;
    return bytes;
}

// Old bytes of several pieces that differ from place to place.
std::string OldBytes()
{
    std::string s(200000, 'o');
    for (size_t i = 0; i < s.size(); i += 89)
        s[i] = char('a' + i % 26);
    return s;
}

}   // namespace

// A save killed while it writes into the file leaves it part new and part old,
// and the copy of the old bytes beside it; the file's next open finds the copy
// and says so, naming it; a later save that finishes leaves the copy where it
// is (it may be the only whole file left).  Names that only look like a copy's
// are no copy.  A save killed while it makes its copy leaves the file whole and
// no copy to be found, only a temporary file that the sweep of killed saves'
// leftovers removes.
TEST(SaveCopy, ASaveKilledMidwayLeavesTheCopyThatTheNextOpenFinds)
{
    saveaccess::SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    const std::string old = OldBytes();
    ASSERT_TRUE(WriteFileAtomically(CString(target), old));
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);
    saveaccess::SharedFolder::Put(dir.File(".report.quillon.before-save-abc"), "no copy", 0600, getuid(), getgid());
    saveaccess::SharedFolder::Put(dir.File(".other.quillon.before-save-abcdef"), "no copy", 0600, getuid(), getgid());
    EXPECT_TRUE(SaveCopy::Left(CString(target)).empty());
    const std::vector<std::string> names = saveaccess::NamesIn(dir.Path());

    ASSERT_TRUE(KillSaveMidway(target, "never written", KillAt::Copying));
    EXPECT_TRUE(SaveCopy::Left(CString(target)).empty());
    EXPECT_TRUE(Read(target) == old);
    EXPECT_EQ(saveaccess::NamesIn(dir.Path()).size(), names.size() + 1);   // the temporary file
    EXPECT_EQ(RemoveSaveLeftovers(CString(dir.Path())), 1);                // as a run's first save there does
    EXPECT_EQ(saveaccess::NamesIn(dir.Path()), names);

    const std::string fresh(150000, 'n');
    ASSERT_TRUE(KillSaveMidway(target, fresh, KillAt::SecondPiece));
    const std::string now = Read(target);
    EXPECT_EQ(now.size(), std::max(fresh.size(), old.size()));
    EXPECT_TRUE(now != old && now != fresh) << "part new and part old";
    const std::vector<CString> left = SaveCopy::Left(CString(target));
    ASSERT_EQ(left.size(), 1u);
    const std::string copy = left[0].ToStdString();
    EXPECT_EQ(copy.rfind(dir.File(".report.quillon.before-save-"), 0), 0u) << copy;
    EXPECT_TRUE(Read(copy) == old);
    EXPECT_EQ(SaveCopy::UnfinishedSaveMessage(CString(target), left),
              CString("The last save of " + target
                      + " did not finish: the file may hold part of the new version and part of the old one, and "
                        "still look whole.\n\nThe file as it was before that save lies at "
                      + copy + ".\n\nOnce you have checked the file, you may delete the copy.\n\nOpen " + target
                      + " as it is now?"));

    EXPECT_EQ(saveaccess::Named(WriteFileAtomically(CString(target), "saved whole")), "saved");
    EXPECT_EQ(Read(target), "saved whole");
    EXPECT_EQ(SaveCopy::Left(CString(target)), left);
    EXPECT_TRUE(Read(copy) == old);
}

// An open while another program saves the file in place waits for that save,
// whose copy is no copy of a killed save: it asks nothing once the save is done.
TEST(SaveCopy, AnOpenWaitsForASaveInPlaceStillRunning)
{
    ScopedRecordingServices svc;
    saveaccess::SharedFolder dir;
    const std::string target = dir.File("report.quillon");
    ASSERT_TRUE(WriteFileAtomically(CString(target), OldBytes()));
    ASSERT_EQ(link(target.c_str(), dir.File("second name").c_str()), 0);   // a save in place
    std::promise<void> written, goOn;
    std::shared_future<void> goOnLater = goOn.get_future().share();
    SetAtomicWriteFailHook([&](const CString&) {
        written.set_value();   // the file written, its copy still there, the lock held
        goOnLater.wait();
        return true;
    });
    std::future<SaveResult> save =
        std::async(std::launch::async, [&] { return WriteFileAtomically(CString(target), "the new report"); });
    ASSERT_EQ(written.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(SaveCopy::Left(CString(target)).size(), 1u);
    // the save goes on once the open waits for it (its window pumped)
    std::atomic<bool> released{false};
    svc.progress.log.onPump = [&](int) {
        if (!released.exchange(true))
            goOn.set_value();
    };
    std::future<bool> open = std::async(std::launch::async, [&] {
        return SaveCopy::ConfirmOpen(CString(target)).kind == SaveCopy::OpenChoice::AsItIs;
    });
    ASSERT_EQ(open.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    if (!released.exchange(true))
        goOn.set_value();   // an open that did not wait: the save may end now
    EXPECT_TRUE(save.get());
    SetAtomicWriteFailHook(nullptr);
    EXPECT_TRUE(open.get());
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_TRUE(SaveCopy::Left(CString(target)).empty());
}

// Where the file's folder takes no new file, the copy goes into the user's own
// data folder (XDG_DATA_HOME) under a name that tells whose it is; the open
// finds it there, through a link to the file too.  Beside the file, a
// colleague's copy gives each user the access the file gave them: the file's
// owner (a user the system knows, whom the file's group already covers) may
// read it, others may not.
TEST(SaveCopy, ACopyGoesWhereTheUserMayWriteAndGivesTheFilesAccess)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string data = shared.Folder("member-data", 0700, kMember, kMember);
    const std::string old = OldBytes();

    // a colleague's folder, where the member may write the file but make nothing
    const std::string theirs = shared.Folder("theirs", 0755, kOwner, kOwner);
    const std::string target = theirs + "/report.quillon";
    SharedFolder::Put(target, old, 0666, kOwner, kOwner);
    ASSERT_EQ(symlink(target.c_str(), shared.File("link.quillon").c_str()), 0);
    const auto asMember = [&](const std::function<std::string()>& body) {
        return RunAs(Member(), [&] {
            setenv("XDG_DATA_HOME", data.c_str(), 1);
            return body();
        });
    };
    EXPECT_EQ(
        asMember([&] { return KillSaveMidway(target, std::string(100000, 'n'), KillAt::Flush) ? "killed" : "ran"; }),
        "killed");
    EXPECT_EQ(NamesIn(theirs), std::vector<std::string>{"report.quillon"});
    const std::string found = asMember([&] {
        std::string out;
        for (const CString& path : {CString(target), CString(shared.File("link.quillon"))})
            for (const CString& copy : SaveCopy::Left(path))
                out += copy.ToStdString() + ";";
        return out;
    });
    const std::vector<std::string> inData = NamesIn(data + "/quillon/unfinished-saves");
    ASSERT_EQ(inData.size(), 1u);
    const std::string copy = data + "/quillon/unfinished-saves/" + inData[0];
    EXPECT_EQ(found, copy + ";" + copy + ";");
    EXPECT_NE(inData[0].find("-report.quillon.before-save-"), std::string::npos) << inData[0];
    EXPECT_TRUE(Read(copy) == old);
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kMember);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // an office folder: the copy beside a file of the system's "daemon" user
    // (uid 1, in its own group 1), which the group lets the member write
    const uid_t daemonUser = 1;
    const gid_t daemonGroup = 1;
    const std::string office = shared.Folder("office", 0777, kOwner, kSharedGroup);
    const std::string report = office + "/report.quillon";
    SharedFolder::Put(report, old, 0660, daemonUser, daemonGroup);
    const User member{kMember, kMember, {daemonGroup}};
    const std::map<std::string, User> people = {
        {"owner", {daemonUser, daemonGroup, {daemonGroup}}}, {"member", member}, {"outsider", Outsider()}};
    std::map<std::string, std::string> before;
    for (const auto& [who, user] : people)
        before[who] = OpenAccess(user, report);
    EXPECT_EQ(RunAs(member, [&] { return KillSaveMidway(report, "new", KillAt::Flush) ? "killed" : "ran"; }), "killed");
    const std::vector<CString> left = SaveCopy::Left(CString(report));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(Read(left[0].ToStdString()) == old);
    std::map<std::string, std::string> ofCopy;
    for (const auto& [who, user] : people)
        ofCopy[who] = OpenAccess(user, left[0].ToStdString());
    EXPECT_EQ(ofCopy, before);
}

// A colleague's copy beside a file whose list refuses a named group (the
// auditors) gives no auditor the read that everyone else has, though the
// auditor is in the colleague's own group, which owns the copy: on the file,
// a user whom any group entry matches gets only those entries' rights.  No
// one may do more with the copy than with the file.
TEST(SaveCopy, ACopyGivesAGroupTheFileRefusesNothing)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const gid_t auditors = 4720;
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0777, kOwner, kSharedGroup);
    const std::string report = office + "/report.quillon";
    SharedFolder::Put(report, OldBytes(), 0664, kOwner, kSharedGroup);
    ASSERT_TRUE(accesslists::SetAccessList(report, ACL_TYPE_ACCESS, "u::rw-,g::rw-,g:4720:---,m::rw-,o::r--"));
    const std::map<std::string, User> people = {
        {"saver", Member()},
        {"auditor in the saver's group", {kReader, kReader, {auditors, kMember}}},
        {"auditor", {kColleague, kColleague, {auditors}}},
        {"outsider", Outsider()},
    };
    std::map<std::string, std::string> before;
    for (const auto& [who, user] : people)
        before[who] = OpenAccess(user, report);
    EXPECT_EQ(before.at("auditor in the saver's group"), "---");
    EXPECT_EQ(RunAs(Member(), [&] { return KillSaveMidway(report, "new", KillAt::Flush) ? "killed" : "ran"; }),
              "killed");
    const std::vector<CString> left = SaveCopy::Left(CString(report));
    ASSERT_EQ(left.size(), 1u);
    const std::string copy = left[0].ToStdString();
    EXPECT_EQ(copy.rfind(office + "/.report.quillon.before-save-", 0), 0u) << copy;
    struct stat st {};
    ASSERT_EQ(stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kMember);
    EXPECT_EQ(st.st_gid, kMember);
    for (const auto& [who, user] : people) {
        SCOPED_TRACE(who);
        const std::string access = OpenAccess(user, copy);
        for (size_t i = 0; i < access.size(); ++i)
            EXPECT_TRUE(access[i] == '-' || access[i] == before.at(who)[i])
                << "file " << before.at(who) << ", copy " << access << " (" << accesslists::AccessListOf(copy) << ")";
    }
    EXPECT_EQ(OpenAccess(people.at("auditor in the saver's group"), copy), "---");
}
