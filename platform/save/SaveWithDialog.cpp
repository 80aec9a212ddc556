#include "platform/save/SaveWithDialog.h"

#include "platform/ShownPath.h"

#include <cerrno>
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

CString ReadOnlyRefusalText(const CString& path)
{
    return ShownPath(path) + "\nThis file is read-only.\nTry again with a different file name.";
}

CString ReadOnlyDiskRefusalText(const CString& path)
{
    return ShownPath(path) + "\nThis file is on a read-only disk.\nTry again on another disk.";
}

CString NotWritableRefusalText(const CString& path)
{
    return ShownPath(path) + "\nYou do not have permission to change this file.\nTry again with a different file name.";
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

CString OthersLinkRefusalText(const CString& path, const SaveResult& refusal)
{
    return ShownPath(path) + "\n" + (refusal.link == path ? CString("This") : ShownPath(refusal.link))
           + " is a link that " + AccountName(refusal.linkOwner)
           + " made, which a save never follows.\nTry again with a different file name.";
}

CString SaveChoiceRefusal(const CString& path)
{
    if (path.IsEmpty())
        return CString();
    struct stat st {};
    if (stat(path, &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return CString();   // a folder or device: the dialog or the save deals with it
        if (IsReadOnlyFile(path))
            return ReadOnlyRefusalText(path);
        if (IsOnReadOnlyDisk(path))
            return ReadOnlyDiskRefusalText(path);
        // The save's own judgement of the file; its folder is no reason here,
        // since a file this user may write is saved by writing into it.
        SaveResult refusal;
        switch (SaveRefusalOf(path, &refusal)) {
        case SaveError::ReadOnly:
            return ReadOnlyRefusalText(path);
        case SaveError::ReadOnlyDisk:
            return ReadOnlyDiskRefusalText(path);
        case SaveError::NotWritable:
            return NotWritableRefusalText(path);
        case SaveError::WriteOnly:
            return ShownPath(path)
                   + "\nYou have permission to change this file but not to read it.\nTry again with a different file "
                     "name.";
        case SaveError::AppendOnly:
            return ShownPath(path)
                   + "\nThis file may only be added to, never rewritten.\nTry again with a different file name.";
        case SaveError::OthersLink:
            return OthersLinkRefusalText(path, refusal);
        case SaveError::NoLock:
            return ShownPath(path)
                   + "\nThis file's disk cannot lock it while it is saved.\nTry again with a different file name.";
        case SaveError::NoMark:
            return ShownPath(path)
                   + "\nThis file's disk cannot mark it while it is saved, and its folder cannot hold a copy of "
                     "it.\nTry again with a different file name.";
        default:
            return CString();
        }
    }
    // A new file: no link another user made on its way, and its folder must
    // take it.  A dangling link, or a path that cannot be looked at, is left
    // to the save, which says what it finds.
    if (struct stat link{}; errno != ENOENT || lstat(path, &link) == 0)
        return CString();
    if (SaveResult refusal; SaveRefusalOf(path, &refusal) == SaveError::OthersLink)
        return OthersLinkRefusalText(path, refusal);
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
    case SaveError::OthersLink:
    case SaveError::InUse:
    case SaveError::NoLock:
    case SaveError::NoMark:
    case SaveError::CopyNotMade:
    case SaveError::NotConfirmed:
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
    case EDQUOT:
        return "The disk is full.";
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

SaveOutcome SaveAndReport(const CString& path, const SaveBytesFor& bytesFor, const SaveMessages& messages)
{
    SaveResult saved;
    try {
        CWaitCursor wait;
        saved = WriteFileAtomically(path, bytesFor(path));
    } catch (...) {
        Show(messages.exception, messages.type);
        return SaveOutcome::Failed;
    }
    if (saved) {
        Show(messages.saved, messages.savedType);
        Show(EarlierCopyMessage(path, saved), MB_OK | MB_ICONINFORMATION);
        return SaveOutcome::Saved;
    }
    if (IsDiskFull(saved) && (saved.error == SaveError::Other || saved.error == SaveError::CopyNotMade))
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
    return SaveOutcome::Failed;
}

SaveOutcome SaveWithDialog(const FileDialogRequest& request, const SaveBytesFor& bytesFor, const SaveMessages& messages,
                           CString* savedPath)
{
    CString path;
    if (!GetServices().files->Run(request, path))
        return SaveOutcome::Cancelled;
    if (savedPath)
        *savedPath = path;
    return SaveAndReport(path, bytesFor, messages);
}
