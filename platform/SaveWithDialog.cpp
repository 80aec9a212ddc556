/*
 * Joins the file dialog, the atomic write and the message boxes. SaveWithDialog gets a path from
 * the installed file dialog service and hands it to SaveAndReport. SaveAndReport builds the bytes
 * for that path, writes them with WriteFileAtomically under a wait cursor, and picks one of the
 * caller's SaveMessages. The refusal helpers give texts for turning a chosen file down.
 * IsWriteFailure, IsDiskFull and FolderFailureCause sort a result's sysError into causes.
 */
#include "platform/SaveWithDialog.h"

#include <cerrno>

namespace {

void Show(const CString& text, unsigned type)
{
    // An empty text shows nothing, so a caller leaves a SaveMessages field empty to stay silent
    // for that outcome.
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
    // The save dialog asks before replacing an existing file, and it accepts a name that does not
    // exist yet.
    request.overwritePrompt = true;
    request.fileMustExist = false;
    return request;
}

CString ReadOnlyRefusalText(const CString& path)
{
    return CString::FromUtf8(path.View()) + "\nThis file is read-only.\nTry again with a different file name.";
}

CString ReadOnlyDiskRefusalText(const CString& path)
{
    return CString::FromUtf8(path.View())
           + "\nThis file is on a read-only disk.\nTry again with a different file name.";
}

CString ReadOnlySaveAsText(const CString& path)
{
    return RefusedSaveAsText(path, SaveError::ReadOnly);
}

CString RefusedSaveAsText(const CString& path, SaveError error)
{
    return SaveRefusalReason(path, error) + " Save it under a different file name.";
}

bool RefuseReadOnlyFile(const CString& path)
{
    // The read-only file is checked before the read-only disk, so a read-only file on a read-only
    // disk gets the file's text. True means a box was shown and the choice is refused.
    if (IsReadOnlyFile(path))
        AfxMessageBox(ReadOnlyRefusalText(path), MB_OK | MB_ICONWARNING);
    else if (IsOnReadOnlyDisk(path))
        AfxMessageBox(ReadOnlyDiskRefusalText(path), MB_OK | MB_ICONWARNING);
    else
        return false;
    return true;
}

bool RefuseReadOnlyChoice(const FileDialogRequest& request, const CString& path)
{
    return request.refuseReadOnly && RefuseReadOnlyFile(path);
}

bool IsWriteFailure(const SaveResult& r)
{
    // EIO, ENOSPC, EDQUOT and EFBIG all count as a failed write. IsDiskFull is the narrower pair
    // ENOSPC and EDQUOT, which SaveAndReport tries first.
    return r.sysError == EIO || r.sysError == ENOSPC || r.sysError == EDQUOT || r.sysError == EFBIG;
}

bool IsDiskFull(const SaveResult& r)
{
    return r.sysError == ENOSPC || r.sysError == EDQUOT;
}

CString FolderFailureCause(const SaveResult& r)
{
    // A success, or an outcome tied to the file itself, gives no folder cause. For the others only
    // sysError is mapped, and an errno not listed gives an empty text.
    if (r || r.error == SaveError::ReadOnly || r.error == SaveError::NotWritable || r.error == SaveError::WriteOnly
        || r.error == SaveError::NotConfirmed || r.error == SaveError::NotPutBack)
        return CString();   // the one file's own mark or permission, or what became of it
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
        // bytesFor runs inside the try, so an exception while building or writing the bytes shows
        // messages.exception and reports Failed. The wait cursor ends with the block, before any
        // box is shown.
        saved = WriteFileAtomically(path, bytesFor(path));
    } catch (...) {
        Show(messages.exception, messages.type);
        return SaveOutcome::Failed;
    }
    if (saved) {
        Show(messages.saved, messages.savedType);
        return SaveOutcome::Saved;
    }
    // At most one box is shown, tried in this order: the refusal text, access denied, disk full,
    // write failure, then the general failure. The diskFull and writeFailed checks apply only
    // where the caller gave text for them; otherwise the case falls through.
    if (const CString refusal = SaveRefusalMessage(path, saved); !refusal.IsEmpty())
        Show(refusal, messages.type);   // a refusal of this file (or its folder) before anything was written
    else if (saved.error == SaveError::AccessDenied)
        Show(messages.accessDenied, messages.type);
    else if (!messages.diskFull.IsEmpty() && IsDiskFull(saved))
        Show(messages.diskFull, messages.type);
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
    // The path is handed back before the save, so the caller gets it even when the save fails.
    if (savedPath)
        *savedPath = path;
    return SaveAndReport(path, bytesFor, messages);
}
