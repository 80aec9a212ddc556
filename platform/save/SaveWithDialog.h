// Saving a user file the one way: the save dialog, the bytes written with
// WriteFileAtomically under the wait cursor, and one message for the outcome.
// Each caller gives its own texts; an empty text shows nothing.
#pragma once

#include "platform/CString.h"
#include "platform/Services.h"
#include "platform/save/AtomicFile.h"

#include <functional>
#include <string>

struct SaveMessages {
    CString saved;           // after a completed save (one that could not keep everything of the old file
                             // shows NotKeptMessage instead)
    CString accessDenied;    // the system refused access (permissions, read-only folder)
                             // (a file refused before anything was written, because it is read-only,
                             // on a read-only disk, or this user may not write it (or not read it where
                             // it is saved in place), and one written but not confirmed on disk or left
                             // incomplete, show SaveRefusalMessage, platform/save/AtomicFile.h)
    CString writeFailed;     // the disk took the bytes badly (EIO, ENOSPC, EDQUOT, EFBIG); empty: `failed`
    CString diskFull;        // what to do when the disk (or the user's quota) is full (ENOSPC, EDQUOT), after the
                             // message that says so (DiskFullMessage, platform/save/SaveText.h); may be empty
    CString failed;          // any other failure (missing folder, failed rename, ...)
    CString exception;       // an exception on the way (any kind: the file is unchanged either way)
    unsigned type = MB_OK;   // message box type of the failures
    unsigned savedType = MB_OK | MB_ICONINFORMATION;   // and of the completed save
};

// A save dialog's request: start name, default extension, filter (file-dialog
// form) and folder; it asks before replacing a file.  Set refuseReadOnly for a
// dialog that refuses read-only files, and every other choice that cannot be
// saved (see SaveChoiceRefusal).
FileDialogRequest SaveDialogRequest(const CString& fileName, const CString& defaultExt, const CString& filter,
                                    const CString& initialFolder);

enum class SaveOutcome {
    Saved,
    Cancelled,
    Failed,
    SaveAs,   // the file was not the one read (or was changed since), and the user chose another name
};

// The bytes to write, made once the path is known (the path may go into them).
using SaveBytesFor = std::function<std::string(const CString& path)>;

// Runs the save dialog `request`; on a chosen path writes bytesFor(path) and
// shows the matching message.  `savedPath` (optional) receives the chosen path
// whenever one was chosen.  `opened` (optional) is a file the program read
// before: where the path chosen names it, a save that finds it replaced or
// changed since asks first (AskAboutChangedFile; No shows the dialog again),
// and a save updates it to the file written.
SaveOutcome SaveWithDialog(const FileDialogRequest& request, const SaveBytesFor& bytesFor, const SaveMessages& messages,
                           CString* savedPath = nullptr, FileIdentity* opened = nullptr);

// The same without a dialog, for a path the caller already has.  `opened`
// (optional): the file the program read at `path`, as above; the outcome is
// SaveAs where the user chose to save under another name.
SaveOutcome SaveAndReport(const CString& path, const SaveBytesFor& bytesFor, const SaveMessages& messages,
                          FileIdentity* opened = nullptr);

// Whether `path`, however it is spelled, names the file `read` was read from:
// the same file at its name now, or the name it was read by (where another
// was put in its place).  A name that holds no file now is a new file.
bool NamesTheFileRead(const CString& path, const FileIdentity& read);

// What the user chose where a save found the file not to be the one read, or
// changed since (SaveError::Changed).
enum class ChangedAnswer { SaveOver, SaveAs, Cancel };
// Asks it (ChangedFileQuestion, platform/save/SaveText.h): Yes, No, Cancel,
// Cancel the default.
ChangedAnswer AskAboutChangedFile(const CString& path, const FileIdentity& opened, const SaveResult& result);
// Shows what a save that failed says: the one file's outcome where it is one,
// else the caller's own texts; and, for a file written all the same, what of
// the old file it could not keep (ShowNotKept).
void ShowSaveFailure(const CString& path, const SaveResult& result, const SaveMessages& messages);
// Shows the note of a save that wrote the file but left out something of the
// old one's (NotKeptMessage, platform/save/SaveText.h); nothing where it kept all.
void ShowNotKept(const CString& path, const SaveResult& result);

// What a save dialog that refuses read-only files says when it refuses the
// path chosen (the dialog then asks again), each naming the file or folder and
// saying why:
// a read-only file;
CString ReadOnlyRefusalText(const CString& path);
// a file on a disk mounted read-only;
CString ReadOnlyDiskRefusalText(const CString& path);
// a file this user may not write at all;
CString NotWritableRefusalText(const CString& path);
// a file, or a new file, whose path passes a link another user made (the
// link and its maker as `refusal` names them);
CString OthersLinkRefusalText(const CString& path, const SaveResult& refusal);
// a new file in a folder on a disk mounted read-only;
CString ReadOnlyDiskFolderRefusalText(const CString& folder);
// a new file in a folder where this user may not make files.
CString FolderNotWritableRefusalText(const CString& folder);
// Which of those texts such a dialog shows for `path`; empty when it takes the
// path.  An existing file is judged by itself: one this user may write is
// taken whatever its folder allows, for the save then writes into it.
CString SaveChoiceRefusal(const CString& path);
// What a save of a working file refused as `refusal` says before its Save As
// dialog opens: the reason, and where it may be saved instead (on another disk
// for a read-only disk, otherwise under another name).
CString RefusedSaveAsText(const CString& path, const SaveResult& refusal);
// True, after the text of SaveChoiceRefusal is shown, when `path` is refused
// (a read-only file, a file on a read-only disk, a file this user may not
// write, a new file where it cannot be made).
bool RefuseReadOnlyFile(const CString& path);
// For the file dialogs: the same where `request` refuses read-only files.
bool RefuseReadOnlyChoice(const FileDialogRequest& request, const CString& path);

// Whether `result` is an outcome of the one file (its own mark or permission,
// or what became of it: written but not confirmed on disk, left incomplete),
// which SaveRefusalMessage words, rather than one of its folder or disk.
bool IsOneFilesOutcome(const SaveResult& result);
// The failures that SaveMessages::writeFailed covers.
bool IsWriteFailure(const SaveResult& result);
// The failures that SaveMessages::diskFull covers.
bool IsDiskFull(const SaveResult& result);

// Why a save failed when the cause lies with the folder or the disk rather than
// with the one file, so that every further file there would fail the same way:
// a sentence such as "The disk is full."; empty for any other failure.
CString FolderFailureCause(const SaveResult& result);
