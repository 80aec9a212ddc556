#include "model/files/QuillonDoc.h"

#include "model/files/FileOpen.h"
#include "model/files/WorkingFile.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/MappedFile.h"
#include "platform/Services.h"
#include "platform/ShownPath.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/ReadLock.h"
#include "platform/save/SaveWithDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

IMainViewHost* g_pMainViewHost = nullptr;
IRecentFileHost* g_pRecentFileHost = nullptr;
std::function<void()>& DocumentStateWatcher()
{
    static std::function<void()> watcher;
    return watcher;
}

void ResetReportState()
{
    ResetReport();
}
CString SavedFilesFolder()
{
    return g_strPathSavedFiles;
}
void SetProgramFileTitle(const CString& title)
{
    g_strFileTitle = title;
}

}   // namespace

void SetMainViewHost(IMainViewHost* host)
{
    g_pMainViewHost = host;
}
IMainViewHost* GetMainViewHost()
{
    return g_pMainViewHost;
}
void RefreshMainViewIfAny()
{
    if (g_pMainViewHost)
        g_pMainViewHost->RefreshMainView();
}

void SetDocumentStateWatcher(std::function<void()> watcher)
{
    DocumentStateWatcher() = std::move(watcher);
}

void CQuillonDoc::SetModifiedFlag(bool modified)
{
    const bool changed = modified != m_bModified;
    m_bModified = modified;
    if (changed && DocumentStateWatcher())
        DocumentStateWatcher()();
}

void CQuillonDoc::SetTitle(const CString& title)
{
    const bool changed = title != m_strTitle;
    m_strTitle = title;
    if (changed && DocumentStateWatcher())
        DocumentStateWatcher()();
}

void SetRecentFileHost(IRecentFileHost* host)
{
    g_pRecentFileHost = host;
}
IRecentFileHost* GetRecentFileHost()
{
    return g_pRecentFileHost;
}

CQuillonDoc* GetActiveDocument()
{
    static CQuillonDoc doc;
    return &doc;
}

CString FileTitleOfPath(const CString& path)
{
    // on this system a backslash is an ordinary character of a name
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

void CQuillonDoc::SetPathName(const CString& path, bool addToMru)
{
    m_strPathName = path;
    SetTitle(FileTitleOfPath(path));
    if (addToMru && g_pRecentFileHost)
        g_pRecentFileHost->AddToRecentFileList(path);
}

void CQuillonDoc::MakeUntitled()
{
    m_opened = FileIdentity();
    m_openedPath.Empty();
    SetPathName(SavedFilesFolder() + "/untitled", false);
    SetTitle("untitled");
}

bool CQuillonDoc::OnNewDocument()
{
    m_strPathName.Empty();
    SetModifiedFlag(false);
    return true;
}

bool CQuillonDoc::FailOpenForNow(const CString& message)
{
    FailOpen(message);
    m_bOpenFailedForNow = true;
    return false;
}

bool CQuillonDoc::FailOpen(const CString& message)
{
    if (!message.IsEmpty())
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    ResetReportState();
    // the data source and TPAR.C01 copies read before the damage go as well
    ForgetDataSource();
    MakeUntitled();
    SetModifiedFlag(false);
    return false;
}

bool CQuillonDoc::LoadFromBytes(std::string_view bytes, const std::function<CMappedFile::Integrity()>& integrity,
                                const std::function<void(size_t)>& passed, const CString& path)
{
    // A file that another program shortened or changed while it was read:
    // what was read from it is not the file, and whatever the reader made of
    // it (damage, no room, another version's mark) says nothing of the file
    // itself.  The user hears that it changed, not that it is damaged.
    const auto changed = [&] { return integrity && integrity() != CMappedFile::Integrity::Intact; };
    const auto failUnlessChanged = [&](const CString& message) {
        if (!changed())
            return FailOpen(message);
        g_bWrongFormat = 0;
        return FailOpenForNow(ReadLock::ChangedMessage(path));
    };
    // The sender name of an earlier "TPAR.C01" is not part of any working file:
    // never show it beside this file's data.
    g_astrSenderC01[0].Empty();
    // Every working file begins with its version mark: an empty file is a
    // damaged one (cut off before its first byte), not an empty report.
    if (bytes.empty())
        return failUnlessChanged("Unexpected file format.");
    SetModifiedFlag(true);   // the report changes while it is read
    try {
        CArchive ar{bytes};
        ar.SetPassedHook(passed);
        Serialize(ar);
    } catch (const CArchiveException&) {
        return failUnlessChanged("Unexpected file format.");
    } catch (const std::bad_alloc&) {
        // The payees read so far go first: the message needs memory too.
        g_mapPayees.clear();
        return failUnlessChanged("Not enough memory to open the file.");
    } catch (const std::exception&) {
        return failUnlessChanged("Failed to open document.");
    }
    if (changed()) {
        g_bWrongFormat = 0;
        return FailOpenForNow(ReadLock::ChangedMessage(path));
    }
    if (g_bWrongFormat) {
        AfxMessageBox("Wrong Format, cannot open this file.", MB_OK);
        FailOpen(CString());
        g_bWrongFormat = 1;
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

std::string CQuillonDoc::SaveToBytes()
{
    std::string bytes;
    CArchive ar(bytes);
    Serialize(ar);
    ar.Flush();
    return bytes;
}

bool CQuillonDoc::BaseOpenDocument(const CString& path)
{
    CWaitCursor wait;
    m_bOpenFailedForNow = false;
    g_astrSenderC01[0].Empty();
    // The file's shared lock is held until its bytes are read and checked: a
    // save in place by another program cannot start in the middle of the read,
    // and one still running is waited for a moment.  A save of this file that
    // did not finish may have left it part new and part old: the user hears
    // of it before anything is read, and may open the file as it was.
    const FileOpen open(path);
    CMappedFile file;
    switch (open.Result()) {
    case FileOpen::Outcome::Read:
        break;
    case FileOpen::Outcome::InUse:
        return FailOpenForNow(open.InUseMessage());
    case FileOpen::Outcome::Nothing:
        return FailOpenForNow(CString());
    case FileOpen::Outcome::Changed:
        return FailOpenForNow(FileOpen::ChangedMessage(path));
    case FileOpen::Outcome::CannotOpen:
    case FileOpen::Outcome::NotRegular:
        return FailOpen("Cannot open the file " + ShownPath(path) + ".");
    }
    // The file is read in place, through the descriptor that holds its lock:
    // memory follows what the report takes from it, and a file that is not a
    // working file is refused at its first bytes.
    switch (open.Map(file)) {
    case CMappedFile::Status::Ok:
        break;
    case CMappedFile::Status::NoMemory:
        return FailOpen("Not enough memory to open the file.");
    case CMappedFile::Status::CannotOpen:
    case CMappedFile::Status::NotRegular:
        return FailOpen("Cannot open the file " + ShownPath(path) + ".");
    }
    // The file is read once from start to end: what has been read gives its
    // memory back as the report is built, so the open needs little more than
    // the report itself.
    file.AdviseSequential();
    if (!LoadFromBytes(
            file.Bytes(), [&file] { return file.Verify(); }, [&file](size_t passed) { file.ReleaseBefore(passed); },
            path))
        return false;
    // the file as it was, under the file's own name: not the file until saved
    SetModifiedFlag(open.AsItWas());
    m_opened = open.Identity();
    m_openedPath = path;
    return true;
}

bool CQuillonDoc::OnOpenDocument(const CString& path)
{
    ResetReportState();
    if (!BaseOpenDocument(path))
        return false;
    SetProgramFileTitle(FileTitleOfPath(path));
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
    return true;
}

bool CQuillonDoc::OpenDocumentFile(const CString& path)
{
    if (!OnOpenDocument(path))
        return false;
    SetPathName(path, true);
    return true;
}

bool CQuillonDoc::BaseSaveDocument(const CString& path, bool* written)
{
    if (written)
        *written = false;
    m_bSaveAsChosen = false;
    CWaitCursor wait;
    // The file this document read or last wrote at that path is the one the
    // save expects there: another file in its place, or the file changed
    // since (a colleague's save), is written only once the user says so.
    // (a Save As may name it by another path: through a link, or "./")
    const bool read = !m_openedPath.IsEmpty() && (path == m_openedPath || NamesTheFileRead(path, m_opened));
    SaveTarget target{path, read ? m_opened : FileIdentity()};
    SaveResult r;
    for (;;) {
        try {
            // The file goes to disk a piece at a time as it is made: a large
            // report is never held a second time in memory (but where it is
            // saved into the file itself, which takes the whole first).
            r = WriteFileAtomicallyFrom(target, [this](const AtomicSink& sink) {
                std::string piece;
                CArchive ar(piece, sink);
                Serialize(ar);
                ar.Flush();
                return ar.SinkOk();
            });
        } catch (const std::bad_alloc&) {
            r = SaveResult::Of(SaveError::Other, ENOMEM);
        } catch (const std::exception&) {
            r = SaveResult::Of(SaveError::Other, 0);
        }
        if (r.error != SaveError::Changed)
            break;
        switch (AskAboutChangedFile(path, target.opened, r)) {
        case ChangedAnswer::SaveOver:
            target.opened = r.found;
            continue;
        case ChangedAnswer::SaveAs:
            m_bSaveAsChosen = true;
            return false;
        case ChangedAnswer::Cancel:
            return false;
        }
    }
    if (r.Written()) {
        m_opened = r.written;
        m_openedPath = path;
        if (written)
            *written = true;
    } else if (read && r.kept.known) {
        m_opened = r.kept;   // a failed save that left the file as it was read
    }
    if (!r) {
        // (every other failure says why, naming the file)
        AfxMessageBox(r.error == SaveError::AccessDenied ? "Access to " + ShownPath(path) + " was denied."
                                                         : SaveFailureMessage(path, r),
                      MB_OK | MB_ICONEXCLAMATION);
        ShowNotKept(path, r);
        // The file written but not known to be on disk (or not finished off)
        // holds the report: the document stays modified, so that the next
        // save confirms it.
        if (r.Written())
            SetModifiedFlag(true);
        return false;
    }
    ShowNotKept(path, r);
    SetModifiedFlag(false);
    return true;
}

bool CQuillonDoc::OnSaveDocument(const CString& path, bool* written)
{
    bool wrote = false;
    const bool saved = BaseSaveDocument(path, &wrote);
    if (written)
        *written = wrote;
    if (wrote)
        SetProgramFileTitle(FileTitleOfPath(path));
    RefreshMainViewIfAny();
    return saved;
}

bool CQuillonDoc::DoSave(const CString& path, bool replace)
{
    CString target = path;
    if (target.IsEmpty()) {
        // As the framework's Save As: a working file that exists is offered
        // where it is, under its own name; otherwise the title in the saved-files folder.
        CString folder = SavedFilesFolder();
        CString name = m_strTitle;
        struct stat st {};
        if (!m_strPathName.IsEmpty() && stat(m_strPathName, &st) == 0 && S_ISREG(st.st_mode)) {
            folder = FolderOf(m_strPathName);
            name = FileTitleOfPath(m_strPathName);
        }
        FileDialogRequest req = SaveDialogRequest(name, ".quillon", "Quillon Files (*.quillon)|*.quillon||", folder);
        req.title = "Save As";
        req.refuseReadOnly = true;
        if (!GetServices().files->Run(req, target))
            return false;
    }
    // a file written but not confirmed on disk holds the report too: the
    // document takes its name, and the next save goes there
    bool written = false;
    const bool saved = OnSaveDocument(target, &written);
    if (written && replace)
        SetPathName(target, true);
    // the file there was not the one read, and the user chose another name
    if (m_bSaveAsChosen)
        return DoSave(CString(), replace);
    return saved;
}

bool CQuillonDoc::DoFileSave()
{
    // A file that cannot be saved where it is (read-only, on a read-only
    // disk, one this user may not write, or may write but not read where its
    // save keeps a copy of it, one that may only be added to or is marked
    // unchangeable, a name that is no file, one whose save in place its disk
    // cannot guard) goes to Save As at the file itself; the user is told why
    // first.
    SaveResult refusal;
    switch (SaveRefusalOf(m_strPathName, &refusal)) {
    case SaveError::ReadOnly:
    case SaveError::ReadOnlyDisk:
    case SaveError::NotWritable:
    case SaveError::WriteOnly:
    case SaveError::AppendOnly:
    case SaveError::Immutable:
    case SaveError::NotAFile:
    case SaveError::OthersLink:
    case SaveError::NoLock:
    case SaveError::NoMark:
        AfxMessageBox(RefusedSaveAsText(m_strPathName, refusal), MB_OK | MB_ICONEXCLAMATION);
        return DoSave(CString());
    default:
        break;
    }
    // A file not saved yet goes to Save As; any other is saved where it is.
    // One that was read or saved and is gone now is saved there only once the
    // user has been told and says so (the save asks).
    struct stat st {};
    const bool exists = !m_strPathName.IsEmpty() && stat(m_strPathName, &st) == 0 && S_ISREG(st.st_mode);
    const bool gone = !exists && m_opened.known && m_openedPath == m_strPathName;
    return DoSave(exists || gone ? m_strPathName : CString());
}

bool CQuillonDoc::SaveModified()
{
    if (!m_bModified)
        return true;
    CString name = m_strTitle.IsEmpty() ? CString("Untitled") : m_strTitle;
    switch (AfxMessageBox("Save changes to " + ShownPath(name) + "?", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return false;
    case IDYES:
        return DoFileSave();
    default:
        return true;
    }
}
