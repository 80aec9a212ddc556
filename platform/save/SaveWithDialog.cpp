#include "platform/save/SaveWithDialog.h"

#include "platform/ShownPath.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

void Show(const CString& text, unsigned type)
{
    if (!text.IsEmpty())
        AfxMessageBox(text, type);
}

}   // namespace

bool NamesTheFileRead(const CString& path, const FileIdentity& read)
{
    struct stat st {};
    if (!read.known || stat(path, &st) != 0)
        return false;
    if (FileIdentity::Of(st).SameFile(read))
        return true;
    const CString target = SaveTargetOf(path);
    char* folder = realpath(FolderOf(target), nullptr);
    if (!folder)
        return false;
    const CString where =
        CString(folder) + (CString(folder) == "/" ? "" : "/") + target.Mid(target.ReverseFind('/') + 1);
    std::free(folder);
    return !read.where.IsEmpty() && where == read.where;
}

FileDialogRequest SaveDialogRequest(const CString& fileName, const CString& defaultExt, const CString& filter,
                                    const CString& initialFolder)
{
    FileDialogRequest request;
    request.open = false;
    request.fileName = fileName;
    request.defaultExt = defaultExt;
    request.filter = filter;
    request.initialFolder = initialFolder;
    request.overwritePrompt = true;
    request.fileMustExist = false;
    return request;
}

// What a dialog that refuses the file `path` as `refusal` says: why (the one
// sentence of the outcome), and what to do.
CString DialogRefusal(const CString& path, const SaveResult& refusal)
{
    return SaveRefusalReason(path, refusal)
           + (refusal.error == SaveError::ReadOnlyDisk ? "\nTry again on another disk."
                                                       : "\nTry again with a different file name.");
}

CString DialogRefusal(const CString& path, SaveError error)
{
    return DialogRefusal(path, SaveResult::Of(error, 0));
}

CString ReadOnlyRefusalText(const CString& path)
{
    return DialogRefusal(path, SaveError::ReadOnly);
}

CString ReadOnlyDiskRefusalText(const CString& path)
{
    return DialogRefusal(path, SaveError::ReadOnlyDisk);
}

CString NotWritableRefusalText(const CString& path)
{
    return DialogRefusal(path, SaveError::NotWritable);
}

CString ReadOnlyDiskFolderRefusalText(const CString& folder)
{
    return ShownPath(folder) + "\nThis folder is on a read-only disk.\nTry again on another disk.";
}

CString FolderNotWritableRefusalText(const CString& folder)
{
    return ShownPath(folder)
           + "\nYou do not have permission to add files to this folder.\nTry again in another folder.";
}

// The dialog's look at the name the user chose, so that it can ask again at
// once: a look by name, as the choice is a name.  It decides nothing: the save
// itself judges the file again from the descriptors it opens (SavePlan), so a
// file changed or put at the name between the two is judged as it is then.
CString SaveChoiceRefusal(const CString& path)
{
    if (path.IsEmpty())
        return CString();
    struct stat st {};
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return CString();   // a folder: the dialog goes into it (a named pipe or a device the save refuses)
        if (IsReadOnlyFile(path))
            return ReadOnlyRefusalText(path);
        if (IsOnReadOnlyDisk(path))
            return ReadOnlyDiskRefusalText(path);
        // The save's own judgement of the file; its folder is no reason here,
        // since a file this user may write is saved by writing into it.
        SaveResult refusal;
        return SaveRefusalOf(path, &refusal) == SaveError::None ? CString() : DialogRefusal(path, refusal);
    }
    // A new file: no link another user made on its way, and its folder must
    // take it.  A dangling link, or a path that cannot be looked at, is left
    // to the save, which says what it finds.
    if (struct stat link{}; errno != ENOENT || lstat(path, &link) == 0)
        return CString();
    if (SaveResult refusal; SaveRefusalOf(path, &refusal) == SaveError::OthersLink)
        return DialogRefusal(path, refusal);
    const CString folder = FolderOf(path);
    if (IsOnReadOnlyDisk(folder))
        return ReadOnlyDiskFolderRefusalText(folder);
    if (faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) != 0) {
        if (errno == EACCES)
            return FolderNotWritableRefusalText(folder);
        if (errno == EROFS)
            return ReadOnlyDiskFolderRefusalText(folder);
    }
    return CString();
}

CString RefusedSaveAsText(const CString& path, const SaveResult& refusal)
{
    return SaveRefusalReason(path, refusal)
           + (refusal.error == SaveError::ReadOnlyDisk ? " Save it on another disk."
                                                       : " Save it under a different file name.");
}

bool RefuseReadOnlyFile(const CString& path)
{
    const CString refusal = SaveChoiceRefusal(path);
    if (refusal.IsEmpty())
        return false;
    AfxMessageBox(refusal, MB_OK | MB_ICONWARNING);
    return true;
}

bool RefuseReadOnlyChoice(const FileDialogRequest& request, const CString& path)
{
    return request.refuseReadOnly && RefuseReadOnlyFile(path);
}

bool IsOneFilesOutcome(const SaveResult& r)
{
    switch (r.error) {
    case SaveError::ReadOnly:
    case SaveError::NotWritable:
    case SaveError::WriteOnly:
    case SaveError::AppendOnly:
    case SaveError::Immutable:
    case SaveError::NotAFile:
    case SaveError::OthersLink:
    case SaveError::InUse:
    case SaveError::NoLock:
    case SaveError::NoMark:
    case SaveError::MarkNoRoom:
    case SaveError::Changed:
    case SaveError::NotConfirmed:
    case SaveError::NotTidied:
    case SaveError::NotPutBack:
        return true;
    default:
        return false;
    }
}

bool IsWriteFailure(const SaveResult& r)
{
    return r.sysError == EIO || r.sysError == ENOSPC || r.sysError == EDQUOT || r.sysError == EFBIG;
}

bool IsDiskFull(const SaveResult& r)
{
    return r.sysError == ENOSPC || r.sysError == EDQUOT;
}

CString FolderFailureCause(const SaveResult& r)
{
    if (r || IsOneFilesOutcome(r))
        return CString();
    switch (r.sysError) {
    case ENOSPC:
        return "The disk is full.";
    case EDQUOT:
        // (another's quota, where the save went into their file, is that one file's)
        return r.quotaOf == uid_t(-1) || r.quotaOf == geteuid() ? CString("Your disk quota is used up.") : CString();
    case ENOENT:
    case ENOTDIR:
        return "The folder no longer exists.";
    case EROFS:
        return "The disk is read-only.";
    case EACCES:
    case EPERM:
        return "You do not have permission to write in this folder.";
    case EIO:
        return "The disk reported an error while writing.";
    default:
        return CString();
    }
}

ChangedAnswer AskAboutChangedFile(const CString& path, const FileIdentity& opened, const SaveResult& result)
{
    switch (
        AfxMessageBox(ChangedFileQuestion(path, opened, result), MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3)) {
    case IDYES:
        return ChangedAnswer::SaveOver;
    case IDNO:
        return ChangedAnswer::SaveAs;
    default:
        return ChangedAnswer::Cancel;
    }
}

void ShowSaveFailure(const CString& path, const SaveResult& saved, const SaveMessages& messages)
{
    if (IsDiskFull(saved) && saved.error == SaveError::Other)
        Show(DiskFullMessage(path, saved) + (messages.diskFull.IsEmpty() ? CString() : "\n\n" + messages.diskFull),
             messages.type);
    else if (const CString refusal = SaveRefusalMessage(path, saved); !refusal.IsEmpty())
        Show(refusal, messages.type);   // this file's own refusal, or what became of it
    else if (saved.error == SaveError::AccessDenied)
        Show(messages.accessDenied, messages.type);
    else if (!messages.writeFailed.IsEmpty() && IsWriteFailure(saved))
        Show(messages.writeFailed, messages.type);
    else
        Show(messages.failed, messages.type);
    ShowNotKept(path, saved);
}

void ShowNotKept(const CString& path, const SaveResult& result)
{
    Show(NotKeptMessage(path, result), MB_OK | MB_ICONEXCLAMATION);
}

SaveOutcome SaveAndReport(const CString& path, const SaveBytesFor& bytesFor, const SaveMessages& messages,
                          FileIdentity* opened)
{
    SaveTarget target{path, opened ? *opened : FileIdentity()};
    for (;;) {
        SaveResult saved;
        try {
            CWaitCursor wait;
            saved = WriteFileAtomically(target, bytesFor(path));
        } catch (...) {
            Show(messages.exception, messages.type);
            return SaveOutcome::Failed;
        }
        if (saved.Written() && opened)
            *opened = saved.written;
        else if (saved.kept.known && opened)
            *opened = saved.kept;   // a failed save that left the file as it was read
        if (saved) {
            // (not "saved" alone where something of the old file was lost)
            if (saved.notKept.empty())
                Show(messages.saved, messages.savedType);
            ShowNotKept(path, saved);
            return SaveOutcome::Saved;
        }
        if (saved.error == SaveError::Changed) {
            // not the file read, or changed since: the user says what to do
            switch (AskAboutChangedFile(path, target.opened, saved)) {
            case ChangedAnswer::SaveOver:
                target.opened = saved.found;
                continue;
            case ChangedAnswer::SaveAs:
                return SaveOutcome::SaveAs;
            case ChangedAnswer::Cancel:
                return SaveOutcome::Cancelled;
            }
        }
        ShowSaveFailure(path, saved, messages);
        return SaveOutcome::Failed;
    }
}

SaveOutcome SaveWithDialog(const FileDialogRequest& request, const SaveBytesFor& bytesFor, const SaveMessages& messages,
                           CString* savedPath, FileIdentity* opened)
{
    for (;;) {
        CString path;
        if (!GetServices().files->Run(request, path))
            return SaveOutcome::Cancelled;
        if (savedPath)
            *savedPath = path;
        // A file the user read before (`opened`) is asked about only where it
        // is the one chosen: another is one the dialog asked about replacing.
        FileIdentity known = opened && NamesTheFileRead(path, *opened) ? *opened : FileIdentity();
        const SaveOutcome outcome = SaveAndReport(path, bytesFor, messages, known.known ? &known : nullptr);
        if (known.known)
            *opened = known;   // the file as this save left it: the next save of it asks nothing
        if (outcome != SaveOutcome::SaveAs)
            return outcome;
    }
}
