// What the user is told of a save's outcome (platform/save/SaveResult.h), in one
// place, so that every file the program saves words each outcome the same way.
#pragma once

#include "platform/CString.h"
#include "platform/save/SaveResult.h"

#include <sys/types.h>

// The message for a save refused with SaveError::ReadOnly: it names the file.
CString ReadOnlyFileMessage(const CString& path);
// The message for a save refused with SaveError::NotWritable: it names the file.
CString NotWritableFileMessage(const CString& path);
// The message for a save refused with SaveError::ReadOnlyDisk: it names the file.
CString ReadOnlyDiskMessage(const CString& path);
// The message of whichever refusal of the one file `result` is (each names the
// file), or of a save whose file was written but not confirmed on disk
// (NotConfirmed), or left incomplete (NotPutBack); empty for any other
// outcome, which each caller words its own way.
CString SaveRefusalMessage(const CString& path, const SaveResult& result);
// Why the save `refusal` refused the file `path`, in one sentence that names it
// (the refusal's message without "Nothing was saved."); empty for an outcome
// that is no such refusal.  A link not followed is named, and who made it.
CString SaveRefusalReason(const CString& path, const SaveResult& refusal);
// A user as the program's texts name them: the account's full name where the
// user database gives one, else its login, else "user <number>".
CString AccountName(uid_t uid);
// What a save that met a full disk (or a used-up quota) says: that the disk
// is full (that there is not enough room on it, where some is left), how much
// room the save needed where that is known, that only the
// copy a save in place keeps could not be placed where so, and that the file
// is as it was (nothing was saved, for a new file).
CString DiskFullMessage(const CString& path, const SaveResult& result);
// What a save that made whole a file an earlier, unfinished save left says,
// once: where that save's copy lies, and that it may be deleted.  Empty where
// there is none.
CString EarlierCopyMessage(const CString& path, const SaveResult& result);
