// The document: opening by path (the three ways), saving atomically, title,
// modified flag, the main-view and recent-file hooks, and the save prompts.
#include "SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/AtomicFile.h"
#include "platform/RecordingServices.h"
#include "platform/SaveCopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "AccessLists.h"
#include "FolderSyncFails.h"
#include "KilledSave.h"
#include "SaveAccess.h"
#include "ShortenedFile.h"

using testbytes::CleanReportState;
using testbytes::ReadFileBytes;
using testbytes::TempFolder;
using testbytes::WriteFileBytes;

namespace {

struct CountingView : IMainViewHost {
    void RefreshMainView() override { ++refreshes; }
    int refreshes = 0;
};

struct RecordingRecent : IRecentFileHost {
    void AddToRecentFileList(const CString& path) override { added.push_back(path); }
    std::vector<CString> added;
};

class QuillonDocTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanReportState();
        g_strPathSavedFiles = CString(folder.path);
        doc = GetActiveDocument();
        doc->SetModifiedFlag(false);
        doc->SetPathName("", false);
        SetMainViewHost(&view);
        SetRecentFileHost(&recent);
    }
    void TearDown() override
    {
        SetMainViewHost(nullptr);
        SetRecentFileHost(nullptr);
        SetAtomicWriteFailHook(nullptr);
        CleanReportState();
        g_strPathSavedFiles.Empty();
        doc->SetPathName("", false);
        doc->SetModifiedFlag(false);
    }

    // A saved report with one payee, written by the document itself.
    CString SaveSample(const char* name, int year)
    {
        g_nYearEnded = year;
        g_strPayerName = "Payer";
        g_mapPayees[4].m_nPayeeId = 4;
        const CString path = folder.File(name);
        EXPECT_TRUE(doc->BaseSaveDocument(path));
        return path;
    }

    TempFolder folder;
    ScopedRecordingServices svc;
    CountingView view;
    RecordingRecent recent;
    CQuillonDoc* doc = nullptr;
};

TEST_F(QuillonDocTest, ActiveDocumentIsOneAndNeverNull)
{
    ASSERT_NE(nullptr, GetActiveDocument());
    EXPECT_EQ(GetActiveDocument(), GetActiveDocument());
    doc->SetModifiedFlag();
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    doc->SetModifiedFlag(false);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(QuillonDocTest, RefreshReachesTheInstalledViewOnly)
{
    RefreshMainViewIfAny();
    EXPECT_EQ(1, view.refreshes);
    SetMainViewHost(nullptr);
    RefreshMainViewIfAny();   // no view: nothing happens
    EXPECT_EQ(1, view.refreshes);
}

TEST_F(QuillonDocTest, PathNameSetsTitleAndRecentList)
{
    doc->SetPathName("/a/b/Report.quillon");
    EXPECT_EQ("Report.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{"/a/b/Report.quillon"}, recent.added);
    // a backslash is an ordinary character of a name on this system
    doc->SetPathName("/a/C:\\Work\\x.quillon", false);
    EXPECT_EQ("C:\\Work\\x.quillon", doc->GetTitle());
    EXPECT_EQ(1u, recent.added.size());
    EXPECT_EQ("plain", FileTitleOfPath("plain"));
}

TEST_F(QuillonDocTest, OwnOpenResetsReadsAndSetsTheFileTitle)
{
    const CString path = SaveSample("Mine.quillon", 2019);
    CleanReportState();
    g_strSenderName = "from the report before";
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(2019, g_nYearEnded);
    EXPECT_EQ("", g_strSenderName);   // reset first
    EXPECT_EQ("Mine.quillon", g_strFileTitle);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(1, view.refreshes);
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(QuillonDocTest, FrameworkOpenAlsoSetsThePathWithTheRecentList)
{
    const CString path = SaveSample("Recent.quillon", 2018);
    CleanReportState();
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    EXPECT_EQ(path, doc->GetPathName());
    EXPECT_EQ("Recent.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{path}, recent.added);
}

TEST_F(QuillonDocTest, BaseOpenReadsWithoutResetTitleOrRefresh)
{
    const CString path = SaveSample("Base.quillon", 2021);
    CleanReportState();
    g_mapPayees[77].m_nPayeeId = 77;   // the start-up open does not reset
    doc->SetPathName("/old/path.quillon", false);
    ASSERT_TRUE(doc->BaseOpenDocument(path));
    EXPECT_EQ(2021, g_nYearEnded);
    EXPECT_EQ(2u, g_mapPayees.size());
    EXPECT_EQ("/old/path.quillon", doc->GetPathName());
    EXPECT_EQ(0, view.refreshes);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(QuillonDocTest, AnEmptyFileIsAFailedOpen)
{
    // Every working file begins with its version mark: a file of no bytes is
    // one cut off before its first, by each of the open paths.
    const CString path = folder.File("empty.quillon");
    WriteFileBytes(path, "");
    for (int way = 0; way < 3; ++way) {
        CleanReportState();
        g_nYearEnded = 2019;
        g_strFileTitle = "Before.quillon";
        doc->SetPathName("/reports/Before.quillon", false);
        doc->SetModifiedFlag();
        view.refreshes = 0;
        svc.messages.shown.clear();
        const bool ok = way == 0   ? doc->OnOpenDocument(path)
                        : way == 1 ? doc->BaseOpenDocument(path)
                                   : doc->OpenDocumentFile(path);
        EXPECT_FALSE(ok) << way;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."}) << way;
        EXPECT_EQ(0, g_nYearEnded) << way;
        EXPECT_NE("empty.quillon", g_strFileTitle) << way;
        EXPECT_EQ("untitled", doc->GetTitle()) << way;
        EXPECT_FALSE(doc->IsModified()) << way;
        EXPECT_EQ(0, view.refreshes) << way;
    }
    EXPECT_TRUE(recent.added.empty());
}

TEST_F(QuillonDocTest, AFileShortenedOrChangedWhileItIsReadIsAFailedOpen)
{
    // A report large enough to span several pages of memory.
    g_nYearEnded = 2019;
    for (int id = 1; id <= 200; ++id) {
        g_mapPayees[id].m_nPayeeId = id;
        g_mapPayees[id].m_strEntityName = "A payee with a long enough name to fill the file";
    }
    const CString path = folder.File("Damaged.quillon");
    const std::string bytes = doc->SaveToBytes();
    ASSERT_GT(bytes.size(), 4u * 4096);
    // The same report, its first payee under another name as long.
    g_mapPayees[1].m_strEntityName = "Another payee whose name is just as long as that";
    const std::string rewritten = doc->SaveToBytes();
    ASSERT_EQ(rewritten.size(), bytes.size());
    ASSERT_NE(rewritten, bytes);
    for (const shortened::ReadDamage& damage : shortened::kReadDamages) {
        SCOPED_TRACE(damage.what);
        WriteFileBytes(path, bytes);
        CleanReportState();
        doc->SetPathName("/reports/Before.quillon", false);
        svc.messages.shown.clear();
        const auto change = shortened::DamageOnOpen(damage, rewritten);
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        EXPECT_EQ(change->cuts, 1);
        EXPECT_EQ(svc.messages.Texts(),
                  std::vector<CString>{damage.cut != 0 ? "Unexpected file format."
                                                       : "Failed to open document.\n\nThe file changed while it "
                                                         "was read."});
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(0, g_nYearEnded);
        EXPECT_EQ("untitled", doc->GetTitle());
        EXPECT_TRUE(recent.added.empty());
    }
}

TEST_F(QuillonDocTest, AFileAnotherProgramKeepsWritingIsAFailedOpen)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // the open ends, refusing the file as changed while it was read.
    const CString path = SaveSample("Written.quillon", 2019);
    CleanReportState();
    doc->SetPathName("/reports/Before.quillon", false);
    svc.messages.shown.clear();
    {
        shortened::ScopedKeptWriting writer(path.GetString());
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        EXPECT_FALSE(writer.GaveUp()) << "the open waited until the writer stopped";
    }
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Failed to open document.\n\nThe file changed while it was read."});
    EXPECT_EQ(0, g_nYearEnded);
    EXPECT_EQ("untitled", doc->GetTitle());
    EXPECT_TRUE(recent.added.empty());
}

TEST_F(QuillonDocTest, FailedOpenLeavesAnEmptyUntitledReport)
{
    // A damaged file over a report in progress, by each of the open paths.
    const CString good = SaveSample("Good.quillon", 2019);
    std::string bytes = ReadFileBytes(good);
    const CString damaged = folder.File("Damaged.quillon");
    WriteFileBytes(damaged, bytes.substr(0, bytes.size() - 10));

    for (int way = 0; way < 3; ++way) {
        CleanReportState();
        g_nYearEnded = 2017;
        g_strSenderName = "half";
        g_mapPayees[1].m_nPayeeId = 1;
        doc->SetPathName("/reports/Previous.quillon", false);
        doc->SetModifiedFlag();
        view.refreshes = 0;
        svc.messages.shown.clear();
        const bool ok = way == 0   ? doc->OnOpenDocument(damaged)
                        : way == 1 ? doc->BaseOpenDocument(damaged)
                                   : doc->OpenDocumentFile(damaged);
        EXPECT_FALSE(ok) << way;
        EXPECT_EQ(1u, svc.messages.shown.size()) << way;
        EXPECT_EQ(0, g_nYearEnded) << way;
        EXPECT_EQ("", g_strSenderName) << way;
        EXPECT_TRUE(g_mapPayees.empty()) << way;
        EXPECT_EQ("untitled", doc->GetTitle()) << way;
        EXPECT_EQ(g_strPathSavedFiles + "/untitled", doc->GetPathName()) << way;
        EXPECT_FALSE(doc->IsModified()) << way;
        EXPECT_EQ(0, view.refreshes) << way;
    }
    EXPECT_TRUE(recent.added.empty());

    // A missing file the same way.
    g_nYearEnded = 2017;
    svc.messages.shown.clear();
    EXPECT_FALSE(doc->OnOpenDocument(folder.File("missing.quillon")));
    EXPECT_EQ(1u, svc.messages.shown.size());
    EXPECT_EQ(0, g_nYearEnded);
}

TEST_F(QuillonDocTest, SaveWritesClearsTheFlagAndSetsTheFileTitle)
{
    g_nYearEnded = 2019;
    doc->SetModifiedFlag();
    const CString path = folder.File("Saved.quillon");
    const std::string expected = doc->SaveToBytes();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("Saved.quillon", g_strFileTitle);
    EXPECT_EQ(1, view.refreshes);
    EXPECT_EQ(expected, ReadFileBytes(path));
    // no temporary file left behind
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path), {}));
}

TEST_F(QuillonDocTest, FailedSaveLeavesTheOldFileByteForByte)
{
    const CString path = SaveSample("Keep.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    g_strFileTitle = "Keep.quillon";

    g_nYearEnded = 2020;
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    SetAtomicWriteFailHook([](const CString&) { return false; });
    EXPECT_FALSE(doc->OnSaveDocument(path));
    SetAtomicWriteFailHook(nullptr);

    EXPECT_EQ(before, ReadFileBytes(path));
    EXPECT_EQ(1u, svc.messages.shown.size());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ("Keep.quillon", g_strFileTitle);
    EXPECT_EQ(1, view.refreshes);   // a failed save still refreshes
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder.path), {}));
}

TEST_F(QuillonDocTest, DoFileSaveAsksForANameWhenThePathIsNoFile)
{
    doc->MakeUntitled();
    doc->SetModifiedFlag();
    const CString chosen = folder.File("Chosen.quillon");
    svc.files.answers.push_back(chosen);
    ASSERT_TRUE(doc->DoFileSave());
    ASSERT_EQ(1u, svc.files.requests.size());
    const FileDialogRequest& req = svc.files.requests[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ("untitled", req.fileName);
    EXPECT_EQ("Quillon Files (*.quillon)|*.quillon||", req.filter);
    EXPECT_EQ(g_strPathSavedFiles, req.initialFolder);
    EXPECT_EQ(chosen, doc->GetPathName());
    EXPECT_EQ("Chosen.quillon", doc->GetTitle());
    EXPECT_EQ(std::vector<CString>{chosen}, recent.added);
    EXPECT_FALSE(doc->IsModified());

    // Now the path names a file: saved there without a dialog.
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(1u, svc.files.requests.size());

    // Cancel in the dialog: not saved, still modified.
    doc->MakeUntitled();
    doc->SetModifiedFlag();
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_TRUE(doc->IsModified());
}

// A Save As whose file was written and renamed into place, but whose folder
// could not be flushed, says so; the document takes the new file's name all
// the same (path, title, recent list) and stays modified, so that the next
// save (Ctrl+S) goes to the new file, confirms it, and leaves the old one alone.
TEST_F(QuillonDocTest, ASaveAsWrittenButNotConfirmedTakesTheNewName)
{
    const CString old = SaveSample("Old.quillon", 2019);
    const std::string oldBytes = ReadFileBytes(old);
    doc->SetPathName(old, false);
    g_strFileTitle = "Old.quillon";
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const CString chosen = folder.File("New.quillon");
    const std::string expected = doc->SaveToBytes();
    svc.files.answers = {chosen};
    bool saved = true;
    {
        foldersync::FolderSyncFails failing;
        saved = doc->DoSave(CString());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + chosen
                                   + " was written, but the system could not confirm that it reached the disk ("
                                   + std::strerror(EIO) + ")."});
    EXPECT_EQ(ReadFileBytes(chosen), expected);
    EXPECT_EQ(doc->GetPathName(), chosen);
    EXPECT_EQ(doc->GetTitle(), "New.quillon");
    EXPECT_EQ(g_strFileTitle, "New.quillon");
    EXPECT_EQ(recent.added, std::vector<CString>{chosen});
    EXPECT_TRUE(doc->IsModified());

    svc.messages.shown.clear();
    g_mapPayees[6].m_nPayeeId = 6;
    const std::string later = doc->SaveToBytes();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(svc.files.requests.size(), 1u);   // no second dialog
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadFileBytes(chosen), later);
    EXPECT_EQ(ReadFileBytes(old), oldBytes);
}

// The framework's save (Ctrl+S, and Yes to the unsaved-changes question) of a
// working file the user made read-only (mode 0444, also for the superuser)
// says so and shows the Save As dialog at the file itself instead of saving;
// the dialog refuses the read-only file and asks again; the file stays as it
// was.  A save straight to the read-only file is refused with a message that
// names it.
TEST_F(QuillonDocTest, AReadOnlyWorkingFileIsNeverSavedOver)
{
    const CString path = SaveSample("ReadOnly.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(chmod(path, 0444), 0);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const CString notice = "The file " + path + " is read-only. Save it under a different file name.";

    // Save As, at the file's folder and name: cancelled, nothing saved and still modified
    EXPECT_FALSE(doc->DoFileSave());
    ASSERT_EQ(1u, svc.files.requests.size());
    EXPECT_EQ("Quillon Files (*.quillon)|*.quillon||", svc.files.requests[0].filter);
    EXPECT_EQ(CString(folder.path), svc.files.requests[0].initialFolder);
    EXPECT_EQ("ReadOnly.quillon", svc.files.requests[0].fileName);
    EXPECT_TRUE(svc.files.requests[0].refuseReadOnly);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));
    EXPECT_EQ(std::vector<CString>{notice}, svc.messages.Texts());

    // Save As choosing the read-only file itself: refused by the dialog, then cancelled
    svc.messages.shown.clear();
    svc.files.answers.push_back(path);
    EXPECT_FALSE(doc->DoFileSave());
    EXPECT_EQ((std::vector<CString>{notice, path + "\nThis file is read-only.\nTry again with a different file name."}),
              svc.messages.Texts());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));

    // Save As choosing another name: saved there
    const CString other = folder.File("Copy.quillon");
    svc.files.answers.push_back(other);
    const std::string expected = doc->SaveToBytes();
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(3u, svc.files.requests.size());
    EXPECT_EQ(expected, ReadFileBytes(other));
    EXPECT_EQ(other, doc->GetPathName());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(before, ReadFileBytes(path));

    // The document's own save to the path: refused the same way
    svc.messages.shown.clear();
    EXPECT_FALSE(doc->OnSaveDocument(path));
    EXPECT_EQ(
        std::vector<CString>{CString("The file " + folder.path + "/ReadOnly.quillon is read-only. Nothing was saved.")},
        svc.messages.Texts());
    EXPECT_EQ(before, ReadFileBytes(path));
}

// A working file the save would refuse for itself (one this user may not
// write, or one on a read-only disk) is not saved over: Ctrl+S says why and
// opens Save As at the file itself (its folder and its name).  The document's
// own save to the path says why in each case.  The report stays unsaved.
TEST_F(QuillonDocTest, AWorkingFileThatCannotBeWrittenIsNamed)
{
    const CString path = SaveSample("Shared.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    struct Case {
        std::string refused;
        int err;
        CString ctrlS;   // what Ctrl+S says (before Save As, where it opens)
        bool saveAs;
        CString direct;   // what the save to the path says
    };
    const Case cases[] = {
        {path.ToStdString(), EACCES,
         "The file " + path
             + " cannot be saved: you do not have permission to change it. Save it under a "
               "different file name.",
         true, NotWritableFileMessage(path)},
        {path.ToStdString(), EROFS,
         "The file " + path + " cannot be saved: the disk is read-only. Save it on another disk.", true,
         ReadOnlyDiskMessage(path)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused + " " + std::to_string(c.err));
        const saveaccess::RefusedAccess refuse(c.refused, c.err);
        svc.messages.shown.clear();
        svc.files.requests.clear();
        EXPECT_FALSE(doc->DoFileSave());   // Save As cancelled, where it opens
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.ctrlS});
        ASSERT_EQ(svc.files.requests.size(), c.saveAs ? 1u : 0u);
        if (c.saveAs) {
            EXPECT_EQ(svc.files.requests[0].initialFolder, CString(folder.path));
            EXPECT_EQ(svc.files.requests[0].fileName, "Shared.quillon");
        }
        svc.messages.shown.clear();
        EXPECT_FALSE(doc->OnSaveDocument(path));
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.direct});
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(before, ReadFileBytes(path));
        EXPECT_EQ(std::vector<std::string>{"Shared.quillon"}, saveaccess::NamesIn(folder.path));
    }
}

// Ctrl+S on a colleague's working file this user may not write (another
// user's 0644 file in a shared folder): the reason, then Save As at the file
// itself, where another name saves the report; the colleague's file is kept.
TEST_F(QuillonDocTest, SavingAColleaguesWorkingFileGoesToSaveAs)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        mode_t fileMode;
        const char* reason;
    };
    const Case cases[] = {
        {"a file this user may not write", 0775, 0644, "you do not have permission to change it"},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string office = shared.Folder("office" + std::to_string(++n), c.folderMode, kOwner, kSharedGroup);
        const std::string path = office + "/Shared.quillon";
        const std::string copy = office + "/Mine.quillon";
        SharedFolder::Put(path, before, c.fileMode, kOwner, kOwner);
        doc->SetPathName(CString(path), false);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        const std::string outcome = RunAs(Member(), [&] {
            svc.messages.shown.clear();
            svc.files.requests.clear();
            svc.files.answers = {CString(copy)};
            const bool saved = doc->DoFileSave();
            std::string out = saved ? "saved" : "not saved";
            for (const FileDialogRequest& r : svc.files.requests)
                out += "; Save As at " + r.initialFolder.ToStdString() + "/" + r.fileName.ToStdString();
            for (const CString& text : svc.messages.Texts())
                out += "; " + text.ToStdString();
            return out + "; now " + doc->GetPathName().ToStdString() + (doc->IsModified() ? ", modified" : "");
        });
        EXPECT_EQ(outcome, "saved; Save As at " + path + "; The file " + path + " cannot be saved: " + c.reason
                               + ". Save it under a different file name.; now " + copy);
        EXPECT_EQ(before, ReadFileBytes(CString(path)));
        EXPECT_EQ(NamesIn(office), (std::vector<std::string>{"Mine.quillon", "Shared.quillon"}));
    }
}

// Ctrl+S on a colleague's working file that this user may write, where a new
// file could not stand in for it: in a folder with the sticky bit (only its
// owner may replace it there), in a folder where this user may not make
// files (a 2775 folder of a group they are not in, the file's access list
// granting them write), and in an office folder of their group.  The report
// is saved into the file itself, with no word: the file is still the
// colleague's, with its mode and list, and no other file is left.
TEST_F(QuillonDocTest, AColleaguesWorkingFileThisUserMayWriteIsSavedAndStaysTheirs)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    struct Case {
        const char* label;
        mode_t folderMode;
        mode_t fileMode;
        bool namedInList;   // the file's access list names the member with rw-
    };
    const Case cases[] = {
        {"a sticky folder", 01777, 0666, false},
        {"a folder of another group, the list granting write", 02775, 0640, true},
        {"an office folder of the member's group", 0775, 0660, false},
    };
    SharedFolder shared;
    const std::string before = ReadFileBytes(SaveSample("Shared.quillon", 2019));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const gid_t folderGroup = c.namedInList ? kOwner : kSharedGroup;
        const std::string office = shared.Folder("office" + std::to_string(++n), c.folderMode, kOwner, folderGroup);
        const std::string path = office + "/Shared.quillon";
        SharedFolder::Put(path, before, c.fileMode, kOwner, folderGroup);
        if (c.namedInList) {
            const std::string list = "u::rw-,u:" + std::to_string(kMember) + ":rw-,g::r--,m::rw-,o::---";
            ASSERT_TRUE(accesslists::SetAccessList(path, ACL_TYPE_ACCESS, list.c_str()));
        }
        struct stat was {};
        ASSERT_EQ(stat(path.c_str(), &was), 0);
        doc->SetPathName(CString(path), false);
        g_mapPayees[5].m_nPayeeId = 5;
        doc->SetModifiedFlag();
        std::string expected;
        const std::string outcome = RunAs(Member(), [&] {
            svc.messages.shown.clear();
            svc.files.requests.clear();
            expected = doc->SaveToBytes();
            const bool saved = doc->DoFileSave();
            std::string out = saved ? "saved" : "not saved";
            out += "; " + std::to_string(svc.files.requests.size()) + " dialogs";
            for (const CString& text : svc.messages.Texts())
                out += "; " + text.ToStdString();
            return out + (doc->IsModified() ? ", modified" : "") + "|" + expected;
        });
        const size_t bar = outcome.find('|');
        EXPECT_EQ(outcome.substr(0, bar), "saved; 0 dialogs");
        EXPECT_EQ(ReadFileBytes(CString(path)), outcome.substr(bar + 1));
        EXPECT_NE(ReadFileBytes(CString(path)), before);
        struct stat now {};
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_uid, kOwner);
        EXPECT_EQ(now.st_gid, folderGroup);
        EXPECT_EQ(now.st_mode, was.st_mode);
        EXPECT_EQ(NamesIn(office), std::vector<std::string>{"Shared.quillon"});
    }
}

// A working file whose last save was killed midway: its open says so, and where
// the file as it was lies, before it reads anything; No leaves the file unread
// (no report, no other message), Yes reads it as it is.
TEST_F(QuillonDocTest, OpeningAFileWhoseLastSaveDidNotFinishSaysSoFirst)
{
    const CString path = SaveSample("Report.quillon", 2019);
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(link(path, folder.File("Second name.quillon")), 0);   // a save in place
    g_mapPayees[7].m_nPayeeId = 7;
    ASSERT_TRUE(killedsave::KillSaveMidway(path.ToStdString(), doc->SaveToBytes(), killedsave::KillAt::Flush));
    const std::vector<CString> copies = SaveCopy::Left(path);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(before, ReadFileBytes(copies[0]));
    CleanReportState();

    svc.messages.answers = {IDNO};
    EXPECT_FALSE(doc->OnOpenDocument(path));
    ASSERT_EQ(svc.messages.shown.size(), 1u);
    const CString asked = svc.messages.shown[0].text;
    EXPECT_EQ(asked.Find("The last save of " + path + " did not finish: "), 0) << asked.ToStdString();
    EXPECT_NE(asked.Find("The file as it was before that save lies at " + copies[0] + "."), -1) << asked.ToStdString();
    EXPECT_EQ(svc.messages.shown[0].type & 0xF, unsigned(MB_YESNO));
    EXPECT_TRUE(g_mapPayees.empty());

    svc.messages.shown.clear();
    svc.messages.answers = {IDYES};
    EXPECT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{asked});
    EXPECT_EQ(g_mapPayees.size(), 2u);   // the new version, whole here: the kill came after its last byte
}

// A close of the saved file that fails after the bytes were flushed, renamed
// into place and the folder flushed loses nothing: the working file is saved,
// without a word, and the report is no longer modified.
TEST_F(QuillonDocTest, AFailedCloseAfterTheSaveIsASave)
{
    const CString path = SaveSample("Closed.quillon", 2019);
    doc->SetPathName(path, false);
    g_mapPayees[5].m_nPayeeId = 5;
    doc->SetModifiedFlag();
    const std::string expected = doc->SaveToBytes();
    SetAtomicWriteErrorHook(
        [](AtomicWriteStep step, const CString&) { return step == AtomicWriteStep::Close ? EIO : 0; });
    const bool saved = doc->DoFileSave();
    SetAtomicWriteErrorHook(nullptr);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(expected, ReadFileBytes(path));
}

TEST_F(QuillonDocTest, SaveModifiedAsksOnlyWhenModified)
{
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(svc.messages.shown.empty());

    doc->SetPathName(folder.File("Ask.quillon"), false);
    doc->SetModifiedFlag();
    svc.messages.answers = {IDCANCEL, IDNO, IDYES};
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(doc->IsModified());
    svc.files.answers.push_back(folder.File("Ask.quillon"));
    EXPECT_TRUE(doc->SaveModified());   // Yes: saved
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ("Save changes to Ask.quillon?", svc.messages.shown.at(0).text);
}

TEST_F(QuillonDocTest, NewDocumentEmptiesPathAndFlagButNotTheReport)
{
    g_nYearEnded = 2019;
    doc->SetPathName("/x/y.quillon", false);
    doc->SetModifiedFlag();
    EXPECT_TRUE(doc->OnNewDocument());
    EXPECT_EQ("", doc->GetPathName());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(2019, g_nYearEnded);
}

}   // namespace
