// A file's POSIX access list (the extended attribute "system.posix_acl_access"),
// or the list its mode alone stands for.  Its entries give the rights (read,
// write, execute: 4, 2, 1) of the file's owner, of named users, of the file's
// group, of named groups, and of everyone else; where it names anyone, its
// mask limits every entry but the owner's and everyone else's, and the mode's
// group bits are that mask.
//
// A save by rename gives the new file the old one's list (platform/save/
// ReplaceByRename.h).
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

class AccessList {
public:
    // The entry kinds, with the system's own numbers.
    enum class Tag : std::uint16_t {
        Owner = 0x01,
        User = 0x02,
        Group = 0x04,
        NamedGroup = 0x08,
        Mask = 0x10,
        Other = 0x20
    };
    struct Entry {
        Tag tag;
        std::uint32_t id;   // the user or group of a named entry; unused for the others
        unsigned rights;    // 4 read, 2 write, 1 execute
    };

    // The list the permission bits of `mode` stand for.
    static AccessList FromMode(mode_t mode);
    // The access list of the open file `fd` (read or written: not one opened
    // only to be reached), read through `get` (as fgetxattr: the size, or -1
    // and errno): its stored list, or the one its `mode` stands for where it
    // has none or its file system keeps none.  False (errno set) when the
    // stored list cannot be read.
    using Getter = std::function<ssize_t(int fd, const char* name, void* value, size_t size)>;
    static bool Read(int fd, const Getter& get, mode_t mode, AccessList& list);
    // The stored form (the value of "system.posix_acl_access").
    std::string Bytes() const;
    // Gives the open file `fd` this list through `set` (as fsetxattr: 0, or -1
    // and errno).
    using Setter = std::function<int(int fd, const char* name, const void* value, size_t size, int flags)>;
    int SetOn(int fd, const Setter& set) const;
    // Whether the open file `fd` has no stored list (its mode is all), asked
    // through `get`.
    static bool NoneOn(int fd, const Getter& get);

    // Whether the list names no one (it has no mask): the mode says it all.
    bool IsModeAlone() const;
    // The permission bits of the mode this list goes with (the group's are the
    // mask where there is one).
    mode_t PermissionBits() const;

    // The rights of the owner entry.
    unsigned OwnerRights() const;

private:
    // The list of the stored form `bytes`; false when they are no valid list.
    static bool FromBytes(const std::string& bytes, AccessList& list);
    // The list with the named entries in the system's order (owner, users by
    // id, group, groups by id, mask, everyone else).
    static AccessList Sorted(std::vector<Entry> entries);
    const Entry* Find(Tag tag, std::uint32_t id = 0) const;

    std::vector<Entry> m_entries;
};

// The groups by which the system judges this process's access (its own among
// them).
std::vector<gid_t> OwnGroups();
