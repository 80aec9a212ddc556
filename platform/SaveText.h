// What the user is told of a save's outcome (platform/SaveResult.h), in one
// place, so that every file the program saves words each outcome the same way.
#pragma once

#include "platform/CString.h"
#include "platform/SaveResult.h"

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
// Why a save of `error` refused the file `path`, in one sentence that names it
// (the refusal's message without "Nothing was saved."); empty for an outcome
// that is no such refusal.
CString SaveRefusalReason(const CString& path, SaveError error);
