// The one way every part of a save reaches the system: the calls of
// AtomicFileCalls (platform/save/AtomicFile.h) as a test has set them, the
// test's hooks for the steps of a save, and the few loops every part needs
// (a whole write, a flush, a folder's flush).  Only the save's own units
// include this.
#pragma once

#include "platform/save/AtomicFile.h"

class SaveSystem {
public:
    // The calls in force (the system's own unless a test set others).
    static AtomicFileCalls& Calls();
    // The errno a test wants the step `step` of the save of `path` to fail
    // with, or 0.
    static int InjectedError(AtomicWriteStep step, const CString& path);
    // False when a test wants the save of `path` to fail as a write would, at
    // the point where its bytes are written and flushed.
    static bool PassesFailHook(const CString& path);
    // write(2) through Calls(), with the test's Write step asked first (where
    // `askHook`): the whole of `count` bytes, EINTR retried; 0, or the errno
    // (EIO for a write that wrote nothing).
    static int WriteAll(int fd, const CString& path, const char* bytes, size_t count, bool askHook);
    // The same at the offset `at` (pwrite).
    static int WriteAllAt(int fd, const CString& path, const char* bytes, size_t count, off_t at, bool askHook);
    // Reads `count` bytes at `at` (pread), EINTR retried: 0, or the errno (EIO
    // where the file ends first).
    static int ReadAllAt(int fd, char* bytes, size_t count, off_t at);
    // fsync through Calls(), EINTR retried: 0 or the errno.
    static int Sync(int fd);
    // ftruncate through Calls(), EINTR retried: 0 or the errno.
    static int Cut(int fd, off_t length);
    // Flushes the folder `folderFd`, which holds a new name or lost one: 0 or
    // the errno.  A folder opened only to be reached (O_PATH: one that may be
    // written but not read) is flushed with its whole file system through
    // `anyFd`, a file on it; a file system that cannot flush folders (EINVAL)
    // has nothing more to do.
    static int SyncFolder(int folderFd, int anyFd);
};
