/*
 * Converts between a file's stored POSIX access list and AccessList. Read fetches the attribute
 * through a getter the caller passes in, FromBytes checks it and parses it into sorted entries,
 * and Bytes and SetOn write it back in the same form. Where the file has no stored list, FromMode
 * builds the three entries its mode stands for. PermissionBits maps a list back to mode bits. The
 * stored form is little-endian: a 4-byte version, then 8-byte entries of tag, rights and id.
 */
#include "platform/fs/AccessList.h"

#include <algorithm>
#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const char kAccessListName[] = "system.posix_acl_access";
constexpr std::uint32_t kStoredVersion = 2;
constexpr std::uint32_t kNoId = 0xFFFFFFFFu;   // the id stored for an entry that names no one
constexpr size_t kHeaderSize = 4, kEntrySize = 8;

// Reads `size` bytes starting at `at` as a little-endian number; e.g. the bytes 02 00 read as 2.
// The caller must have checked that at + size lies within bytes.
std::uint32_t Little(const std::string& bytes, size_t at, size_t size)
{
    std::uint32_t v = 0;
    for (size_t i = 0; i < size; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
}

void PutLittle(std::string& bytes, std::uint32_t v, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        bytes += char((v >> (8 * i)) & 0xFF);
}

bool IsNamed(AccessList::Tag tag)
{
    return tag == AccessList::Tag::User || tag == AccessList::Tag::NamedGroup;
}

}   // namespace

AccessList AccessList::FromMode(mode_t mode)
{
    // Mode 0640 gives owner 6, group 4 and other 0, with no mask, so the list stands for the mode
    // alone.
    return Sorted({{Tag::Owner, 0, unsigned(mode >> 6) & 7},
                   {Tag::Group, 0, unsigned(mode >> 3) & 7},
                   {Tag::Other, 0, unsigned(mode) & 7}});
}

bool AccessList::Read(int fd, const Getter& get, mode_t mode, AccessList& list)
{
    // the list may change between asking its size and reading it: ask again
    for (int attempt = 0; attempt < 8; ++attempt) {
        // A first call with a null buffer asks only for the size; the second call fills a buffer
        // of that size.
        ssize_t n = get(fd, kAccessListName, nullptr, 0);
        std::string bytes;
        if (n >= 0) {
            bytes.resize(size_t(n));
            n = get(fd, kAccessListName, bytes.data(), bytes.size());
        }
        if (n < 0) {
            // ERANGE means the list grew between the two calls. Up to eight attempts are made,
            // after which Read fails with ERANGE.
            if (errno == ERANGE)
                continue;
            if (errno != ENODATA && errno != EOPNOTSUPP)
                return false;
            list = FromMode(mode);   // no list, or a file system that keeps none
            return true;
        }
        // The second call may return fewer bytes than the first reported, so the buffer is cut to
        // what was read.
        bytes.resize(size_t(n));
        if (!FromBytes(bytes, list)) {
            errno = EINVAL;
            return false;
        }
        return true;
    }
    errno = ERANGE;
    return false;
}

bool AccessList::FromBytes(const std::string& bytes, AccessList& list)
{
    // A list of three entries is 4 + 3 * 8 = 28 bytes. Any length that is not 4 plus a multiple of
    // 8, and any other version, is refused. The length check runs first, so reading the version
    // never goes past the end.
    if (bytes.size() < kHeaderSize || (bytes.size() - kHeaderSize) % kEntrySize != 0
        || Little(bytes, 0, 4) != kStoredVersion)
        return false;
    std::vector<Entry> entries;
    for (size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
        const auto tag = Tag(Little(bytes, at, 2));
        switch (tag) {
        case Tag::Owner:
        case Tag::User:
        case Tag::Group:
        case Tag::NamedGroup:
        case Tag::Mask:
        case Tag::Other:
            break;
        default:
            return false;
        }
        // Rights keep only their low three bits. Unnamed entries get id 0, so sorting and Find
        // treat them all alike.
        entries.push_back({tag, IsNamed(tag) ? Little(bytes, at + 4, 4) : 0, Little(bytes, at + 2, 2) & 7});
    }
    AccessList parsed = Sorted(std::move(entries));
    const auto count = [&parsed](Tag tag) {
        return std::count_if(parsed.m_entries.begin(), parsed.m_entries.end(),
                             [tag](const Entry& e) { return e.tag == tag; });
    };
    // A list that names anyone has a mask; one that names no one may keep
    // its mask too (left when the last named entry was taken out, or
    // inherited so from a folder's default list), and the system holds it so.
    const bool named = count(Tag::User) + count(Tag::NamedGroup) > 0;
    // The list needs exactly one owner, one group and one other entry, and at most one mask, which
    // must be there when anyone is named.
    if (count(Tag::Owner) != 1 || count(Tag::Group) != 1 || count(Tag::Other) != 1 || count(Tag::Mask) > 1
        || (named && count(Tag::Mask) != 1))
        return false;
    list = std::move(parsed);
    return true;
}

std::string AccessList::Bytes() const
{
    std::string bytes;
    PutLittle(bytes, kStoredVersion, 4);
    for (const Entry& e : m_entries) {
        PutLittle(bytes, std::uint32_t(e.tag), 2);
        PutLittle(bytes, e.rights, 2);
        // Unnamed entries are stored with kNoId in place of the 0 they hold in memory.
        PutLittle(bytes, IsNamed(e.tag) ? e.id : kNoId, 4);
    }
    return bytes;
}

int AccessList::SetOn(int fd, const Setter& set) const
{
    const std::string bytes = Bytes();
    return set(fd, kAccessListName, bytes.data(), bytes.size(), 0);
}

bool AccessList::NoneOn(int fd, const Getter& get)
{
    // Only ENODATA or EOPNOTSUPP count as having no list; a list that is present, or any other
    // failure, gives false.
    return get(fd, kAccessListName, nullptr, 0) < 0 && (errno == ENODATA || errno == EOPNOTSUPP);
}

std::vector<gid_t> OwnGroups()
{
    // getgroups(0, nullptr) returns only the count. A failure returns -1, which is clamped to 0 so
    // the vector is left empty.
    std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
    const int n = groups.empty() ? 0 : getgroups(int(groups.size()), groups.data());
    groups.resize(size_t(std::max(n, 0)));
    // POSIX does not require getgroups to include the effective group, so it is added here and may
    // then appear twice.
    groups.push_back(getegid());
    return groups;
}

bool AccessList::IsModeAlone() const
{
    return Find(Tag::Mask) == nullptr;
}

mode_t AccessList::PermissionBits() const
{
    const Entry* mask = Find(Tag::Mask);
    // With a mask, the mode's group bits are the mask and not the group entry; e.g. owner 6, group
    // 7, mask 4 and other 4 give 0644.
    const Entry* group = mask ? mask : Find(Tag::Group);
    return mode_t(OwnerRights() << 6 | (group ? group->rights : 0) << 3
                  | (Find(Tag::Other) ? Find(Tag::Other)->rights : 0));
}

unsigned AccessList::OwnerRights() const
{
    const Entry* owner = Find(Tag::Owner);
    return owner ? owner->rights : 0;
}

AccessList AccessList::Sorted(std::vector<Entry> entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
    AccessList list;
    list.m_entries = std::move(entries);
    return list;
}

const AccessList::Entry* AccessList::Find(Tag tag, std::uint32_t id) const
{
    for (const Entry& e : m_entries)
        if (e.tag == tag && (!IsNamed(tag) || e.id == id))
            return &e;
    return nullptr;
}
