#include "platform/save/SaveText.h"

#include "platform/ShownPath.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

CString Shown(const CString& path)
{
    return ShownPath(path);
}

}   // namespace

CString AccountName(uid_t uid)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(size > 0 ? size : 1024));
    struct passwd account {};
    struct passwd* found = nullptr;
    while (getpwuid_r(uid, &account, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (size_t(1) << 20))
        buf.resize(buf.size() * 2);
    if (!found)
        return CString::Formatted("user %lu", static_cast<unsigned long>(uid));
    // the full name is the first of the comment's fields (room, telephone, ...)
    const std::string comment = found->pw_gecos ? found->pw_gecos : "";
    const std::string fullName = comment.substr(0, comment.find(','));
    return CString(fullName.empty() ? std::string(found->pw_name) : fullName);
}

CString SaveRefusalReason(const CString& path, const SaveResult& refusal)
{
    const CString cannot = "The file " + Shown(path) + " cannot be saved: ";
    switch (refusal.error) {
    case SaveError::ReadOnly:
        return "The file " + Shown(path) + " is read-only.";
    case SaveError::ReadOnlyDisk:
        return cannot + "the disk is read-only.";
    case SaveError::NotWritable:
        return cannot + "you do not have permission to change it.";
    case SaveError::WriteOnly:
        return cannot
               + "you have permission to change it but not to read it, and saving it keeps a copy of it until "
                 "the new version is written.";
    case SaveError::AppendOnly:
        return cannot + "it is marked so that it may only be added to, never rewritten.";
    case SaveError::InUse:
        return cannot + "another program is using it.";
    case SaveError::OthersLink:
        return cannot + Shown(refusal.link) + " is a link that " + AccountName(refusal.linkOwner)
               + " made, and a save never follows a link another user made.";
    case SaveError::NoLock:
        return cannot
               + "its disk cannot lock it, and it must be written into the file itself, which is safe only where "
                 "no other save can write it at the same time.";
    case SaveError::NoMark:
        return cannot
               + "its disk cannot mark it while it is being saved, and its folder cannot hold the copy of it "
                 "that such a save needs.";
    default:
        return CString();
    }
}

CString ReadOnlyFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveResult::Of(SaveError::ReadOnly, 0)) + " Nothing was saved.";
}

CString ReadOnlyDiskMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveResult::Of(SaveError::ReadOnlyDisk, 0)) + " Nothing was saved.";
}

CString NotWritableFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveResult::Of(SaveError::NotWritable, 0)) + " Nothing was saved.";
}

// A size as a person reads it: "512 bytes", "12.3 KB", "60.0 MB", "1.2 GB".
CString Size(unsigned long long bytes)
{
    if (bytes < 1024)
        return CString::Formatted("%llu bytes", bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return CString::Formatted("%.1f %s", value, units[unit]);
}

CString DiskFullMessage(const CString& path, const SaveResult& r)
{
    // (a disk with room left, though not enough, is not called full)
    const bool roomLeft = r.needed > 0 && r.available > 0;
    CString text = "The file " + Shown(path) + " could not be saved: "
                   + (roomLeft ? "there is not enough room on the disk." : "the disk is full.");
    if (r.needed > 0)
        text += " The save needs " + Size(r.needed) + " free"
                + (r.available > 0 ? ", and " + Size(r.available) + " are free." : CString("."));
    if (r.error == SaveError::CopyNotMade)
        text += " There was no room for the copy of the file that the save keeps until the new version is written ("
                "tried in "
                + Shown(r.copy) + ").";
    return text + (r.existed ? " The file is as it was." : " Nothing was saved.");
}

CString EarlierCopyMessage(const CString& path, const SaveResult& r)
{
    if (r.earlierCopy.IsEmpty())
        return CString();
    return "The file " + Shown(path)
           + " is whole again. An earlier save of it did not finish and left a copy of the "
             "file as it was before that save at "
           + Shown(r.earlierCopy) + ". You may delete that copy once you no longer need it.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
    if ((r.error == SaveError::Other || r.error == SaveError::CopyNotMade)
        && (r.sysError == ENOSPC || r.sysError == EDQUOT))
        return DiskFullMessage(path, r);
    switch (r.error) {
    case SaveError::NotConfirmed:
        return "The file " + Shown(path) + " was written, but the system could not confirm that it reached the disk ("
               + CString(std::strerror(r.sysError)) + ").";
    case SaveError::CopyNotMade:
        return "The file " + Shown(path)
               + " could not be saved: the copy of it that the save keeps until the new "
                 "version is written could not be made ("
               + CString(std::strerror(r.sysError)) + "; tried in " + Shown(r.copy) + "). The file is as it was.";
    case SaveError::NotPutBack:
        return "The file " + Shown(path) + " could not be saved (" + CString(std::strerror(r.sysError))
               + "), and it could not be put back as it was: it may be incomplete. The file as it was before this "
                 "save lies at "
               + Shown(r.copy) + ".";
    default:
        break;
    }
    const CString reason = SaveRefusalReason(path, r);
    return reason.IsEmpty() ? reason : reason + " Nothing was saved.";
}
