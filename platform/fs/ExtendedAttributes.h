// The extended attributes a save carries from the file it replaces to the new
// one: the user's own ("user.*": tags, comments, a file server's notes) and the
// system's security labels ("security.*", but for the integrity measures of
// the old bytes, "security.ima" and "security.evm").  The access list has its own way
// (AccessList); others ("trusted.*", the system's) stay with the old file.
// They give no one a right to read or write the file, so an attribute this
// user may not read or set is left out and the save goes on; one the system
// fails to read or set otherwise (a disk error, a full disk) is named in what
// the save did not keep (SaveResult::notKept).
#pragma once

#include "platform/CString.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class ExtendedAttributes {
public:
    // Lists, reads and sets the attributes of an open file, as flistxattr,
    // fgetxattr and fsetxattr do (the size, or 0; -1 and errno).
    using Lister = std::function<ssize_t(int fd, char* names, size_t size)>;
    using Getter = std::function<ssize_t(int fd, const char* name, void* value, size_t size)>;
    using Setter = std::function<int(int fd, const char* name, const void* value, size_t size, int flags)>;

    // The attributes of the open file `fd` (read or written: not one opened
    // only to be reached) this user may read, listed through `list` and read
    // through `get`; those that could not be read for another reason are added
    // to `notKept`.
    static ExtendedAttributes Of(int fd, const Lister& list, const Getter& get, std::vector<CString>& notKept);
    // Gives them to the open file `fd` through `set`; those the system refuses
    // are left out, and added to `notKept` but where this user may not set
    // them or the disk keeps none.  After a change of owner (which clears a
    // program's capabilities) and after the bytes are written (which does too).
    void CopyTo(int fd, const Setter& set, std::vector<CString>& notKept) const;

private:
    std::vector<std::pair<std::string, std::string>> m_values;   // name, value
};
