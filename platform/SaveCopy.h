// The copy of a file's bytes that a save writing into the file in place makes
// first (AtomicFile.h: where a rename cannot keep the file as it was, the
// new bytes go into the file itself).  The copy is flushed to disk before a
// byte of the file is overwritten; a write that fails midway puts the old
// bytes back from it, and a save that completes removes it.  A save killed
// midway leaves it, and the next open of the file finds it (Left): the file
// may then hold part of the new bytes and part of the old, and still look
// whole.
//
// The copy lies beside the file, as ".<name>.before-save-XXXXXX", where its
// folder lets this user make files; else in this user's own data folder
// (${XDG_DATA_HOME:-~/.local/share}/quillon/unfinished-saves, mode 0700), as
// "<hash of the file's path>-<name>.before-save-XXXXXX".  Beside the file it
// gives everyone the read and write the file gives them, and no one more (its
// access list names the file's owner and group where the copy cannot be
// theirs, and gives this user's group only what each of its members had); in
// the data folder it is this user's alone.
#pragma once

#include "platform/CString.h"

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class SaveCopy {
public:
    SaveCopy() = default;
    ~SaveCopy();
    SaveCopy(const SaveCopy&) = delete;
    SaveCopy& operator=(const SaveCopy&) = delete;

    // Makes a locked temporary file in `folder` that a sweep of killed saves'
    // leftovers recognises (AtomicFile), as mkostemp would: its descriptor
    // (-1 and errno on failure) and its path.
    using TempMaker = std::function<int(const CString& folder, CString& tempPath)>;
    // Copies the bytes of the open file `fd` (the file `path`, described by
    // `st`, read from its start) into a new copy, flushed to disk with the
    // folder that holds it.  The copy is written as a temporary file made by
    // `makeTemp` and takes its name once it is whole.  False (errno set) when
    // no copy could be made; nothing is left then.
    bool Make(int fd, const CString& path, const struct stat& st, const TempMaker& makeTemp);
    // Writes the copy's bytes back into the open file `fd` from its start
    // through `write` (as write(2)), cuts it to their length and flushes it.
    // False (errno set) when that failed.
    using Writer = std::function<ssize_t(int fd, const void* bytes, size_t count)>;
    bool PutBack(int fd, const Writer& write) const;
    // Removes the copy (a save that completed, or whose old bytes are back).
    void Remove();

    const CString& Path() const { return m_path; }

    // The copies that saves of the file `path` (through links) left when they
    // were killed, beside it and in this user's data folder; oldest first.
    static std::vector<CString> Left(const CString& path);
    // What an open of `path` says when it finds `copies` before it reads the
    // file.
    static CString UnfinishedSaveMessage(const CString& path, const std::vector<CString>& copies);
    // For an open of `path`, before anything is read: where a save of it was
    // killed midway, says so and where the file as it was lies, and asks
    // whether to open the file as it is.  True to go on (also where no save
    // was killed).  A save in place that is still running is waited for.
    static bool ConfirmOpen(const CString& path);
    // The folder in this user's data folder where copies go when a file's own
    // folder takes none.
    static CString DataFolder();

private:
    int m_fd = -1;
    CString m_path;
    CString m_folder;
};
