// Access lists of the tests' files and folders, through the system's library
// (libacl): set from the system's text form, and read back in its short form.
#pragma once

#include <acl/libacl.h>
#include <string>
#include <sys/acl.h>

namespace accesslists {

// Gives `path` the access list (of type ACL_TYPE_ACCESS or ACL_TYPE_DEFAULT)
// written in the system's text form ("u::rw-,u:4715:r--,g::r--,m::rw-,o::---").
inline bool SetAccessList(const std::string& path, acl_type_t type, const char* text)
{
    acl_t acl = acl_from_text(text);
    if (!acl)
        return false;
    const bool set = acl_set_file(path.c_str(), type, acl) == 0;
    acl_free(acl);
    return set;
}

// The file's access list in the system's short text form ("" without one), to
// show in a failure.
inline std::string AccessListOf(const std::string& path)
{
    acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl)
        return "";
    std::string out;
    if (char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE)) {
        out = text;
        acl_free(text);
    }
    acl_free(acl);
    return out;
}

}   // namespace accesslists
