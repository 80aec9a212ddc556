#include "model/files/PayerList.h"

#include "model/files/FileOpen.h"
#include "model/files/QuillonDoc.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/MappedFile.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "platform/ShownPath.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveWithDialog.h"

#include <cerrno>
#include <functional>
#include <new>
#include <optional>

namespace {

// Key (at least one character), 17 strings (one byte each when empty) and the
// time value.
constexpr uint64_t kMinEntryBytes = 2 + 17 + 8;

const char* const kPayerListFilter = "MPL Files (*.mpl)|*.mpl|All Files (*.*)|*.*||";

CString DoubledBackslashes(CString path)
{
    path.Replace("\\", "\\\\");
    return path;
}

void WriteEntry(CArchive& ar, const CString& key, const CPayers& p)
{
    ar.WriteString(key);
    ar.WriteString(p.m_strRef);
    ar.WriteString(p.m_strName);
    ar.WriteString(p.m_strTradingName);
    ar.WriteString(p.m_strAbn);
    ar.WriteString(p.m_strReserved);
    ar.WriteString(p.m_strEmail);
    ar.WriteString(p.m_strSpare);
    ar.WriteString(p.m_strBranch);
    ar.WriteString(p.m_strAddressLine1);
    ar.WriteString(p.m_strAddressLine2);
    ar.WriteString(p.m_strSuburb);
    ar.WriteString(p.m_strState);
    ar.WriteString(p.m_strPostcode);
    ar.WriteString(p.m_strCountry);
    ar.WriteString(p.m_strContactName);
    ar.WriteString(p.m_strPhone);
    ar.WriteString(p.m_strFax);
    ar.WriteInt64(p.m_timeSpare.GetTime());
}

// The fields of an entry in file order, by the names the refusal of a
// damaged file gives them.
const char* const kEntryFields[] = {
    "Key",
    "Ref",
    "Legal Name",
    "Trading Name",
    "ABN",
    "Reserved",
    "Email",
    "Spare",
    "Branch",
    "Address Line 1",
    "Address Line 2",
    "Suburb",
    "State",
    "Postcode",
    "Country",
    "Contact Name",
    "Phone",
    "Fax",
    "Time",
};

// `field` names the field being read, for the refusal of a damaged file.
void ReadEntry(CArchive& ar, CString& key, CPayers& p, int& field)
{
    field = 0;
    key = ar.ReadString();
    CString* const texts[] = {
        &p.m_strRef,      &p.m_strName,    &p.m_strTradingName,  &p.m_strAbn,          &p.m_strReserved, &p.m_strEmail,
        &p.m_strSpare,    &p.m_strBranch,  &p.m_strAddressLine1, &p.m_strAddressLine2, &p.m_strSuburb,   &p.m_strState,
        &p.m_strPostcode, &p.m_strCountry, &p.m_strContactName,  &p.m_strPhone,        &p.m_strFax};
    for (CString* text : texts) {
        ++field;
        *text = ar.ReadString();
    }
    ++field;
    p.m_timeSpare = CTime(ar.ReadInt64());
}

// What is wrong where the archive stopped inside a field.
CString FieldDamageReason(const CArchiveException& e)
{
    if (e.m_cause == CArchiveException::endOfFile)
        return "the file ends inside this field";
    return "its length is not one the file can hold";
}

// Reads the entries of a list file one at a time, each checked as it is read,
// and hands each to `take` (which may move from them).  Throws
// PayerListDamage at the first damage: the data ends early, a count or length
// does not fit the bytes that remain, an entry has no key (the program files
// every payer under its ABN and branch, so it never writes one), or bytes
// follow the last entry.  Nothing is kept here: memory follows what `take` keeps.
void ReadEachEntry(std::string_view bytes, const std::function<void(CString& key, CPayers& payer)>& take)
{
    CArchive ar{bytes};
    int32_t n = 0;
    try {
        n = ar.ReadInt();
    } catch (const CArchiveException& e) {
        throw PayerListDamage(e.m_cause, 0, "Entry count", "the file is too short to hold it");
    }
    if (n < 0)
        throw PayerListDamage(CArchiveException::badIndex, 0, "Entry count",
                              CString::Formatted("the file says it holds %d entries", int(n)));
    try {
        ar.Require(uint64_t(n) * kMinEntryBytes);
    } catch (const CArchiveException& e) {
        throw PayerListDamage(e.m_cause, 0, "Entry count",
                              CString::Formatted("the file says it holds %d entries, more than its %zu bytes can hold",
                                                 int(n), bytes.size()));
    }
    CString key;
    for (int32_t i = 0; i < n; ++i) {
        CPayers payer;
        int field = 0;
        try {
            ReadEntry(ar, key, payer, field);
        } catch (const CArchiveException& e) {
            throw PayerListDamage(e.m_cause, int(i) + 1, kEntryFields[field], FieldDamageReason(e));
        }
        if (key.IsEmpty())
            throw PayerListDamage(CArchiveException::badSchema, int(i) + 1, "Key",
                                  "the entry has no key (the ABN and branch the Payer List files each payer under)");
        take(key, payer);
    }
    if (!ar.AtEnd())
        throw PayerListDamage(CArchiveException::badSchema, int(n) + 1, CString(),
                              "the file goes on, although a Payer List file ends with its last entry");
}

// The payer list load messages: archive errors and exhausted memory read as the
// framework's own failures, a file another program changed while it was read
// or was still saving as that, anything else as a library failure.
enum class LoadFailure { None, Archive, Changed, InUse, Library, Declined };

std::function<PayerMap(std::string_view)>& ListReader()
{
    static std::function<PayerMap(std::string_view)> reader = ReadPayerListBytes;
    return reader;
}

// The payer list file the user declined to open because its last save did
// not finish (empty: none).  It is not written until a later load reads it:
// the list in memory is not the file's, and the file and the copy the save
// left are the user's to check.
CString& DeclinedList()
{
    static CString path;
    return path;
}

// The list file as last read or written by this program (Base): what a
// change of the list is made against, so that a change by another (a
// colleague's add to a shared list) is kept when this user's change is saved.
struct ListRead {
    CString path;
    PayerMap payers;
    FileIdentity identity;   // nothing known: there was no file
};

ListRead& Base()
{
    static ListRead base;
    return base;
}

// Who the list file's mark named as saving it when the last read of it found
// it being saved all the while (LoadFailure::InUse); empty where nobody was
// named.
CString& ListSaver()
{
    static CString saver;
    return saver;
}

LoadFailure ReadListFile(const CString& path, bool& missing, PayerMap& out, FileIdentity* identity = nullptr)
{
    missing = false;
    ListSaver().Empty();
    // held until the bytes are read and checked: another program's save in
    // place cannot start in the middle of the read; declined where a save of
    // the list did not finish (nothing is read), or the list as it was read
    const FileOpen open(path);
    switch (open.Result()) {
    case FileOpen::Outcome::Read:
        break;
    case FileOpen::Outcome::InUse:
        ListSaver() = open.Saver();
        return LoadFailure::InUse;
    case FileOpen::Outcome::Changed:
        return LoadFailure::Changed;
    case FileOpen::Outcome::Nothing:
        DeclinedList() = path;
        missing = true;
        return LoadFailure::Declined;
    case FileOpen::Outcome::CannotOpen:
        missing = true;
        return LoadFailure::None;
    case FileOpen::Outcome::NotRegular:
        return LoadFailure::Archive;
    }
    if (DeclinedList() == path)
        DeclinedList().Empty();
    CMappedFile file;
    switch (open.Map(file)) {
    case CMappedFile::Status::Ok:
        break;
    case CMappedFile::Status::CannotOpen:
    case CMappedFile::Status::NotRegular:
    case CMappedFile::Status::NoMemory:
        return LoadFailure::Archive;
    }
    LoadFailure failure = LoadFailure::None;
    try {
        out = ListReader()(file.Bytes());
    } catch (const CArchiveException&) {
        failure = LoadFailure::Archive;
    } catch (const std::bad_alloc&) {
        failure = LoadFailure::Archive;
    } catch (const std::exception&) {
        failure = LoadFailure::Library;
    } catch (...) {
        failure = LoadFailure::Archive;
    }
    // A file that another program shortened or changed while it was read is
    // not the file, whatever was made of it.
    if (!file.Intact()) {
        out.clear();
        return LoadFailure::Changed;
    }
    if (identity)
        *identity = open.Identity();
    return failure;
}

// What a change of the list `path` says where the file could not be read
// before it: another program was saving it all the while (or changed it
// while it was read).  Nothing was opened: the change was not made.
CString ChangeNotMadeMessage(const CString& path, LoadFailure f)
{
    return "The file " + ShownPath(path)
           + (f == LoadFailure::InUse
                  ? " is being saved by " + (ListSaver().IsEmpty() ? CString("another program") : ListSaver()) + "."
                  : CString(" changed while it was being read: another program was saving it."))
           + " This change was not made: try again in a moment.";
}

// `libraryText` is the reader's own text for a library failure of the file
// `path`.
void ShowLoadFailure(LoadFailure f, const CString& path, const char* libraryText)
{
    if (f == LoadFailure::Library)
        AfxMessageBox(libraryText, MB_OK);
    else if (f == LoadFailure::Changed)
        AfxMessageBox(ReadLock::ChangedMessage(path), MB_OK);
    else if (f == LoadFailure::InUse)
        AfxMessageBox(ReadLock::InUseMessage(path, ListSaver()), MB_OK);
    else if (f == LoadFailure::Declined)
        return;   // the user chose to open nothing
    else
        AfxMessageBox("Unable to load Payer data from file", MB_OK);
}

}   // namespace

void SetPayerListReaderForTests(std::function<PayerMap(std::string_view)> reader)
{
    ListReader() = reader ? std::move(reader) : std::function<PayerMap(std::string_view)>(ReadPayerListBytes);
}

CString PayerListFilePath()
{
    return g_strPathPayerList + "/QLPayerList.mpl";
}

std::string PayerListToBytes(const PayerMap& payers)
{
    std::string bytes;
    CArchive ar(bytes);
    ar.WriteInt(static_cast<int32_t>(payers.size()));
    for (const auto& [key, payer] : payers)
        WriteEntry(ar, key, payer);
    ar.Flush();
    return bytes;
}

std::vector<std::pair<CString, CPayers>> ReadPayerListEntries(std::string_view bytes)
{
    std::vector<std::pair<CString, CPayers>> entries;
    ReadEachEntry(bytes, [&](CString& key, CPayers& payer) { entries.emplace_back(key, std::move(payer)); });
    return entries;
}

PayerMap ReadPayerListBytes(std::string_view bytes)
{
    PayerMap map;
    ReadEachEntry(bytes, [&](CString& key, CPayers& payer) { map[key] = std::move(payer); });
    return map;
}

CString PayerListDamageFacts(const PayerListDamage& damage)
{
    if (damage.m_field.IsEmpty())
        return (damage.m_entry > 1
                    ? CString::Formatted("After entry %d, the last the file says it holds: ", damage.m_entry - 1)
                    : CString("After the entry count, which says the file holds no entries: "))
               + damage.m_reason + ".";
    if (damage.m_entry == 0)
        return "At the start of the file, the entry count: " + damage.m_reason + ".";
    return CString::Formatted("Entry %d, field \"", damage.m_entry) + damage.m_field + "\": " + damage.m_reason + ".";
}

CString PayerListNotOpenedMessage(const CString& path)
{
    return "The Payer List " + ShownPath(path)
           + " was not opened, because its last save did not finish. This change was not made.\n\nThe file is kept "
             "as it is, with the list as it was before that save inside it, for you to check. The Payer List is not "
             "changed until you have checked it and opened it again.";
}

bool PayerListMayBeChanged()
{
    const CString path = PayerListFilePath();
    if (DeclinedList().IsEmpty() || DeclinedList() != path)
        return true;
    AfxMessageBox(PayerListNotOpenedMessage(path), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

namespace {

bool SamePayer(const CPayers& a, const CPayers& b)
{
    return PayerListToBytes(PayerMap{{CString("k"), a}}) == PayerListToBytes(PayerMap{{CString("k"), b}});
}

const CPayers* Find(const PayerMap& map, const CString& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

bool Same(const CPayers* a, const CPayers* b)
{
    return (!a && !b) || (a && b && SamePayer(*a, *b));
}

// What the user is asked where another changed a payer they changed too.
CString BothChangedQuestion(const CString& key, const CPayers* mine, const CPayers* theirs)
{
    const CString name = mine ? mine->m_strName : theirs ? theirs->m_strName : CString();
    CString text = "The payer " + key + (name.IsEmpty() ? CString() : " " + name)
                   + " was changed in the Payer List by someone else since you opened it";
    if (!theirs)
        text += " (they removed it)";
    text += ", and you ";
    text += mine ? "changed it too." : "removed it.";
    return text + "\n\nYes: " + (mine ? "keep your version." : "remove it.")
           + "\nNo: " + (theirs ? "keep their version." : "leave it removed.") + "\nCancel: make no change.";
}

enum class Merged { Done, Cancelled };

// This user's change (from `base` to `mine`) made to the list as it is on
// disk (`current`), into `merged`: an entry only the other changed keeps
// their version; where both changed it, the user chooses.
Merged MergeChange(const PayerMap& base, const PayerMap& mine, const PayerMap& current, PayerMap& merged)
{
    merged = current;
    std::vector<CString> keys;
    for (const auto& [key, payer] : base)
        keys.push_back(key);
    for (const auto& [key, payer] : mine)
        if (!base.count(key))
            keys.push_back(key);
    for (const CString& key : keys) {
        const CPayers* was = Find(base, key);
        const CPayers* now = Find(mine, key);
        if (Same(was, now))
            continue;   // not changed by this user
        const CPayers* theirs = Find(current, key);
        if (!Same(theirs, was) && !Same(theirs, now)) {
            switch (AfxMessageBox(BothChangedQuestion(key, now, theirs),
                                  MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3)) {
            case IDYES:
                break;
            case IDNO:
                continue;
            default:
                return Merged::Cancelled;
            }
        }
        if (now)
            merged[key] = *now;
        else
            merged.erase(key);
    }
    return Merged::Done;
}

constexpr int kMerges = 5;   // a list other saves keep changing is read and merged again

}   // namespace

bool SavePayerList()
{
    const CString path = PayerListFilePath();
    if (Base().path != path)
        Base() = ListRead{path, PayerMap(), FileIdentity()};
    if (!PayerListMayBeChanged())
        return false;
    SaveMessages messages;
    messages.accessDenied = "Sorry1 - you do not seem to have write access to the PayerList Folder as set under "
                            "File > Preferences. Open File > Preferences and select a different location.";
    messages.writeFailed = "An error while trying to write to the PayerList file. \n\nYou may not have permission "
                           "to Write here. \n\nOpen File > Preferences and select a location for the Payer List "
                           "file where you have Write permission. - Ref #1017.";
    messages.diskFull = "Free some space on the disk, or open File > Preferences and select a location for the "
                        "Payer List file on another disk. - Ref #1017.";
    messages.exception = messages.writeFailed;
    messages.failed = "Sorry3 - you do not seem to have write access to the PayerList Folder as set under "
                      "File > Preferences. Open File > Preferences and select a different location.";
    const PayerMap mine = g_mapPayers;
    for (int merge = 0; merge < kMerges; ++merge) {
        // The change is made to the list as it is on disk now, read again
        // under its lock (and its unfinished-save question).
        bool missing = false;
        PayerMap current;
        FileIdentity identity;
        const LoadFailure f = ReadListFile(path, missing, current, &identity);
        if (f == LoadFailure::Declined) {
            // (the list in memory is not the file's: it stays as it is)
            AfxMessageBox(PayerListNotOpenedMessage(path), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (f != LoadFailure::None) {
            // what the file holds cannot be read: nothing is written over it
            if (f == LoadFailure::InUse || f == LoadFailure::Changed)
                AfxMessageBox(ChangeNotMadeMessage(path, f), MB_OK);
            else
                ShowLoadFailure(f, path,
                                "An error has occurred while trying to \nload Payer List data from file  - Ref #1015.");
            g_mapPayers = Base().payers;
            return false;
        }
        PayerMap merged;
        if (MergeChange(Base().payers, mine, current, merged) == Merged::Cancelled) {
            g_mapPayers = current;
            Base() = ListRead{path, current, identity};
            return false;
        }
        SaveTarget target{path, identity};
        target.mustBeNew = missing;
        SaveResult r;
        try {
            CWaitCursor wait;
            r = WriteFileAtomically(target, PayerListToBytes(merged));
        } catch (...) {
            AfxMessageBox(messages.exception, MB_OK);
            g_mapPayers = current;
            Base() = ListRead{path, current, identity};
            return false;
        }
        if (r.error == SaveError::Changed)
            continue;   // another save came meanwhile: made again on that
        if (!r) {
            ShowSaveFailure(path, r, messages);
            // the list shows what the file holds
            if (r.Written()) {
                g_mapPayers = merged;
                Base() = ListRead{path, merged, r.written};
            } else {
                g_mapPayers = current;
                Base() = ListRead{path, current, r.kept.known ? r.kept : identity};
            }
            return false;
        }
        ShowNotKept(path, r);
        g_mapPayers = merged;
        Base() = ListRead{path, std::move(merged), r.written};
        g_strPrefSet1 = CString("1");
        WriteProfileString("User Preferences", "Set1", "1");
        return true;
    }
    AfxMessageBox(ChangeNotMadeMessage(path, LoadFailure::InUse), MB_OK);
    g_mapPayers = Base().payers;
    return false;
}

bool LoadPayerList()
{
    bool missing = false;
    PayerMap read;
    FileIdentity identity;
    const CString path = PayerListFilePath();
    const LoadFailure f = ReadListFile(path, missing, read, &identity);
    if (missing)
        return false;
    if (f != LoadFailure::None) {
        ShowLoadFailure(f, path,
                        "An error has occurred while trying to \nload Payer List data from file  - Ref #1015.");
        return false;
    }
    g_mapPayers = read;
    Base() = ListRead{path, std::move(read), identity};
    return true;
}

void MatchPayerWithList()
{
    g_nPayerLookupResult = 2;
    if (g_strPayerKey.IsEmpty())
        return;

    bool missing = false;
    PayerMap read;
    FileIdentity identity;
    const CString path = PayerListFilePath();
    const LoadFailure f = ReadListFile(path, missing, read, &identity);
    if (!missing) {
        if (f == LoadFailure::None) {
            g_mapPayers = read;
            Base() = ListRead{path, std::move(read), identity};
        } else {
            // The list in memory stays whole; the damaged file is not taken.
            g_nPayerLookupResult = 2;
            ShowLoadFailure(f, path, "An error has occurred while trying to load Payer List data from file.");
        }
    }

    const auto it = g_mapPayers.find(g_strPayerKey);
    if (it == g_mapPayers.end()) {
        g_nPayerLookupResult = 2;
        return;
    }
    if (g_strPayerAbn != it->second.m_strAbn) {
        g_strPayerAbn = it->second.m_strAbn;
        GetActiveDocument()->SetModifiedFlag();
        AfxMessageBox("The Payer's ABN has been changed as per the current Payer List", MB_OK);
    }
    g_nPayerLookupResult = 0;
}

void ExportPayerList()
{
    FileDialogRequest req = SaveDialogRequest("PayerListExport", "*.mpl", kPayerListFilter, g_strPathPayerList);
    req.title = "Save Payer List Export File";
    req.refuseReadOnly = true;

    SaveMessages messages;
    messages.saved = "Export complete.";
    messages.accessDenied = "Sorry1 - you do not seem to have write access to this \nfolder, please try a different "
                            "location.";
    messages.writeFailed = "An unknown error has occurred \nduring the export process - Ref #1017.";
    messages.exception = messages.writeFailed;
    messages.failed = "Sorry3 - you do not seem to have write access to this \nfolder, please try a different "
                      "location.";
    SaveWithDialog(
        req,
        [](const CString& path) {
            g_strPayerListExportPath = DoubledBackslashes(path);
            return PayerListToBytes(g_mapPayers);
        },
        messages);
}

ImportProblemList ImportPayerList()
{
    ImportProblemList notImported;
    if (!PayerListMayBeChanged())
        return notImported;
    FileDialogRequest req;
    req.open = true;
    req.title = "Payer List Exported File";
    req.fileName = "PayerList";
    req.defaultExt = "*.mpl";
    req.filter = kPayerListFilter;
    req.initialFolder = g_strPathPayerList;
    req.fileMustExist = true;
    CString path;
    if (!GetServices().files->Run(req, path))
        return notImported;
    g_strPayerListExportPath = DoubledBackslashes(path);

    const char* const kRefused =
        "Unable to load Payer data from file. \n\nYou may not have permission to Write here. \n\n"
        "Open File > Preferences and select a location for the Payer List file where you have "
        "Write permission - Ref #1019.";
    // held until the whole file is read and checked, not while the merge asks
    // its questions: another program's save of the file waits only as long as
    // a read takes (a change after it shows at the last check); a file whose
    // last save did not finish is asked about first
    std::optional<FileOpen> open(std::in_place, path);
    CMappedFile file;
    switch (open->Result()) {
    case FileOpen::Outcome::Read:
        break;
    case FileOpen::Outcome::InUse:
        AfxMessageBox(open->InUseMessage(), MB_OK);
        return notImported;
    case FileOpen::Outcome::Changed:
        AfxMessageBox(FileOpen::ChangedMessage(path), MB_OK);
        return notImported;
    case FileOpen::Outcome::Nothing:
        return notImported;
    case FileOpen::Outcome::CannotOpen:
    case FileOpen::Outcome::NotRegular:   // a folder, a device or a pipe is no list file
        AfxMessageBox("An error has occurred while trying to load \nPayer List data from file - Ref #1016b.", MB_OK);
        return notImported;
    }
    switch (open->Map(file)) {
    case CMappedFile::Status::Ok:
        break;
    case CMappedFile::Status::CannotOpen:
    case CMappedFile::Status::NotRegular:
        AfxMessageBox("An error has occurred while trying to load \nPayer List data from file - Ref #1016b.", MB_OK);
        return notImported;
    case CMappedFile::Status::NoMemory:
        AfxMessageBox(kRefused, MB_OK);
        return notImported;
    }

    // The whole file is read and checked before anything is merged, keeping
    // nothing, and the merge goes into a copy of the list: a damaged file, or
    // one shortened or changed while it is read, changes nothing.
    // A damaged file is refused naming where and why.
    const auto refuse = [&](const PayerListDamage* damage = nullptr) {
        if (!file.Intact())
            AfxMessageBox(ReadLock::ChangedMessage(path), MB_OK);
        else if (damage)
            AfxMessageBox(CString(kRefused) + "\n\n" + PayerListDamageFacts(*damage), MB_OK);
        else
            AfxMessageBox(kRefused, MB_OK);
        return ImportProblemList();
    };
    PayerMap merged;
    try {
        ReadEachEntry(file.Bytes(), [](CString&, CPayers&) {});
        if (!file.Intact())
            return refuse();
        open->Done();   // (the mapping stays; a change after this shows at the last check)
        merged = g_mapPayers;
        int entry = 0;
        ReadEachEntry(file.Bytes(), [&merged, &entry, &notImported](CString& key, CPayers& payer) {
            ++entry;
            const auto it = merged.find(key);
            if (it == merged.end()) {
                merged.emplace(key, std::move(payer));
                return;
            }
            const CString question = key + " " + payer.m_strName
                                     + "\n\nThis Payer with this ABN/Branch combination already exists in the "
                                       "Payer List.\r\n\r\nDo you want to replace with the imported Payer.";
            if (AfxMessageBox(question, MB_YESNOCANCEL) == IDYES)
                it->second = std::move(payer);
            else   // No and Cancel keep the existing entry and go on with the next one
                notImported.rows.push_back({entry, "Key",
                                            "a payer with this ABN and branch (" + key
                                                + ") is already in the Payer List: kept as it was, as you chose"});
        });
    } catch (const PayerListDamage& damage) {
        return refuse(&damage);
    } catch (const CArchiveException&) {
        return refuse();
    } catch (const std::bad_alloc&) {
        return refuse();
    } catch (const std::exception&) {
        if (!file.Intact())
            return refuse();
        AfxMessageBox("An error has occurred while trying to import Payer List data. \n\nYou may not have "
                      "permission to Write here. \n\nOpen File > Preferences and select a location for the Payer "
                      "List file where you have Write permission - Ref #1016.",
                      MB_OK);
        return ImportProblemList();
    }
    if (!file.Intact())
        return refuse();
    file.Close();
    g_mapPayers = std::move(merged);
    SavePayerList();
    const int n = int(notImported.rows.size());
    notImported.title = "Payers Not Imported";
    notImported.note = CString::Formatted(n == 1 ? "%d entry of " : "%d entries of ", n) + ShownPath(path)
                       + (n == 1 ? " was" : " were") + " not imported.";
    notImported.placeHeading = "Entry";
    notImported.columnHeading = "Field";
    notImported.fileName = "Payers not imported";
    return notImported;
}
