// What the user is told of a save's outcome (platform/save/SaveResult.h):
// one table from an outcome to its sentence, so that every file the program
// saves, and every save dialog that refuses a file, words each outcome the
// same way.
#pragma once

#include "platform/CString.h"
#include "platform/save/SaveResult.h"

#include <string>
#include <sys/types.h>

// Why the save `refusal` refused the file `path`, in one sentence that names
// it (the refusal's message without "Nothing was saved."); empty for an
// outcome that is no such refusal.  A link not followed is named, and who
// made it; a refusal of a save in place says why it had to be in place.
CString SaveRefusalReason(const CString& path, const SaveResult& refusal);
// The message for a save refused with SaveError::ReadOnly: it names the file.
CString ReadOnlyFileMessage(const CString& path);
// The message for a save refused with SaveError::NotWritable: it names the file.
CString NotWritableFileMessage(const CString& path);
// The message for a save refused with SaveError::ReadOnlyDisk: it names the file.
CString ReadOnlyDiskMessage(const CString& path);
// The message of whichever refusal of the one file `result` is (each names the
// file), or of a save whose file was written but not confirmed on disk
// (NotConfirmed), not finished off (NotTidied) or left incomplete
// (NotPutBack), or that met a full disk; empty for any other outcome, which
// each caller words its own way.
CString SaveRefusalMessage(const CString& path, const SaveResult& result);
// What a save that wrote the file but could not give the new file everything
// the old one had (`result.notKept`: flags, attributes) says, naming the file
// and each thing left out; empty where nothing was left out.
CString NotKeptMessage(const CString& path, const SaveResult& result);
// What a save that failed for any reason says, naming the file: the message
// of SaveRefusalMessage where there is one, else why it could not be saved
// (its folder does not exist, the disk's error, or the system's own words)
// and what became of the file (as for DiskFullMessage).
CString SaveFailureMessage(const CString& path, const SaveResult& result);
// What a save that met a full disk (or a used-up quota) says: that the disk
// is full (that there is not enough room on it, where some is left), how much
// room the save needed where that is known (and how much of it a disk that
// writes changes to fresh blocks keeps for its own records); or whose quota
// is used up (the file's owner's, where the bytes go into another user's
// file); and what became of the file: as it was (nothing was saved, for a new
// file), still carrying the mark of a save that did not finish, or still torn
// by an earlier save, its old version kept inside it.
CString DiskFullMessage(const CString& path, const SaveResult& result);
// What a save that found the file at `path` not to be the one the user opened
// (`opened`), or changed since, asks before it writes (SaveError::Changed, the
// file now `result.found`): what changed, when, whose the file now is and
// where it truly lies where that differs.  Yes saves over it, No saves under
// another name, Cancel (the default) saves nothing.
CString ChangedFileQuestion(const CString& path, const FileIdentity& opened, const SaveResult& result);
// A size as a person reads it: "512 bytes", "12.3 KB", "60.0 MB", "1.2 GB".
CString SizeText(unsigned long long bytes);
// The local date and time of `when` as "14/12/2026 at 3:07 pm", whatever the
// process's locale; empty where it cannot be shown.
CString DateAndTimeText(time_t when);
// A user as the program's texts name them: the account's full name where the
// user database gives one, else its login, else "user <number>".
CString AccountName(uid_t uid);
// The login and full name (the first of the comment's fields) of the user
// `uid`, as the system's bytes: false where the user database knows no such
// user.
bool AccountOf(uid_t uid, std::string& login, std::string& fullName);
