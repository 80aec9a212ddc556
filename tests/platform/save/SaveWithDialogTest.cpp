// The one save path of user files: dialog, atomic write, one message.
#include "platform/save/SaveWithDialog.h"

#include "platform/RecordingServices.h"
#include "platform/save/SaveSystem.h"

#include "ReadOnlyMount.h"
#include "SaveAccess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

SaveMessages Texts()
{
    SaveMessages m;
    m.saved = "saved";
    m.accessDenied = "denied";
    m.writeFailed = "write failed";
    m.failed = "failed";
    m.exception = "exception";
    m.type = MB_OK | MB_ICONWARNING;
    return m;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SaveWithDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("quillon-savedialog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        SetAtomicWriteFailHook(nullptr);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
    ScopedRecordingServices svc;
};

TEST_F(SaveWithDialogTest, EachOutcomeShowsItsOwnText)
{
    const CString path = (dir / "out.txt").string().c_str();
    FileDialogRequest request;
    request.open = false;
    request.fileName = "out";

    // cancelled: nothing written, nothing shown
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString&) { return std::string("x"); }, Texts()),
              SaveOutcome::Cancelled);
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_FALSE(fs::exists(dir / "out.txt"));

    // saved: the bytes are made with the chosen path
    svc.files.answers.push_back(path);
    CString chosen;
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString& p) { return "to " + p.ToStdString(); }, Texts(), &chosen),
              SaveOutcome::Saved);
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(ReadAll(dir / "out.txt"), "to " + path.ToStdString());
    ASSERT_EQ(svc.messages.Texts(), std::vector<CString>{"saved"});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));   // a success informs
    ASSERT_EQ(svc.files.requests.size(), 2u);
    EXPECT_EQ(svc.files.requests[1].fileName, "out");

    // an exception while making the bytes: the file is as it was
    svc.messages.shown.clear();
    svc.files.answers.push_back(path);
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString&) -> std::string { throw std::runtime_error("no"); }, Texts()),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"exception"});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONWARNING));   // a failure warns
    EXPECT_EQ(ReadAll(dir / "out.txt"), "to " + path.ToStdString());

    // a failed write: the write text, or the general one when none is given
    SetAtomicWriteFailHook([](const CString&) { return false; });
    svc.messages.shown.clear();
    EXPECT_EQ(SaveAndReport(
                  path, [](const CString&) { return std::string("y"); }, Texts()),
              SaveOutcome::Failed);
    SaveMessages general = Texts();
    general.writeFailed.Empty();
    EXPECT_EQ(SaveAndReport(
                  path, [](const CString&) { return std::string("y"); }, general),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"write failed", "failed"}));
    SetAtomicWriteFailHook(nullptr);

    // a close that fails once the file is flushed, renamed and its folder flushed: saved
    svc.messages.shown.clear();
    SetAtomicWriteErrorHook(
        [](AtomicWriteStep step, const CString&) { return step == AtomicWriteStep::Close ? EIO : 0; });
    const SaveOutcome closedBadly = SaveAndReport(
        path, [](const CString&) { return std::string("closed"); }, Texts());
    SetAtomicWriteErrorHook(nullptr);
    EXPECT_EQ(closedBadly, SaveOutcome::Saved);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"saved"});
    EXPECT_EQ(ReadAll(dir / "out.txt"), "closed");

    // a missing folder is a failure of its own kind
    svc.messages.shown.clear();
    EXPECT_EQ(SaveAndReport((dir / "missing" / "a.txt").string().c_str(),
                            [](const CString&) { return std::string("z"); }, Texts()),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"failed"});

    // access refused: a new file in a folder this user may not write
    if (::geteuid() != 0) {
        svc.messages.shown.clear();
        fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(
            SaveAndReport((dir / "new.txt").string().c_str(), [](const CString&) { return std::string("z"); }, Texts()),
            SaveOutcome::Failed);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"denied"});
    }
}

// A read-only file (mode 0444, also for the superuser) is never saved over.
// A dialog that refuses read-only files says so and asks again; one that does
// not lets it be chosen, and the save then refuses it with a message naming
// the file.  Either way the file stays as it was.
TEST_F(SaveWithDialogTest, AReadOnlyFileIsRefusedAndKept)
{
    const std::string readOnly = (dir / "kept.txt").string();
    const std::string other = (dir / "other.txt").string();
    {
        std::ofstream(readOnly) << "kept";
    }
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto bytes = [](const CString&) { return std::string("new"); };

    FileDialogRequest refusing = SaveDialogRequest("kept", "txt", "Text (*.txt)|*.txt||", dir.string().c_str());
    refusing.refuseReadOnly = true;
    svc.files.answers = {readOnly.c_str(), other.c_str()};
    CString chosen;
    EXPECT_EQ(SaveWithDialog(refusing, bytes, Texts(), &chosen), SaveOutcome::Saved);
    EXPECT_EQ(chosen, other.c_str());
    EXPECT_EQ(
        svc.messages.Texts(),
        (std::vector<CString>{
            ("The file " + readOnly + " is read-only.\nTry again with a different file name.").c_str(), "saved"}));
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadAll(other), "new");

    svc.messages.shown.clear();
    svc.files.answers = {readOnly.c_str(), ""};
    EXPECT_EQ(SaveWithDialog(refusing, bytes, Texts()), SaveOutcome::Cancelled);
    EXPECT_EQ(svc.messages.Texts().size(), 1u);

    svc.messages.shown.clear();
    FileDialogRequest plain = refusing;
    plain.refuseReadOnly = false;
    svc.files.answers = {readOnly.c_str()};
    EXPECT_EQ(SaveWithDialog(plain, bytes, Texts()), SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{("The file " + readOnly + " is read-only. Nothing was saved.").c_str()});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadAll(readOnly), "kept");

    // the cause lies with the one file, not with its folder
    SaveResult readOnlyResult;
    readOnlyResult.error = SaveError::ReadOnly;
    readOnlyResult.sysError = EACCES;
    EXPECT_EQ(FolderFailureCause(readOnlyResult), "");
}

// In a shared folder: a colleague's file this user may not write is refused
// before anything is written, with a message that names the file and says why
// in place of the caller's text.  A colleague's file they may write in a
// folder with the sticky bit (which only its owner may replace), and a file
// they may write in a folder where they may not make files, are saved into
// the files themselves; a new file in that folder shows the caller's text for
// access refused.
TEST_F(SaveWithDialogTest, AFileOrFolderThisUserMayNotWriteIsNamed)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0775, kOwner, kSharedGroup);
    const std::string locked = shared.Folder("locked", 0755, kOwner, kOwner);
    const std::string sticky = shared.Folder("sticky", 01777, kOwner, kSharedGroup);
    const std::string theirs = office + "/theirs.txt";
    const std::string mine = locked + "/mine.txt";
    const std::string kept = sticky + "/kept.txt";
    SharedFolder::Put(theirs, "their text", 0644, kOwner, kOwner);
    SharedFolder::Put(mine, "my text", 0666, kOwner, kOwner);
    SharedFolder::Put(kept, "their kept text", 0666, kOwner, kOwner);
    const auto shown = [this](const std::string& path) {
        return RunAs(Member(), [&] {
            svc.messages.shown.clear();
            const SaveOutcome outcome = SaveAndReport(
                path.c_str(), [](const CString&) { return std::string("new"); }, Texts());
            std::string out = outcome == SaveOutcome::Failed ? "" : "(not failed) ";
            for (const ShownMessage& m : svc.messages.shown)
                out += m.text.ToStdString() + (m.type == unsigned(MB_OK | MB_ICONWARNING) ? "" : " (another type)");
            return out;
        });
    };
    EXPECT_EQ(shown(theirs),
              "The file " + theirs + " cannot be saved: you do not have permission to change it. Nothing was saved.");
    EXPECT_EQ(shown(mine), "(not failed) saved (another type)");
    EXPECT_EQ(shown(kept), "(not failed) saved (another type)");
    EXPECT_EQ(ReadAll(kept), "new");
    EXPECT_EQ(shown(locked + "/new.txt"), "denied");
    EXPECT_EQ(ReadAll(theirs), "their text");
    EXPECT_EQ(ReadAll(mine), "new");
    EXPECT_EQ(NamesIn(office), std::vector<std::string>{"theirs.txt"});
    EXPECT_EQ(NamesIn(locked), std::vector<std::string>{"mine.txt"});

    // the one file's own permission is no cause that lies with its folder; the folder's is
    SaveResult r;
    r.sysError = EACCES;
    r.error = SaveError::NotWritable;
    EXPECT_EQ(FolderFailureCause(r), "");
    r.error = SaveError::AccessDenied;
    EXPECT_EQ(FolderFailureCause(r), "You do not have permission to write in this folder.");
}

// A disk mounted read-only (here the folder mounted read-only over itself): a
// dialog that refuses read-only files refuses a file there too, saying why, and
// asks again; a save there, over a file or as a new one, says the disk is
// read-only in place of the caller's text for access refused.
TEST_F(SaveWithDialogTest, AFileOnAReadOnlyDiskIsRefusedAndKept)
{
    const std::string inside = (dir / "disk").string();
    fs::create_directories(inside);
    const std::string kept = inside + "/kept.txt";
    const std::string other = (dir / "other.txt").string();
    std::ofstream(kept) << "kept";
    const ReadOnlyMount readOnly(inside);
    if (!readOnly.Mounted())
        GTEST_SKIP() << readOnly.WhyNot();
    const auto bytes = [](const CString&) { return std::string("new"); };

    FileDialogRequest refusing = SaveDialogRequest("kept", "txt", "Text (*.txt)|*.txt||", inside.c_str());
    refusing.refuseReadOnly = true;
    svc.files.answers = {kept.c_str(), other.c_str()};
    EXPECT_EQ(SaveWithDialog(refusing, bytes, Texts()), SaveOutcome::Saved);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  ("The file " + kept + " cannot be saved: the disk is read-only.\nTry again on another disk.").c_str(),
                  "saved"}));
    EXPECT_EQ(ReadAll(other), "new");

    for (const std::string& path : {kept, inside + "/new.txt"}) {
        SCOPED_TRACE(path);
        svc.messages.shown.clear();
        EXPECT_EQ(SaveAndReport(path.c_str(), bytes, Texts()), SaveOutcome::Failed);
        EXPECT_EQ(svc.messages.Texts(),
                  std::vector<CString>{
                      ("The file " + path + " cannot be saved: the disk is read-only. Nothing was saved.").c_str()});
    }
    EXPECT_EQ(ReadAll(kept), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(inside), fs::directory_iterator()), 1);

    SaveResult r;
    r.error = SaveError::ReadOnlyDisk;
    r.sysError = EROFS;
    EXPECT_EQ(FolderFailureCause(r), "The disk is read-only.");
}

// A dialog that refuses read-only files refuses, saying why, every place that
// cannot take the file, and asks again, where the next choice is saved: a new
// name on a read-only disk (also for the superuser), a new name in a folder
// where this user may not make files, and a file this user may not write.  A
// file this user may write is taken whatever its folder allows (the save
// writes into it), and the superuser may make files in any folder not on a
// read-only disk.
TEST_F(SaveWithDialogTest, APlaceThatCannotTakeTheFileIsRefusedAndAskedAgain)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users and mount a folder read-only";
    SharedFolder shared;
    const std::string office = shared.Folder("office", 0775, kOwner, kSharedGroup);
    const std::string locked = shared.Folder("locked", 0755, kOwner, kOwner);
    const std::string disk = shared.Folder("disk", 0777, kOwner, kOwner);
    SharedFolder::Put(office + "/theirs.txt", "their text", 0644, kOwner, kOwner);
    SharedFolder::Put(locked + "/mine.txt", "my text", 0666, kOwner, kOwner);
    SharedFolder::Put(disk + "/kept.txt", "kept", 0666, kOwner, kOwner);
    const ReadOnlyMount readOnly(disk);
    if (!readOnly.Mounted())
        GTEST_SKIP() << readOnly.WhyNot();

    struct Case {
        const char* label;
        bool asMember;         // a member of the office's group; otherwise the superuser
        std::string chosen;    // the first choice
        std::string refusal;   // what the dialog says of it; empty: taken
    };
    const std::string diskRefusal = disk + "\nThis folder is on a read-only disk.\nTry again on another disk.";
    const Case cases[] = {
        {"a new name on a read-only disk", true, disk + "/new.txt", diskRefusal},
        {"a new name on a read-only disk, for the superuser", false, disk + "/new.txt", diskRefusal},
        {"a file on a read-only disk", true, disk + "/kept.txt",
         "The file " + disk + "/kept.txt cannot be saved: the disk is read-only.\nTry again on another disk."},
        {"a new name in a folder this user may not make files in", true, locked + "/new.txt",
         locked + "\nYou do not have permission to add files to this folder.\nTry again in another folder."},
        {"a file this user may not write", true, office + "/theirs.txt",
         "The file " + office
             + "/theirs.txt cannot be saved: you do not have permission to change it.\nTry again with a different file "
               "name."},
        {"a file this user may write, in a folder where they may not make files", true, locked + "/mine.txt", ""},
        {"a new name in that folder, for the superuser", false, locked + "/root.txt", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string again = office + "/again" + std::to_string(++n) + ".txt";
        const auto choose = [&] {
            svc.messages.shown.clear();
            svc.files.answers = {c.chosen.c_str(), again.c_str()};
            FileDialogRequest request = SaveDialogRequest("new", "txt", "Text (*.txt)|*.txt||", office.c_str());
            request.refuseReadOnly = true;
            CString chosen;
            const SaveOutcome outcome = SaveWithDialog(
                request, [](const CString&) { return std::string("new"); }, Texts(), &chosen);
            if (chosen.ToStdString() != again)
                return "took " + chosen.ToStdString();   // its save is the save's own business
            std::string out = outcome == SaveOutcome::Saved ? "saved there" : "not saved there";
            for (const ShownMessage& m : svc.messages.shown)
                out += "; " + m.text.ToStdString() + (m.type == unsigned(MB_OK | MB_ICONWARNING) ? "" : " (info)");
            return out;
        };
        const std::string outcome = c.asMember ? RunAs(Member(), choose) : choose();
        EXPECT_EQ(outcome, c.refusal.empty() ? "took " + c.chosen : "saved there; " + c.refusal + "; saved (info)");
        if (!c.refusal.empty()) {
            EXPECT_EQ(ReadAll(again), "new");
        }
    }
    EXPECT_EQ(NamesIn(disk), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(ReadAll(disk + "/kept.txt"), "kept");
    EXPECT_EQ(ReadAll(office + "/theirs.txt"), "their text");
    EXPECT_EQ(NamesIn(locked), (std::vector<std::string>{"mine.txt", "root.txt"}));
}

}   // namespace
