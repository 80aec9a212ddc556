#include "platform/fs/ExtendedAttributes.h"

#include "platform/ShownPath.h"
#include "platform/save/SaveMark.h"

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

// The integrity measures of the old bytes (IMA's hash or signature, EVM's
// signature over the file's attributes) describe those bytes alone: given to
// new ones they would make a kernel that appraises files refuse the saved file.
// The kernel makes them afresh for the new bytes where it keeps them.
bool DescribesTheOldBytes(const char* name)
{
    return std::strcmp(name, "security.ima") == 0 || std::strcmp(name, "security.evm") == 0;
}

bool Carried(const char* name)
{
    // the mark of a save in place that did not finish: the new file is whole
    if (std::strcmp(name, SaveMark::kName) == 0)
        return false;
    return (std::strncmp(name, "user.", 5) == 0 || std::strncmp(name, "security.", 9) == 0)
           && !DescribesTheOldBytes(name);
}

// The bytes `get` hands back, asking again while they grow; false when they
// cannot be read.
template <typename Get> bool ReadGrowing(std::string& bytes, const Get& get)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t n = get(nullptr, 0);
        if (n >= 0) {
            bytes.resize(size_t(n));
            n = n == 0 ? 0 : get(bytes.data(), bytes.size());
        }
        if (n >= 0) {
            bytes.resize(size_t(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// Whether `err`, met reading or setting the attribute `name`, says that this
// user may not (a security label this system's policy does not know among
// them) or that the disk keeps no such attribute: no loss to speak of.  Any
// other (a disk error, a full disk or quota, no memory) loses what the old
// file had.
bool Refused(const char* name, int err)
{
    return err == EPERM || err == EACCES || err == EOPNOTSUPP || err == ENODATA
           || (err == EINVAL && std::strncmp(name, "security.", 9) == 0);
}

CString NotKept(const std::string& name, int err)
{
    return "the attribute " + ShownPath(CString(name)) + " (" + CString(std::strerror(err)) + ")";
}

}   // namespace

ExtendedAttributes ExtendedAttributes::Of(int fd, const Lister& list, const Getter& get, std::vector<CString>& notKept)
{
    ExtendedAttributes attributes;
    std::string names;
    if (!ReadGrowing(names, [&](char* buf, size_t size) { return list(fd, buf, size); })) {
        if (!Refused("", errno))
            notKept.push_back("the attributes (" + CString(std::strerror(errno)) + ")");
        return attributes;
    }
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        std::string value;
        if (!Carried(name))
            continue;
        if (ReadGrowing(value, [&](char* buf, size_t size) { return get(fd, name, buf, size); }))
            attributes.m_values.emplace_back(name, std::move(value));
        else if (!Refused(name, errno))   // (ENODATA: taken off meanwhile)
            notKept.push_back(NotKept(name, errno));
    }
    return attributes;
}

void ExtendedAttributes::CopyTo(int fd, const Setter& set, std::vector<CString>& notKept) const
{
    for (const auto& [name, value] : m_values)
        if (set(fd, name.c_str(), value.data(), value.size(), 0) != 0 && !Refused(name.c_str(), errno))
            notKept.push_back(NotKept(name, errno));
}
