// Opening a user's file for reading, the one way every reader of the
// program's own files goes: the shared lock, the look at the mark of a save
// that did not finish, the user's answer (asked with no lock held), and the
// bytes read through the same descriptor.  README, "Opening".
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
    // InUse: who the file's mark named as saving it (ReadLock::Saver);
    // empty where nobody was named.
    CString Saver() const;
    // What an open says when the file was being saved by another program
    // all the while (ReadLock::InUseMessage, naming the saver where known).
    CString InUseMessage() const;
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
