// Opening a user's file for reading, the one way every reader of the
// program's own files goes (the working file, the payer list, a report file,
// the tab import and the payer-list import): the file's shared lock is taken
// (ReadLock), and its mark is looked at through that descriptor
// (UnfinishedSave).  Where a save of it did not finish, the user is told who
// saved and when, and asked what to open: the file as it is, the file as it
// was (the old bytes the save kept in the file's tail), or nothing.  No lock
// is held while the question waits: after the answer the lock is taken again
// and the file looked at once more (the same file, with the same mark), so
// that a colleague's save is never kept out by a question on screen.  The
// bytes are then read through the same descriptor (Map), never by the path.
#pragma once

#include "platform/CString.h"
#include "platform/MappedFile.h"
#include "platform/save/FileIdentity.h"
#include "platform/save/ReadLock.h"
#include "platform/save/UnfinishedSave.h"

#include <memory>

class FileOpen {
public:
    enum class Outcome {
        Read,         // read the bytes Map gives
        Nothing,      // the user chose to open nothing
        InUse,        // another program was saving it all the while (ReadLock::InUseMessage)
        CannotOpen,   // missing, or no access
        NotRegular,   // a folder, a device or a pipe
        Changed,      // another file was put at its name while the user was asked (ChangedMessage)
    };

    // Opens `path` (links followed) and asks what it must.
    explicit FileOpen(const CString& path);
    ~FileOpen();
    FileOpen(const FileOpen&) = delete;
    FileOpen& operator=(const FileOpen&) = delete;

    Outcome Result() const { return m_outcome; }
    // Whether the bytes are the file as it was before a save that did not
    // finish: not the file until it is saved again.
    bool AsItWas() const { return m_asItWas; }
    // The file read, as a later save compares it (FileIdentity).
    const FileIdentity& Identity() const { return m_identity; }
    // Maps the bytes to read into `file` (Read only).
    CMappedFile::Status Map(CMappedFile& file) const;
    // The descriptor the lock is held through (-1 where none).
    int Fd() const;
    // Lets the lock go once the bytes are read and checked.
    void Done();

    // What an open says when another file was put at the name of `path`
    // while the user was asked about it.
    static CString ChangedMessage(const CString& path);

private:
    bool Look();
    bool Ask(const UnfinishedSave& found);

    CString m_path;
    std::unique_ptr<ReadLock> m_lock;
    Outcome m_outcome = Outcome::CannotOpen;
    UnfinishedSave::Range m_range;
    bool m_asItWas = false;
    FileIdentity m_identity;
};
