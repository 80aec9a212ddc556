// The flags a save carries from the file it replaces to the new one: those a
// user sets with `chattr` that say how the file's bytes are kept (no-dump,
// no-atime, synchronous, compress, no-copy-on-write, ...).  Set on the new
// file while it is still empty, since some (no-copy-on-write) take on no
// other.  A flag the new file cannot take is named in what the save did not
// keep (SaveResult::notKept).
#pragma once

#include "platform/CString.h"

#include <functional>
#include <vector>

class FileFlags {
public:
    // Reads the flags of an open file, as ioctl(fd, FS_IOC_GETFLAGS) does (0,
    // or -1 and errno).
    using Getter = std::function<int(int fd, unsigned* flags)>;
    // Sets them, as ioctl(fd, FS_IOC_SETFLAGS) does.
    using Setter = std::function<int(int fd, unsigned flags)>;

    // The flags of the open file `fd` a save carries.  A disk that keeps no
    // flags has none; flags that cannot be read for another reason are added
    // to `notKept`.
    static FileFlags Of(int fd, const Getter& get, std::vector<CString>& notKept);
    // Gives them to the open file `fd`, which takes no other of the flags a
    // save carries; those it cannot take are added to `notKept`.
    void CopyTo(int fd, const Getter& get, const Setter& set, std::vector<CString>& notKept) const;

    // "the flag no-dump (d)": one flag as the note of what was not kept names it.
    static CString Description(unsigned flag);

private:
    unsigned m_flags = 0;
};
