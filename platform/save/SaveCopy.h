// The copy of a file's bytes that a save writing into the file in place makes
// first (AtomicFile.h: where a rename cannot keep the file as it was, the
// new bytes go into the file itself).  The copy is flushed to disk before a
// byte of the file is overwritten; a write that fails midway puts the old
// bytes back from it, and a save that completes removes it.  A save killed
// midway leaves it, and the file marked (SaveMark) with its path: every open
// of the file, through any of its names, finds the mark, and with it the
// copy.  The file may then hold part of the new bytes and part of the old,
// and still look whole.  On a file system that keeps no mark, the copy lies
// beside the file, where every opener looks for it.
//
// On a disk that shares blocks between files (btrfs; XFS with reflinks) the
// copy is a clone of the file, which costs no room, and the old bytes are put
// back the same way.
//
// The copy lies beside the file, as ".<name>.before-save-XXXXXX" (a name too
// long for the folder is cut, and ends in a mark of the whole name), where its
// folder lets this user make files; else in this user's own data folder
// (${XDG_DATA_HOME:-~/.local/share}/quillon/unfinished-saves, mode 0700), as
// "<hash of the file's path>-<name>.before-save-XXXXXX".  Beside the file it
// gives everyone the read and write the file gives them, and no one more (its
// access list names the file's owner and group where the copy cannot be
// theirs, and gives this user's group only what each of its members had); in
// the data folder it is this user's alone.
#pragma once

#include "platform/CString.h"
#include "platform/fs/UniqueFd.h"

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class SaveCopy {
public:
    SaveCopy() = default;
    ~SaveCopy();
    SaveCopy(const SaveCopy&) = delete;
    SaveCopy& operator=(const SaveCopy&) = delete;

    // Makes a locked temporary file in the folder `folderFd` (the folder
    // `folder`) that a sweep of killed saves' leftovers recognises
    // (AtomicFile): false (errno set) on failure, else its descriptor and its
    // name in the folder.
    using TempMaker = std::function<bool(int folderFd, const CString& folder, UniqueFd& fd, std::string& name)>;
    // Copies the bytes of the open file `fd` (named `name` in the folder
    // `folderFd`, the folder `folder`, and described by `st`) into a new copy,
    // flushed to disk with the folder that holds it: beside the file where
    // `besideAllowed` and the folder takes it, else in the data folder.  The
    // copy is written as a temporary file made by `makeTemp` and takes its
    // name once it is whole.  False (errno set) when no copy could be made;
    // nothing is left then.
    bool Make(int fd, int folderFd, const CString& folder, const std::string& name, const struct stat& st,
              const TempMaker& makeTemp);
    // Writes the copy's bytes back into the open file `fd` from its start
    // (a clone where the copy is one, else through `write`, as write(2)), cuts
    // it to their length and flushes it.  False (errno set) when that failed.
    using Writer = std::function<ssize_t(int fd, const void* bytes, size_t count)>;
    bool PutBack(int fd, const Writer& write) const;
    // Removes the copy (a save that completed, or whose old bytes are back).
    void Remove();

    // The copy's whole path (its folder as the system names it).
    const CString& Path() const { return m_path; }
    // Whether it lies beside the file.
    bool Beside() const { return m_beside; }
    // Where a copy that could not be made was tried ("<folder>", or
    // "<folder> and <data folder>").
    const CString& Tried() const { return m_tried; }
    // Whether it shares the file's blocks (a clone), so that it cost no room
    // and overwriting the file needs room for every new byte.
    bool Shared() const { return m_shared; }

    // The copies that saves of the file `path` (through links) left: the one
    // its mark names, and those beside it and in this user's data folder by
    // their names; oldest first.
    static std::vector<CString> Left(const CString& path);
    // What an open of `path` says when it finds `copies` before it reads the
    // file (a disk that keeps no mark); `note` (where given) goes before the
    // question, whether to open the file as it is.
    static CString UnfinishedSaveMessage(const CString& path, const std::vector<CString>& copies,
                                         const CString& note = CString());

    // What an open reads: nothing, the file as it is, or the file as it was
    // before a save that did not finish (the bytes of its copy at `from`),
    // which the reader takes as the file itself: under the file's own name
    // and path, so that the next save makes the file whole.
    struct OpenChoice {
        enum Kind { Nothing, AsItIs, AsItWas } kind = AsItIs;
        CString from;
        // Where the bytes of the file `path` are read from.
        const CString& ReadFrom(const CString& path) const { return kind == AsItWas ? from : path; }
    };
    // For an open of `path`, before anything is read: where a save of it did
    // not finish (the file carries its mark; where the disk keeps no mark, a
    // copy beside it by one who may write it), says so, who saved and when,
    // and where the file as it was lies, and asks what to open: the file as
    // it is, the file as it was (where this user may read its copy), or
    // nothing.  AsItIs also where no save was left unfinished.  A save in
    // place that is still running is waited for a short while, unless the
    // reader holds the file's shared lock already through `heldFd`
    // (ReadLock), which is then looked at and not closed.
    static OpenChoice ConfirmOpen(const CString& path, int heldFd = -1);
    // The folder in this user's data folder where copies go when a file's own
    // folder takes none.
    static CString DataFolder();
    // The name of a copy beside the file `name` in a folder whose names may be
    // `longest` bytes long: ".<name>.before-save-" and `suffix`, the name cut
    // where it would not fit.
    static std::string BesideName(const std::string& name, const std::string& suffix, long longest);

private:
    UniqueFd m_fd;
    UniqueFd m_folderFd;
    std::string m_name;
    CString m_path;
    CString m_folder;
    bool m_beside = false;
    bool m_shared = false;
    CString m_tried;
};
