// The payer list file: exact bytes, save, match, export and import with their
// dialogs, questions and messages, and damaged files.
#include "SavedFileBytes.h"

#include "model/files/PayerList.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/UnfinishedSave.h"

#include "FileBeingSaved.h"
#include "HostileInput.h"
#include "KilledSave.h"
#include "OpenedAfterKilledSave.h"
#include "OwnMemory.h"
#include "SaveAccess.h"
#include "ShortenedFile.h"
#include "TestDisk.h"

#include <cerrno>
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/xattr.h>

using testbytes::Bytes;
using testbytes::CleanReportState;
using testbytes::ReadFileBytes;
using testbytes::TempFolder;
using testbytes::WriteFileBytes;

namespace {

CPayers MakePayer(const char* abn, const char* branch, const char* name)
{
    CPayers p;
    p.m_strRef = CString("ref-") + name;
    p.m_strName = name;
    p.m_strTradingName = CString(name) + " Trading";
    p.m_strAbn = abn;
    p.m_strReserved = "res";
    p.m_strEmail = "x@y.z";
    p.m_strSpare = "";
    p.m_strBranch = branch;
    p.m_strAddressLine1 = "1 Caf\xE9 Lane";
    p.m_strAddressLine2 = "";
    p.m_strSuburb = "Perth";
    p.m_strState = "WA";
    p.m_strPostcode = "6000";
    p.m_strCountry = "";
    p.m_strContactName = "Jo";
    p.m_strPhone = "08 9000 0000";
    p.m_strFax = "08 9000 0001";
    p.m_timeSpare = CTime(0x0102030405060708LL);
    return p;
}

void EntryBytes(Bytes& b, const CString& key, const CPayers& p)
{
    b.Str(key).Str(p.m_strRef).Str(p.m_strName).Str(p.m_strTradingName).Str(p.m_strAbn);
    b.Str(p.m_strReserved).Str(p.m_strEmail).Str(p.m_strSpare).Str(p.m_strBranch);
    b.Str(p.m_strAddressLine1).Str(p.m_strAddressLine2).Str(p.m_strSuburb).Str(p.m_strState);
    b.Str(p.m_strPostcode).Str(p.m_strCountry).Str(p.m_strContactName).Str(p.m_strPhone);
    b.Str(p.m_strFax).Int64(p.m_timeSpare.GetTime());
}

void ExpectSamePayer(const CPayers& a, const CPayers& b)
{
    Bytes x, y;
    EntryBytes(x, "", a);
    EntryBytes(y, "", b);
    EXPECT_EQ(x.s, y.s);
}

const char* const kQuestionTail =
    "\n\nThis Payer with this ABN/Branch combination already exists in the Payer List.\r\n\r\n"
    "Do you want to replace with the imported Payer.";

class PayerListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanReportState();
        g_strPathPayerList = CString(folder.path);
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        SetAtomicWriteFailHook(nullptr);
        SetAtomicWriteErrorHook(nullptr);
        SetPayerListReaderForTests(nullptr);
        CleanReportState();
        g_strPathPayerList.Empty();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void PutTwoPayers()
    {
        g_mapPayers["51824753556002"] = MakePayer("51824753556", "002", "Beta");
        g_mapPayers["51824753556001"] = MakePayer("51824753556", "001", "Alpha");
    }

    TempFolder folder;
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(PayerListTest, ExactBytesOfSmallLists)
{
    EXPECT_EQ(std::string(4, '\0'), PayerListToBytes({}));

    PayerMap one;
    one[""] = CPayers();
    const std::string bytes = PayerListToBytes(one);
    EXPECT_EQ(30u, bytes.size());
    EXPECT_EQ(Bytes().Int(1).EmptyStrs(18).Int64(0).s, bytes);

    PutTwoPayers();
    Bytes want;
    want.Int(2);   // ascending keys whatever the order of insertion
    EntryBytes(want, "51824753556001", g_mapPayers["51824753556001"]);
    EntryBytes(want, "51824753556002", g_mapPayers["51824753556002"]);
    EXPECT_EQ(want.s, PayerListToBytes(g_mapPayers));
}

TEST_F(PayerListTest, ReadingGivesBackEveryFieldAndTheKeyAsStored)
{
    // The key is taken as stored, not rebuilt from ABN and branch; a later
    // entry with the same key replaces an earlier one.
    Bytes b;
    b.Int(3);
    EntryBytes(b, "KEY-A", MakePayer("1", "001", "first"));
    EntryBytes(b, "KEY-B", MakePayer("2", "002", "second"));
    EntryBytes(b, "KEY-A", MakePayer("3", "003", "third"));
    const PayerMap map = ReadPayerListBytes(b.s);
    ASSERT_EQ(2u, map.size());
    ExpectSamePayer(MakePayer("3", "003", "third"), map.at("KEY-A"));
    ExpectSamePayer(MakePayer("2", "002", "second"), map.at("KEY-B"));
    EXPECT_TRUE(ReadPayerListBytes(std::string(4, '\0')).empty());
}

TEST_F(PayerListTest, ASaveOnAFullDiskSaysTheDiskIsFull)
{
    const CString full = "The file " + folder.File("QLPayerList.mpl")
                         + " could not be saved: the disk is full. The file is as it was.\n\nFree some space on the "
                           "disk, or open File > Preferences and select a location for the Payer List file on "
                           "another disk. - Ref #1017.";
    const CString quota = "The file " + folder.File("QLPayerList.mpl")
                          + " could not be saved: your disk quota is used up. The file is as it was.\n\nFree some "
                            "space on the disk, or open File > Preferences and select a location for the Payer List "
                            "file on another disk. - Ref #1017.";
    const CString written = "An error while trying to write to the PayerList file. \n\nYou may not have "
                            "permission to Write here. \n\nOpen File > Preferences and select a location for the "
                            "Payer List file where you have Write permission. - Ref #1017.";
    struct Case {
        const char* label;
        AtomicWriteStep step;
        int err;
        CString message;
    };
    const Case cases[] = {
        {"disk full while writing", AtomicWriteStep::Write, ENOSPC, full},
        {"disk full on flush", AtomicWriteStep::Sync, ENOSPC, full},
        {"quota used up", AtomicWriteStep::Write, EDQUOT, quota},
        {"input/output error", AtomicWriteStep::Sync, EIO, written},
    };
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const std::string before = ReadFileBytes(folder.File("QLPayerList.mpl"));
    g_mapPayers.erase("51824753556001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        svc.messages.shown.clear();
        SetAtomicWriteErrorHook([&](AtomicWriteStep step, const CString&) { return step == c.step ? c.err : 0; });
        EXPECT_FALSE(SavePayerList());
        SetAtomicWriteErrorHook(nullptr);
        EXPECT_EQ(std::vector<CString>{c.message}, svc.messages.Texts());
        EXPECT_EQ(before, ReadFileBytes(folder.File("QLPayerList.mpl")));
    }
}

TEST_F(PayerListTest, SaveWritesTheFileAndSetsSet1)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    EXPECT_EQ(PayerListToBytes(g_mapPayers), ReadFileBytes(folder.File("QLPayerList.mpl")));
    EXPECT_EQ("1", g_strPrefSet1);
    EXPECT_EQ("1", profile.profile.GetString("User Preferences", "Set1"));
    EXPECT_TRUE(svc.messages.shown.empty());
}

// A save of the list that could not give the new file an attribute of the
// old one's (the disk failed to set it: EIO) says so; the list is saved.
TEST_F(PayerListTest, ASaveThatCannotKeepAnAttributeSaysSo)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const CString path = folder.File("QLPayerList.mpl");
    if (setxattr(path, "user.xdg.comment", "shared list", 11, 0) != 0)
        GTEST_SKIP() << "this disk keeps no attributes of the user's";
    struct SystemCallsAfter {
        ~SystemCallsAfter() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    } restore;
    AtomicFileCalls failing = SystemAtomicFileCalls();
    failing.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        if (std::strcmp(name, "user.xdg.comment") == 0) {
            errno = EIO;
            return -1;
        }
        return ::fsetxattr(fd, name, value, size, flags);
    };
    SetAtomicFileCalls(failing);
    g_mapPayers.erase("51824753556001");
    EXPECT_TRUE(SavePayerList());
    EXPECT_EQ(PayerListToBytes(g_mapPayers), ReadFileBytes(path));
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + path
                                   + " was saved, but the new file could not keep everything the old one had: the "
                                     "attribute user.xdg.comment ("
                                   + std::strerror(EIO) + ")."});
}

TEST_F(PayerListTest, FailedSaveKeepsTheOldFile)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const std::string before = ReadFileBytes(folder.File("QLPayerList.mpl"));
    g_strPrefSet1.Empty();
    profile.profile.Clear();

    g_mapPayers.erase("51824753556001");
    SetAtomicWriteFailHook([](const CString&) { return false; });
    EXPECT_FALSE(SavePayerList());
    SetAtomicWriteFailHook(nullptr);

    EXPECT_EQ(before, ReadFileBytes(folder.File("QLPayerList.mpl")));
    EXPECT_EQ(std::vector<CString>{"An error while trying to write to the PayerList file. \n\nYou may not have "
                                   "permission to Write here. \n\nOpen File > Preferences and select a location "
                                   "for the Payer List file where you have Write permission. - Ref #1017."},
              svc.messages.Texts());
    EXPECT_EQ("", g_strPrefSet1);
    EXPECT_FALSE(profile.profile.Has("User Preferences", "Set1"));
}

// A payer list file, or an export, that this user may not write, or that lies
// on a read-only disk, is not replaced: the message names the file and says
// why.  The export's save dialog refuses them itself, says why and asks again.
TEST_F(PayerListTest, AListFileOrExportThatCannotBeWrittenIsNamed)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const CString list = folder.File("QLPayerList.mpl");
    const CString exported = folder.File("export.mpl");
    WriteFileBytes(exported, "old export");
    const std::string listBefore = ReadFileBytes(list);
    g_mapPayers.erase("51824753556001");
    for (const CString& path : {list, exported}) {
        for (const saveaccess::Refusal& refusal : saveaccess::RefusalsOf(path)) {
            SCOPED_TRACE(refusal.refused + " " + std::to_string(refusal.err) + " for " + path.ToStdString());
            const saveaccess::RefusedAccess refuse(refusal.refused, refusal.err);
            svc.messages.shown.clear();
            if (path == list) {
                EXPECT_FALSE(SavePayerList());
            } else {
                svc.files.answers = {exported};
                ExportPayerList();
            }
            const bool inDialog = path == exported && !refusal.inDialog.IsEmpty();
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{inDialog ? refusal.inDialog : refusal.message});
        }
    }
    EXPECT_EQ(listBefore, ReadFileBytes(list));
    EXPECT_EQ("old export", ReadFileBytes(exported));
}

// A payer list file the user made read-only (mode 0444, also for the
// superuser) is not replaced; the message names it.
TEST_F(PayerListTest, AReadOnlyListFileIsKeptAndNamed)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const CString path = folder.File("QLPayerList.mpl");
    const std::string before = ReadFileBytes(path);
    ASSERT_EQ(chmod(path, 0444), 0);
    g_strPrefSet1.Empty();
    profile.profile.Clear();

    g_mapPayers.erase("51824753556001");
    EXPECT_FALSE(SavePayerList());
    EXPECT_EQ(before, ReadFileBytes(path));
    EXPECT_EQ(
        std::vector<CString>{CString("The file " + folder.path + "/QLPayerList.mpl is read-only. Nothing was saved.")},
        svc.messages.Texts());
    EXPECT_EQ("", g_strPrefSet1);
    EXPECT_FALSE(profile.profile.Has("User Preferences", "Set1"));
}

TEST_F(PayerListTest, SaveIntoAMissingFolderShowsSorry3)
{
    g_strPathPayerList = CString(folder.path + "/no/such/folder");
    EXPECT_FALSE(SavePayerList());
    EXPECT_EQ(std::vector<CString>{"Sorry3 - you do not seem to have write access to the PayerList Folder as set "
                                   "under File > Preferences. Open File > Preferences and select a different "
                                   "location."},
              svc.messages.Texts());
}

TEST_F(PayerListTest, MatchWithEmptyKeyIsNotFoundAtOnce)
{
    WriteFileBytes(folder.File("QLPayerList.mpl"), "damaged");
    g_nPayerLookupResult = 0;
    MatchPayerWithList();
    EXPECT_EQ(2, g_nPayerLookupResult);
    EXPECT_TRUE(svc.messages.shown.empty());   // the file was not touched
}

TEST_F(PayerListTest, MatchWithoutAFileUsesTheListInMemory)
{
    PutTwoPayers();
    g_strPayerKey = "51824753556002";
    g_strPayerAbn = "51824753556";
    MatchPayerWithList();
    EXPECT_EQ(0, g_nPayerLookupResult);
    EXPECT_EQ(2u, g_mapPayers.size());
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_FALSE(GetActiveDocument()->IsModified());

    g_strPayerKey = "51824753556003";
    MatchPayerWithList();
    EXPECT_EQ(2, g_nPayerLookupResult);
}

TEST_F(PayerListTest, MatchReloadsTheFileAndTakesTheListsAbn)
{
    PayerMap onFile;
    onFile["53004085616001"] = MakePayer("53004085616", "001", "Moved");
    WriteFileBytes(folder.File("QLPayerList.mpl"), PayerListToBytes(onFile));
    PutTwoPayers();   // replaced by the file's list
    g_strPayerKey = "53004085616001";
    g_strPayerAbn = "11111111111";
    g_strPayerName = "unchanged";
    MatchPayerWithList();
    EXPECT_EQ(0, g_nPayerLookupResult);
    EXPECT_EQ(1u, g_mapPayers.size());
    EXPECT_EQ("53004085616", g_strPayerAbn);
    EXPECT_EQ("unchanged", g_strPayerName);
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_EQ(std::vector<CString>{"The Payer's ABN has been changed as per the current Payer List"},
              svc.messages.Texts());
}

TEST_F(PayerListTest, DamagedFileKeepsTheWholeListInMemory)
{
    PayerMap onFile;
    onFile["A"] = MakePayer("1", "001", "a");
    onFile["B"] = MakePayer("2", "001", "b");
    const std::string good = PayerListToBytes(onFile);
    WriteFileBytes(folder.File("QLPayerList.mpl"), good.substr(0, good.size() - 3));
    PutTwoPayers();
    g_strPayerKey = "51824753556001";
    g_strPayerAbn = "51824753556";
    MatchPayerWithList();
    EXPECT_EQ(std::vector<CString>{"Unable to load Payer data from file"}, svc.messages.Texts());
    ASSERT_EQ(2u, g_mapPayers.size());   // nothing of the short file was taken
    EXPECT_TRUE(g_mapPayers.count("51824753556002"));
    EXPECT_EQ(0, g_nPayerLookupResult);   // the key is still in the list held

    // The payer list screen's load follows the same rule.
    svc.messages.shown.clear();
    EXPECT_FALSE(LoadPayerList());
    EXPECT_EQ(2u, g_mapPayers.size());
    EXPECT_EQ(std::vector<CString>{"Unable to load Payer data from file"}, svc.messages.Texts());
}

TEST_F(PayerListTest, ExportImportExportGivesIdenticalBytes)
{
    PutTwoPayers();
    g_mapPayers["99000000000010"] = MakePayer("99000000000", "010", "Gamma \xFE");
    const CString first = folder.File("first.mpl");
    svc.files.answers.push_back(first);
    ExportPayerList();
    ASSERT_EQ(1u, svc.files.requests.size());
    const FileDialogRequest& req = svc.files.requests[0];
    EXPECT_FALSE(req.open);
    EXPECT_EQ("Save Payer List Export File", req.title);
    EXPECT_EQ("PayerListExport", req.fileName);
    EXPECT_EQ("*.mpl", req.defaultExt);
    EXPECT_EQ("MPL Files (*.mpl)|*.mpl|All Files (*.*)|*.*||", req.filter);
    EXPECT_EQ(g_strPathPayerList, req.initialFolder);
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_EQ(std::vector<CString>{"Export complete."}, svc.messages.Texts());
    EXPECT_EQ(first, g_strPayerListExportPath);

    g_mapPayers.clear();
    svc.files.answers.push_back(first);
    ImportPayerList();
    ASSERT_EQ(2u, svc.files.requests.size());
    EXPECT_TRUE(svc.files.requests[1].open);
    EXPECT_EQ("Payer List Exported File", svc.files.requests[1].title);
    EXPECT_EQ("PayerList", svc.files.requests[1].fileName);
    EXPECT_TRUE(svc.files.requests[1].fileMustExist);
    EXPECT_EQ(3u, g_mapPayers.size());
    // the import saved the list
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(folder.File("QLPayerList.mpl")));

    const CString second = folder.File("second.mpl");
    svc.files.answers.push_back(second);
    ExportPayerList();
    EXPECT_EQ(ReadFileBytes(first), ReadFileBytes(second));
}

TEST_F(PayerListTest, ImportAsksBeforeReplacingAndCancelGoesOn)
{
    PayerMap file;
    file["K1"] = MakePayer("1", "001", "New One");
    file["K2"] = MakePayer("2", "001", "New Two");
    file["K3"] = MakePayer("3", "001", "New Three");
    file["K4"] = MakePayer("4", "001", "New Four");
    const CString path = folder.File("in.mpl");
    WriteFileBytes(path, PayerListToBytes(file));

    g_mapPayers["K1"] = MakePayer("1", "001", "Old One");
    g_mapPayers["K2"] = MakePayer("2", "001", "Old Two");
    g_mapPayers["K3"] = MakePayer("3", "001", "Old Three");
    svc.files.answers.push_back(path);
    svc.messages.answers = {IDCANCEL, IDYES, IDNO};
    const ImportProblemList kept = ImportPayerList();

    ASSERT_EQ(3u, svc.messages.shown.size());
    EXPECT_EQ(CString("K1 New One") + kQuestionTail, svc.messages.shown[0].text);
    EXPECT_EQ(unsigned(MB_YESNOCANCEL), svc.messages.shown[0].type & MB_TYPEMASK);
    EXPECT_EQ(CString("K3 New Three") + kQuestionTail, svc.messages.shown[2].text);
    EXPECT_EQ("Old One", g_mapPayers["K1"].m_strName);   // Cancel: kept, import went on
    EXPECT_EQ("New Two", g_mapPayers["K2"].m_strName);   // Yes: replaced whole
    ExpectSamePayer(file["K2"], g_mapPayers["K2"]);
    EXPECT_EQ("Old Three", g_mapPayers["K3"].m_strName);   // No: kept
    EXPECT_EQ("New Four", g_mapPayers["K4"].m_strName);    // new: added
    EXPECT_EQ(PayerListToBytes(g_mapPayers), ReadFileBytes(folder.File("QLPayerList.mpl")));

    // The entries not imported, for the list at the end: those kept as they were.
    EXPECT_EQ(kept.title, "Payers Not Imported");
    EXPECT_EQ(kept.note, "2 entries of " + path + " were not imported.");
    EXPECT_EQ(ImportProblemsText(kept),
              "Entry\tField\tProblem\r\n\r\n"
              "1\tKey\ta payer with this ABN and branch (K1) is already in the Payer List: kept as it was, as you "
              "chose\r\n"
              "3\tKey\ta payer with this ABN and branch (K3) is already in the Payer List: kept as it was, as you "
              "chose\r\n");
}

TEST_F(PayerListTest, DamagedImportChangesNothing)
{
    PayerMap file;
    file["K1"] = MakePayer("1", "001", "One");
    file["K2"] = MakePayer("2", "001", "Two");
    const std::string good = PayerListToBytes(file);
    const CString path = folder.File("bad.mpl");
    WriteFileBytes(path, good.substr(0, good.size() - 1));
    PutTwoPayers();
    svc.files.answers.push_back(path);
    EXPECT_TRUE(ImportPayerList().rows.empty());
    // the refusal says where the file is damaged and how
    EXPECT_EQ(std::vector<CString>{"Unable to load Payer data from file. \n\nYou may not have permission to Write "
                                   "here. \n\nOpen File > Preferences and select a location for the Payer List "
                                   "file where you have Write permission - Ref #1019.\n\nEntry 2, field \"Time\": "
                                   "the file ends inside this field."},
              svc.messages.Texts());
    EXPECT_EQ(2u, g_mapPayers.size());
    EXPECT_FALSE(g_mapPayers.count("K1"));
    EXPECT_EQ("", ReadFileBytes(folder.File("QLPayerList.mpl")));   // not saved

    // A file that cannot be read at all.
    svc.messages.shown.clear();
    svc.files.answers.push_back(CString(folder.path));   // a folder, not a file
    ImportPayerList();
    EXPECT_EQ(std::vector<CString>{"An error has occurred while trying to load \nPayer List data from file - "
                                   "Ref #1016b."},
              svc.messages.Texts());

    // Cancel in the dialog: nothing at all.
    svc.messages.shown.clear();
    ImportPayerList();
    ExportPayerList();
    EXPECT_TRUE(svc.messages.shown.empty());
}

TEST_F(PayerListTest, FailedExportLeavesTheOldFile)
{
    PutTwoPayers();
    const CString path = folder.File("keep.mpl");
    WriteFileBytes(path, "old contents");
    SetAtomicWriteFailHook([](const CString&) { return false; });
    svc.files.answers.push_back(path);
    ExportPayerList();
    SetAtomicWriteFailHook(nullptr);
    EXPECT_EQ("old contents", ReadFileBytes(path));
    EXPECT_EQ(std::vector<CString>{"An unknown error has occurred \nduring the export process - Ref #1017."},
              svc.messages.Texts());

    svc.messages.shown.clear();
    svc.files.answers.push_back(CString(folder.path + "/missing/x.mpl"));
    ExportPayerList();
    EXPECT_EQ(std::vector<CString>{"Sorry3 - you do not seem to have write access to this \nfolder, please try a "
                                   "different location."},
              svc.messages.Texts());
}

// The export's save dialog refuses a read-only file (mode 0444, also for the
// superuser) and asks again.
TEST_F(PayerListTest, TheExportDialogRefusesAReadOnlyFileAndAsksAgain)
{
    PutTwoPayers();
    const CString readOnly = folder.File("kept.mpl");
    const CString chosen = folder.File("export.mpl");
    WriteFileBytes(readOnly, "old contents");
    ASSERT_EQ(chmod(readOnly, 0444), 0);
    svc.files.answers = {readOnly, chosen};
    ExportPayerList();
    ASSERT_EQ(1u, svc.files.requests.size());
    EXPECT_TRUE(svc.files.requests[0].refuseReadOnly);
    EXPECT_EQ((std::vector<CString>{
                  CString("The file " + folder.path + "/kept.mpl is read-only.\nTry again with a different file name."),
                  "Export complete."}),
              svc.messages.Texts());
    EXPECT_EQ("old contents", ReadFileBytes(readOnly));
    EXPECT_EQ(PayerListToBytes(g_mapPayers), ReadFileBytes(chosen));
}

TEST_F(PayerListTest, DamagedListsAreRefusedCleanly)
{
    // Every truncation point and seeded byte flips of a valid list: read whole or
    // refused with CArchiveException, and a refused file never changes the list held.
    PayerMap valid;
    valid["51824753556001"] = MakePayer("51824753556", "001", "Alpha");
    valid["51824753556002"] = MakePayer("51824753556", "002", "Beta");
    const std::string good = PayerListToBytes(valid);
    for (size_t len = 0; len < good.size(); ++len)
        EXPECT_THROW(ReadPayerListBytes(good.substr(0, len)), CArchiveException) << len;

    std::mt19937 rng(4711);
    std::uniform_int_distribution<size_t> pos(0, good.size() - 1);
    std::uniform_int_distribution<int> mask(1, 255);
    g_strPayerKey = "KEEP";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = good;
        for (int f = 0; f <= round % 3; ++f) {
            const size_t at = pos(rng);
            damaged[at] = static_cast<char>(damaged[at] ^ mask(rng));
        }
        WriteFileBytes(folder.File("QLPayerList.mpl"), damaged);
        g_mapPayers.clear();
        g_mapPayers["KEEP"] = MakePayer("1", "001", "held");
        svc.messages.shown.clear();
        MatchPayerWithList();
        if (!svc.messages.shown.empty()) {
            ASSERT_EQ(1u, g_mapPayers.size()) << round;
            EXPECT_EQ(0, g_nPayerLookupResult);
        }
    }
}

// A failure while the list file is read: the payer list screen's load and the
// payer match each show their own text for a failure of the C++ library, and
// "Unable to load Payer data from file" for anything else; the list in memory stays.
TEST_F(PayerListTest, EachLoaderShowsItsTextForTheKindOfFailure)
{
    PayerMap onFile;
    onFile["A"] = MakePayer("1", "001", "a");
    WriteFileBytes(folder.File("QLPayerList.mpl"), PayerListToBytes(onFile));
    const char* const kUnable = "Unable to load Payer data from file";
    const struct {
        const char* what;
        std::function<void()> fail;
        const char* listScreen;
        const char* match;
    } cases[] = {
        {"library", [] { throw std::out_of_range("position"); },
         "An error has occurred while trying to \nload Payer List data from file  - Ref #1015.",
         "An error has occurred while trying to load Payer List data from file."},
        {"archive", [] { throw CArchiveException(CArchiveException::endOfFile, "short"); }, kUnable, kUnable},
        {"memory", [] { throw std::bad_alloc(); }, kUnable, kUnable},
        {"other", [] { throw 42; }, kUnable, kUnable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetPayerListReaderForTests([&c](std::string_view) -> PayerMap {
            c.fail();
            return {};
        });
        PutTwoPayers();
        svc.messages.shown.clear();
        EXPECT_FALSE(LoadPayerList());
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.listScreen});
        EXPECT_EQ(g_mapPayers.size(), 2u);

        svc.messages.shown.clear();
        g_strPayerKey = "51824753556001";
        g_strPayerAbn = "51824753556";
        MatchPayerWithList();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.match});
        EXPECT_EQ(g_mapPayers.size(), 2u);
    }
    SetPayerListReaderForTests(nullptr);
    svc.messages.shown.clear();
    EXPECT_TRUE(LoadPayerList());
    EXPECT_EQ(g_mapPayers.size(), 1u);
}

// A payer list file whose last save was killed midway: its load says so, who
// saved and when, and that the file keeps the list as it was inside it,
// before it reads anything.  Yes reads the file as it is; No reads the list as
// it was, which the next save of the list (read again, and asked about again)
// writes into the file, whole, so that the next load asks nothing; Cancel
// loads nothing.
TEST_F(PayerListTest, AListWhoseLastSaveDidNotFinishIsReadOnlyWhenTheUserSaysSo)
{
    using namespace openedafterkilledsave;
    const SydneyTime sydney;
    const CString path = PayerListFilePath();
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    ASSERT_EQ(link(path, folder.File("second name.mpl")), 0);   // a save in place
    const struct {
        int answer;
        uid_t uid;
        std::string user;
        const char* who;
        bool loaded;
        size_t payers;   // 1: the new list; 2: the old one
    } cases[] = {
        {IDYES, 4711, "bea", "bea", true, 1},
        {IDNO, 4713, "", "user 4713", true, 2},
        {IDCANCEL, 4711, "bea", "bea", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        PutTwoPayers();
        ASSERT_TRUE(SavePayerList());
        g_mapPayers.erase("51824753556002");
        ASSERT_TRUE(
            killedsave::KillSaveMidway(path.ToStdString(), PayerListToBytes(g_mapPayers), killedsave::KillAt::Flush));
        ASSERT_TRUE(Restamp(path.ToStdString(), c.uid, c.user));
        g_mapPayers.clear();
        svc.messages.shown.clear();

        svc.messages.answers = {c.answer};
        EXPECT_EQ(LoadPayerList(), c.loaded);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{AskedOfKilledSave(path, c.who)});
        EXPECT_EQ(g_mapPayers.size(), c.payers);
        EXPECT_EQ(PayerListFilePath(), path);
        if (!c.loaded)
            continue;

        svc.messages.answers = {c.answer};   // (the save reads the list again)
        ASSERT_TRUE(SavePayerList());
        g_mapPayers.clear();
        svc.messages.shown.clear();
        EXPECT_TRUE(LoadPayerList());
        EXPECT_TRUE(svc.messages.Texts().empty());
        EXPECT_EQ(g_mapPayers.size(), c.payers);
    }
}

// After No to opening a payer list whose last save did not finish, the list in
// memory (empty on a fresh start) is not the file's: no add, edit, remove,
// import or save writes it over the file, each says why and changes nothing,
// and the file and the copy stay for the user to check.  A later load that
// opens the list (Yes) lets changes write it again; No to the report's lookup
// of the payer stops them once more.
TEST_F(PayerListTest, AListTheUserDeclinedToOpenIsNotWritten)
{
    PutTwoPayers();
    ASSERT_TRUE(SavePayerList());
    const CString path = PayerListFilePath();
    ASSERT_EQ(link(path, folder.File("second name.mpl")), 0);   // a save in place
    g_mapPayers.erase("51824753556002");
    ASSERT_TRUE(
        killedsave::KillSaveMidway(path.ToStdString(), PayerListToBytes(g_mapPayers), killedsave::KillAt::Flush));
    const std::string fileBytes = ReadFileBytes(path);
    const CString exported = folder.File("export.mpl");
    WriteFileBytes(exported, PayerListToBytes({{"53004085616001", MakePayer("53004085616", "001", "Gamma")}}));
    g_mapPayers.clear();   // a fresh start

    svc.messages.answers = {IDCANCEL};   // open nothing
    EXPECT_FALSE(LoadPayerList());
    ASSERT_EQ(svc.messages.Texts().size(), 1u);
    const CString asked = svc.messages.Texts()[0];
    EXPECT_EQ(asked.Find("The last save of " + path + " did not finish"), 0) << asked.ToStdString();
    const CString refused = PayerListNotOpenedMessage(path);
    EXPECT_EQ(refused, "The Payer List " + path
                           + " was not opened, because its last save did not finish. This change was not made.\n\n"
                             "The file is kept as it is, with the list as it was before that save inside it, for "
                             "you to check. The Payer List is not changed until you have checked it and opened it "
                             "again.");
    const PayerSlots gamma = SlotsFromPayer(MakePayer("53004085616", "001", "Gamma"));
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"add", [&] { EXPECT_EQ(AddPayerToList(gamma), PayerListChange::NotOpened); }},
        {"edit", [&] { EXPECT_EQ(EditPayerInList("51824753556001", gamma), PayerListChange::NotOpened); }},
        {"remove", [] { RemovePayerFromList("51824753556001"); }},
        {"import",
         [&] {
             svc.files.answers = {exported};
             ImportPayerList();
             EXPECT_TRUE(svc.files.requests.empty()) << "no file is asked for";
             svc.files.answers.clear();
         }},
        {"save", [] { EXPECT_FALSE(SavePayerList()); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        svc.messages.shown.clear();
        change();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{refused});
        EXPECT_TRUE(g_mapPayers.empty());
        EXPECT_TRUE(ReadFileBytes(path) == fileBytes);
    }

    // the file as it is: changes write it again (each reads the list again,
    // and asks again while it is unfinished), and the first makes it whole
    svc.messages.shown.clear();
    svc.messages.answers = {IDYES, IDYES};
    EXPECT_TRUE(LoadPayerList());
    EXPECT_EQ(AddPayerToList(gamma), PayerListChange::Stored);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{asked, asked}));
    EXPECT_EQ(ReadPayerListBytes(ReadFileBytes(path)).size(), 2u);

    // nothing, at the report's payer lookup, after another save that did not finish
    ASSERT_TRUE(
        killedsave::KillSaveMidway(path.ToStdString(), PayerListToBytes(g_mapPayers), killedsave::KillAt::Flush));
    svc.messages.shown.clear();
    svc.messages.answers = {IDCANCEL};
    g_strPayerKey = "51824753556001";
    g_strPayerAbn = "51824753556";
    MatchPayerWithList();
    EXPECT_EQ(g_nPayerLookupResult, 0);   // in the list in memory
    EXPECT_FALSE(SavePayerList());
    ASSERT_EQ(svc.messages.Texts().size(), 2u);
    EXPECT_EQ(svc.messages.Texts()[0].Find("The last save of " + path + " did not finish"), 0);
    EXPECT_EQ(svc.messages.Texts()[1], refused);
    // (the file as the killed save left it: the new list whole, the old one
    // in its tail)
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const UnfinishedSave left = UnfinishedSave::Look(fd);
    close(fd);
    EXPECT_EQ(left.kind, UnfinishedSave::Kind::Torn);
    EXPECT_EQ(ReadPayerListBytes(ReadFileBytes(path).substr(0, size_t(left.asItIs.length))).size(), 2u);
}

}   // namespace

TEST_F(PayerListTest, FilesOfAnotherKindAreRefusedAtOnceWhateverTheirSize)
{
    hostile::Files files;
    const char* const kRefused = "Unable to load Payer data from file. \n\nYou may not have permission to Write "
                                 "here. \n\nOpen File > Preferences and select a location for the Payer List "
                                 "file where you have Write permission - Ref #1019.";
    const char* const kCannotRead = "An error has occurred while trying to load \nPayer List data from file - "
                                    "Ref #1016b.";
    const CString kNoEntriesButMore =
        CString(kRefused)
        + "\n\nAfter the entry count, which says the file holds no entries: the file goes on, "
          "although a Payer List file ends with its last entry.";
    const struct {
        std::string what, path;
        CString importMessage;
    } cases[] = {
        // a count of 0 followed by 2 GB: not an empty list, a file of another kind
        {"2 GB sparse zeros", files.Sparse("zeros.mpl", hostile::kTwoGigabytes), kNoEntriesButMore},
        {"device", hostile::kDevice, kCannotRead},
        {"small zeros", files.Zeros("small.mpl", 4096), kNoEntriesButMore},
    };
    for (const auto& c : cases) {
        PutTwoPayers();
        svc.messages.shown.clear();
        svc.files.answers = {CString(c.path.c_str())};
        hostile::ExpectCheap(hostile::Measure(c.path, [] { ImportPayerList(); }), c.what + " import");
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.importMessage}) << c.what;
        EXPECT_EQ(g_mapPayers.size(), 2u) << c.what;
        EXPECT_EQ("", ReadFileBytes(folder.File("QLPayerList.mpl"))) << c.what;   // nothing saved

        // The same file as the program's own list.
        if (c.path == hostile::kDevice)
            continue;
        std::filesystem::rename(c.path, folder.File("QLPayerList.mpl").GetString());
        svc.messages.shown.clear();
        bool loaded = true;
        hostile::ExpectCheap(
            hostile::Measure(folder.File("QLPayerList.mpl").GetString(), [&] { loaded = LoadPayerList(); }),
            c.what + " load");
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unable to load Payer data from file"}) << c.what;
        EXPECT_EQ(g_mapPayers.size(), 2u) << c.what;
        std::filesystem::remove(folder.File("QLPayerList.mpl").GetString());
    }
}

TEST_F(PayerListTest, BytesAfterTheLastEntryAreDamage)
{
    PutTwoPayers();
    std::string bytes = PayerListToBytes(g_mapPayers);
    EXPECT_EQ(ReadPayerListEntries(bytes).size(), 2u);
    bytes.push_back('\0');
    EXPECT_THROW(ReadPayerListEntries(bytes), CArchiveException);
}

TEST_F(PayerListTest, EntriesWithoutAKeyAreDamageFoundAsTheyAreRead)
{
    const char* const kRefused = "Unable to load Payer data from file. \n\nYou may not have permission to Write "
                                 "here. \n\nOpen File > Preferences and select a location for the Payer List "
                                 "file where you have Write permission - Ref #1019.";
    // The program files every payer under its ABN and branch: an entry without
    // a key is not one it wrote, wherever it stands in the list.
    Bytes first, middle;
    first.Int(2);
    EntryBytes(first, "", MakePayer("1", "001", "keyless"));
    EntryBytes(first, "51824753556001", MakePayer("51824753556", "001", "Alpha"));
    middle.Int(3);
    EntryBytes(middle, "51824753556001", MakePayer("51824753556", "001", "Alpha"));
    EntryBytes(middle, "", MakePayer("1", "001", "keyless"));
    EntryBytes(middle, "51824753556002", MakePayer("51824753556", "002", "Beta"));
    for (const std::string& bytes : {first.s, middle.s, Bytes().Int(1).EmptyStrs(18).Int64(0).s}) {
        EXPECT_THROW(ReadPayerListBytes(bytes), CArchiveException);
        EXPECT_THROW(ReadPayerListEntries(bytes), CArchiveException);
    }
    // The import's refusal names the entry without a key.
    {
        const CString keyless = folder.File("keyless.mpl");
        WriteFileBytes(keyless, middle.s);
        PutTwoPayers();
        svc.messages.shown.clear();
        svc.files.answers = {keyless};
        ImportPayerList();
        EXPECT_EQ(svc.messages.Texts(),
                  std::vector<CString>{CString(kRefused)
                                       + "\n\nEntry 2, field \"Key\": the entry has no key (the ABN and branch the "
                                         "Payer List files each payer under)."});
        EXPECT_EQ(g_mapPayers.size(), 2u);
        svc.messages.shown.clear();
    }

    // Two million empty entries (52 MB): refused at the first, by the import
    // and by the program's own list, with little memory of the process's own.
    Bytes empty;
    empty.Int(2000000);
    std::string bytes = empty.s;
    const std::string entry = Bytes().EmptyStrs(18).Int64(0).s;
    bytes.reserve(4 + 2000000 * entry.size());
    for (int i = 0; i < 2000000; ++i)
        bytes += entry;
    ASSERT_EQ(bytes.size(), 52000004u);
    const CString path = folder.File("empty-entries.mpl");
    WriteFileBytes(path, bytes);
    bytes = std::string();

    PutTwoPayers();
    svc.files.answers = {path};
    const std::int64_t importKb = ownmemory::GrowthKb([] { ImportPayerList(); });
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{CString(kRefused)
                                   + "\n\nAt the start of the file, the entry count: the file says it holds 2000000 "
                                     "entries, more than its 52000004 bytes can hold."});
    EXPECT_EQ(g_mapPayers.size(), 2u);
    EXPECT_EQ("", ReadFileBytes(folder.File("QLPayerList.mpl")));   // not saved
    EXPECT_LT(importKb, 100 * 1024);

    std::filesystem::rename(path.GetString(), folder.File("QLPayerList.mpl").GetString());
    svc.messages.shown.clear();
    bool loaded = true;
    const std::int64_t loadKb = ownmemory::GrowthKb([&] { loaded = LoadPayerList(); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unable to load Payer data from file"});
    EXPECT_EQ(g_mapPayers.size(), 2u);
    EXPECT_LT(loadKb, 100 * 1024);
    RecordProperty("import_own_memory_kb", int(importKb));
    RecordProperty("load_own_memory_kb", int(loadKb));
}

TEST_F(PayerListTest, AFileShortenedOrChangedWhileItIsReadChangesNothing)
{
    PayerMap many;
    for (int i = 0; i < 200; ++i)
        many[CString::Formatted("51824753%03d001", i)] = MakePayer("51824753556", "001", "Payer");
    const std::string bytes = PayerListToBytes(many);
    ASSERT_GT(bytes.size(), 4u * 4096);
    // The same list with its first payer under another name as long.
    many.begin()->second.m_strName = "Other";
    const std::string rewritten = PayerListToBytes(many);
    ASSERT_EQ(rewritten.size(), bytes.size());
    ASSERT_NE(rewritten, bytes);
    for (const shortened::ReadDamage& damage : shortened::kReadDamages) {
        SCOPED_TRACE(damage.what);
        const CString exported = folder.File("damaged.mpl");
        WriteFileBytes(exported, bytes);
        PutTwoPayers();
        svc.messages.shown.clear();
        svc.files.answers = {exported};
        {
            const auto change = shortened::DamageOnOpen(damage, rewritten);
            ImportPayerList();
            EXPECT_EQ(change->cuts, 1);
        }
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(exported)});
        EXPECT_EQ(g_mapPayers.size(), 2u);
        EXPECT_EQ("", ReadFileBytes(folder.File("QLPayerList.mpl")));   // not saved

        // The program's own list, by the list screen's load and by the lookup.
        for (int way = 0; way < 2; ++way) {
            WriteFileBytes(folder.File("QLPayerList.mpl"), bytes);
            svc.messages.shown.clear();
            g_strPayerKey = "51824753556001";
            g_strPayerAbn = "51824753556";
            const auto change = shortened::DamageOnOpen(damage, rewritten);
            if (way == 0)
                EXPECT_FALSE(LoadPayerList());
            else
                MatchPayerWithList();
            EXPECT_EQ(change->cuts, 1);
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(PayerListFilePath())});
            EXPECT_EQ(g_mapPayers.size(), 2u);
        }
        std::filesystem::remove(folder.File("QLPayerList.mpl").GetString());
    }
}

TEST_F(PayerListTest, AFileAnotherProgramKeepsWritingIsRefusedAsChanged)
{
    // Written every fifth of a second on a file system of whole-second stamps:
    // the import of a list file and the load of the program's own list end,
    // refusing the file as changed while it was read.
    PayerMap one;
    one["51824753556001"] = MakePayer("51824753556", "001", "Payer");
    const std::string bytes = PayerListToBytes(one);

    const CString exported = folder.File("written.mpl");
    WriteFileBytes(exported, bytes);
    PutTwoPayers();
    svc.messages.shown.clear();
    svc.files.answers = {exported};
    {
        shortened::ScopedKeptWriting writer(exported.GetString());
        ImportPayerList();
        EXPECT_FALSE(writer.GaveUp()) << "the import waited until the writer stopped";
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(exported)});
    EXPECT_EQ(g_mapPayers.size(), 2u);

    WriteFileBytes(folder.File("QLPayerList.mpl"), bytes);
    svc.messages.shown.clear();
    {
        shortened::ScopedKeptWriting writer(folder.File("QLPayerList.mpl").GetString());
        EXPECT_FALSE(LoadPayerList());
        EXPECT_FALSE(writer.GaveUp()) << "the load waited until the writer stopped";
    }
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::ChangedText(PayerListFilePath())});
    EXPECT_EQ(g_mapPayers.size(), 2u);
    std::filesystem::remove(folder.File("QLPayerList.mpl").GetString());
}

TEST_F(PayerListTest, AListAnotherProgramIsSavingWhenTheWaitEndsIsNotRead)
{
    // The program's own list, by the list screen's load and by the lookup, and
    // an imported list: another program holds the file's lock for its save
    // until the user cancels the wait.  Nothing is read, and the list in
    // memory stays.
    PayerMap one;
    one["51824753556001"] = MakePayer("51824753556", "001", "Payer");
    const std::string bytes = PayerListToBytes(one);
    const CString exported = folder.File("busy.mpl");
    WriteFileBytes(exported, bytes);
    WriteFileBytes(PayerListFilePath(), bytes);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        PutTwoPayers();
        svc.messages.shown.clear();
        svc.progress.log = {};
        svc.progress.log.cancelAtPump = 2;
        svc.files.answers = {exported};
        const CString path = way == 2 ? exported : PayerListFilePath();
        int mapped = 0;
        CMappedFile::SetOpenHookForTests([&](const CString&) { ++mapped; });
        {
            const beingsaved::HeldLock other(path.GetString(), LOCK_EX);
            g_strPayerKey = "51824753556001";
            g_strPayerAbn = "51824753556";
            if (way == 0)
                EXPECT_FALSE(LoadPayerList());
            else if (way == 1)
                MatchPayerWithList();
            else
                ImportPayerList();
        }
        CMappedFile::SetOpenHookForTests({});
        EXPECT_EQ(mapped, 0);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{beingsaved::InUseText(path)});
        EXPECT_EQ(svc.progress.log.texts, std::vector<CString>{beingsaved::WaitText(path)});
        ASSERT_EQ(g_mapPayers.size(), 2u);
        EXPECT_EQ(g_mapPayers["51824753556001"].m_strName, "Alpha");
    }
}

namespace {

// The keys of a list, in order.
std::vector<CString> KeysOf(const PayerMap& payers)
{
    std::vector<CString> keys;
    for (const auto& [key, payer] : payers)
        keys.push_back(key);
    return keys;
}

std::string Joined(const std::vector<CString>& texts)
{
    std::string out;
    for (const CString& text : texts)
        out += (out.empty() ? "" : ", ") + text.ToStdString();
    return out;
}

// Users of one office, sharing its payer list: the user, and a colleague.
// Both make files their group may write, as office folders are set up.
const saveaccess::User kUser = saveaccess::Member();
const saveaccess::User kOfficeColleague{saveaccess::kOwner, saveaccess::kOwner, {saveaccess::kSharedGroup}};

}   // namespace

// A shared payer list that a colleague changes between two changes of the
// user's: the user adds A, a colleague (another program, another user) adds
// B through the program's own add and save, and the user, who has not looked
// at the list since, adds C.  The file holds A, B and C, and the user's list
// shows all three.
TEST_F(PayerListTest, APayerAColleagueAddedBetweenTwoAddsOfTheUsersStays)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    SharedFolder shared;
    const std::string office = shared.Folder("office", 02775, kOwner, kSharedGroup);
    g_strPathPayerList = CString(office);
    const CString path = PayerListFilePath();
    const PayerSlots a = SlotsFromPayer(MakePayer("51824753556", "001", "Alpha"));
    const PayerSlots b = SlotsFromPayer(MakePayer("51824753556", "002", "Beta"));
    const PayerSlots c = SlotsFromPayer(MakePayer("51824753556", "003", "Gamma"));
    const std::string outcome =
        RunAsInTurns(kUser,
                     [&](const std::function<void()>& meanwhile) {
                         umask(002);
                         svc.messages.shown.clear();
                         std::string out = AddPayerToList(a) == PayerListChange::Stored ? "A stored" : "A not stored";
                         meanwhile();   // the colleague adds B
                         out += AddPayerToList(c) == PayerListChange::Stored ? "; C stored" : "; C not stored";
                         out += "; shows " + Joined(KeysOf(g_mapPayers));
                         for (const CString& text : svc.messages.Texts())
                             out += "; " + text.ToStdString();
                         return out;
                     },
                     {[&] {
                         EXPECT_EQ(RunAs(kOfficeColleague,
                                         [&] {
                                             umask(002);
                                             svc.messages.shown.clear();
                                             LoadPayerList();
                                             std::string out = AddPayerToList(b) == PayerListChange::Stored
                                                                   ? "B stored"
                                                                   : "B not stored";
                                             for (const CString& text : svc.messages.Texts())
                                                 out += "; " + text.ToStdString();
                                             return out;
                                         }),
                                   "B stored");
                     }});
    EXPECT_EQ(outcome, "A stored; C stored; shows 51824753556001, 51824753556002, 51824753556003");
    const PayerMap file = ReadPayerListBytes(ReadFileBytes(path));
    EXPECT_EQ(KeysOf(file), (std::vector<CString>{"51824753556001", "51824753556002", "51824753556003"}));
    EXPECT_EQ(file.at("51824753556002").m_strName, "Beta");
}

// A payer that the user and a colleague both edit: the colleague saves first;
// the user's save asks which version to keep.  Yes keeps the user's, No keeps
// the colleague's, Cancel changes nothing; the file and the user's list then
// hold the same.
TEST_F(PayerListTest, APayerBothEditedIsAskedAboutAndEachAnswerDoesWhatItSays)
{
    using namespace saveaccess;
    if (!IsSuperuser())
        GTEST_SKIP() << "only the superuser can save as other users";
    const CString key = "51824753556001";
    const struct {
        int answer;
        PayerListChange change;
        const char* kept;
    } cases[] = {
        {IDYES, PayerListChange::Stored, "Alpha (mine)"},
        {IDNO, PayerListChange::Stored, "Alpha (theirs)"},
        {IDCANCEL, PayerListChange::NotSaved, "Alpha (theirs)"},
    };
    SharedFolder shared;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string office = shared.Folder("office" + std::to_string(++n), 02775, kOwner, kSharedGroup);
        g_strPathPayerList = CString(office);
        const CString path = PayerListFilePath();
        SharedFolder::Put(path.ToStdString(),
                          PayerListToBytes({{key, MakePayer("51824753556", "001", "Alpha")},
                                            {"53004085616001", MakePayer("53004085616", "001", "Other")}}),
                          0664, kMember, kSharedGroup);
        const auto renamed = [](const char* name) {
            PayerSlots slots = SlotsFromPayer(MakePayer("51824753556", "001", "Alpha"));
            slots[kPayerName] = name;
            return slots;
        };
        const std::string outcome = RunAsInTurns(
            kUser,
            [&](const std::function<void()>& meanwhile) {
                umask(002);
                svc.messages.shown.clear();
                if (!LoadPayerList())
                    return std::string("not loaded");
                meanwhile();   // the colleague edits the same payer
                svc.messages.answers = {c.answer};
                const PayerListChange change = EditPayerInList(key, renamed("Alpha (mine)"));
                std::string out = change == c.change ? "as expected" : "another outcome";
                out += "; shows " + Joined(KeysOf(g_mapPayers)) + "; " + g_mapPayers[key].m_strName.ToStdString();
                for (const CString& text : svc.messages.Texts())
                    out += "|" + text.ToStdString();
                return out;
            },
            {[&] {
                EXPECT_EQ(RunAs(kOfficeColleague,
                                [&] {
                                    umask(002);
                                    LoadPayerList();
                                    return EditPayerInList(key, renamed("Alpha (theirs)")) == PayerListChange::Stored
                                               ? "stored"
                                               : "not stored";
                                }),
                          "stored");
            }});
        EXPECT_EQ(outcome, "as expected; shows 51824753556001, 53004085616001; " + std::string(c.kept)
                               + "|The payer 51824753556001 Alpha (mine) was changed in the Payer List by someone "
                                 "else since you opened it, and you changed it too.\n\nYes: keep your version.\n"
                                 "No: keep their version.\nCancel: make no change.");
        const PayerMap file = ReadPayerListBytes(ReadFileBytes(path));
        EXPECT_EQ(KeysOf(file), (std::vector<CString>{key, "53004085616001"}));
        EXPECT_EQ(file.at(key).m_strName, c.kept);
    }
}

// A payer whose add could not be saved is not shown as if it had been: on a
// full disk (a small real one where the superuser can make it, else the
// write failed as a full disk fails it), with the file in use by another
// program (the wait for it cancelled), and with the file refused (read-only).
// The add says so, returns NotSaved, and the list in memory is what the file
// holds.
TEST_F(PayerListTest, APayerWhoseAddWasNotSavedIsNotInTheList)
{
    PutTwoPayers();
    const PayerSlots gamma = SlotsFromPayer(MakePayer("53004085616", "001", "Gamma"));
    const CString key = "53004085616001";
    struct Case {
        const char* label;
        std::function<void()> before;   // makes the save fail
        std::function<void()> after;    // and undoes it
        const char* said;               // how the message goes on after "The file <path>"
    };
    std::optional<TestDisk> disk;
    std::optional<beingsaved::HeldLock> other;
    const Case cases[] = {
        {"a full disk",
         [&] {
             if (saveaccess::IsSuperuser()) {
                 disk.emplace(TestDisk::Kind::Tmpfs, 1 << 20);
                 ASSERT_TRUE(disk->Ready()) << disk->Why();
                 g_strPathPayerList = CString(disk->Path());
                 ASSERT_TRUE(SavePayerList());
                 ASSERT_TRUE(disk->Fill(0));
                 // the last pages too: not a byte is left
                 const int fd = open((disk->Path() + "/../last pages").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
                 ASSERT_GE(fd, 0);
                 const std::string page(4096, 'x');
                 while (write(fd, page.data(), page.size()) > 0) {
                 }
                 while (write(fd, page.data(), 1) > 0) {
                 }
                 close(fd);
             } else {
                 SetAtomicWriteErrorHook(
                     [](AtomicWriteStep step, const CString&) { return step == AtomicWriteStep::Write ? ENOSPC : 0; });
             }
         },
         [&] {
             SetAtomicWriteErrorHook(nullptr);
             g_strPathPayerList = CString(folder.path);
             disk.reset();
         },
         " could not be saved: the disk is full."},
        {"the file in use",
         [&] {
             svc.progress.log = {};
             svc.progress.log.cancelInWindow = 1;
             other.emplace(PayerListFilePath().ToStdString(), LOCK_EX);
         },
         [&] { other.reset(); },
         " is being saved by another program. This change was not made: try again in a moment."},
        {"a read-only file", [] { ASSERT_EQ(chmod(PayerListFilePath(), 0444), 0); },
         [] { ASSERT_EQ(chmod(PayerListFilePath(), 0644), 0); }, " is read-only. Nothing was saved."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PutTwoPayers();
        ASSERT_TRUE(SavePayerList());
        svc.messages.shown.clear();
        c.before();
        const CString path = PayerListFilePath();
        EXPECT_EQ(AddPayerToList(gamma), PayerListChange::NotSaved);
        ASSERT_EQ(svc.messages.Texts().size(), 1u);
        const CString said = svc.messages.Texts()[0];
        EXPECT_EQ(said.Find("The file " + path + c.said), 0) << said.ToStdString();
        if (std::string(c.label) != "a full disk") {
            EXPECT_EQ(said, "The file " + path + c.said);
        }
        EXPECT_EQ(g_mapPayers.count(key), 0u);
        EXPECT_TRUE(PayerListToBytes(g_mapPayers) == ReadFileBytes(path));
        EXPECT_EQ(g_mapPayers.size(), 2u);
        c.after();
    }
}

// An exported payer list whose last save (in place: the file has a second
// name) was killed midway, the new version whole and the old one in its
// tail: Import asks about it first, as every reader does; Cancel reads
// nothing and changes neither the list nor its file; Yes imports the file as
// it is, No the file as it was.
TEST_F(PayerListTest, AnImportOfAFileWhoseLastSaveDidNotFinishAsksFirst)
{
    using namespace openedafterkilledsave;
    const SydneyTime sydney;
    const CString exported = folder.File("export.mpl");
    const PayerMap before{{"53004085616001", MakePayer("53004085616", "001", "Gamma")}};
    PayerMap after = before;
    after["53004085616002"] = MakePayer("53004085616", "002", "Delta");
    const struct {
        int answer;
        size_t payers;
    } cases[] = {
        {IDCANCEL, 2},
        {IDYES, 4},
        {IDNO, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        g_mapPayers.clear();
        PutTwoPayers();
        ASSERT_TRUE(SavePayerList());
        const std::string listBytes = ReadFileBytes(PayerListFilePath());
        unlink(exported);
        unlink(folder.File("second name.mpl"));
        WriteFileBytes(exported, PayerListToBytes(before));
        ASSERT_EQ(link(exported, folder.File("second name.mpl")), 0);   // a save in place
        ASSERT_TRUE(
            killedsave::KillSaveMidway(exported.ToStdString(), PayerListToBytes(after), killedsave::KillAt::Flush));
        ASSERT_TRUE(Restamp(exported.ToStdString(), 4711, "bea"));
        svc.messages.shown.clear();
        svc.messages.answers = {c.answer};
        svc.files.answers = {exported};
        ImportPayerList();
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{AskedOfKilledSave(exported, "bea")});
        EXPECT_EQ(g_mapPayers.size(), c.payers);
        EXPECT_TRUE(PayerListToBytes(g_mapPayers) == ReadFileBytes(PayerListFilePath()));
        if (c.answer == IDCANCEL) {
            EXPECT_TRUE(ReadFileBytes(PayerListFilePath()) == listBytes);
        }
    }
}
