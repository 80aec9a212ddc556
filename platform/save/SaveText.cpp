#include "platform/save/SaveText.h"

#include "platform/DateTime.h"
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

CString SystemError(int err)
{
    return CString(std::strerror(err));
}

// Why a file had to be written into itself, as the end of a sentence.
CString InPlaceReason(InPlaceWhy why)
{
    switch (why) {
    case InPlaceWhy::SecondName:
        return "it has a second name (a hard link), which a new file in its place would not keep";
    case InPlaceWhy::OthersFile:
        return "it belongs to another user, and a new file in its place would be yours";
    case InPlaceWhy::OthersGroup:
        return "it belongs to a group you are not in, which a new file in its place could not be given";
    case InPlaceWhy::ClosedFolder:
        return "you may not add files to its folder";
    case InPlaceWhy::NotCarried:
        return "its owner, group or access list could not be given to a new file in its place";
    case InPlaceWhy::None:
        break;
    }
    return CString();
}

// " It must be written into the file itself, as <why>." (empty where no
// reason is known)
CString InPlaceSentence(InPlaceWhy why)
{
    const CString reason = InPlaceReason(why);
    return reason.IsEmpty() ? CString() : " It must be written into the file itself, as " + reason + ".";
}

}   // namespace

bool AccountOf(uid_t uid, std::string& login, std::string& fullName)
{
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(size > 0 ? size : 1024));
    struct passwd account {};
    struct passwd* found = nullptr;
    while (getpwuid_r(uid, &account, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (size_t(1) << 20))
        buf.resize(buf.size() * 2);
    if (!found)
        return false;
    login = found->pw_name ? found->pw_name : "";
    // the full name is the first of the comment's fields (room, telephone, ...)
    const std::string comment = found->pw_gecos ? found->pw_gecos : "";
    fullName = comment.substr(0, comment.find(','));
    return true;
}

CString AccountName(uid_t uid)
{
    std::string login, fullName;
    if (!AccountOf(uid, login, fullName))
        return CString::Formatted("user %lu", static_cast<unsigned long>(uid));
    return ShownPath(CString(fullName.empty() ? login : fullName));
}

CString DateAndTimeText(time_t when)
{
    const CTime t(static_cast<int64_t>(when));
    const CString date = t.Format("%d/%m/%Y");
    CString half = t.Format("%p");
    if (date.IsEmpty() || half.IsEmpty())
        return CString();
    return date + " at " + t.Format("%#I:%M") + " " + half.MakeLower();
}

CString SaveRefusalReason(const CString& path, const SaveResult& refusal)
{
    const CString cannot = "The file " + Shown(path) + " cannot be saved: ";
    const InPlaceWhy why = refusal.whyInPlace;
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
                 "the new version is written."
               + InPlaceSentence(why);
    case SaveError::AppendOnly:
        return cannot + "it is marked so that it may only be added to, never rewritten.";
    case SaveError::InUse:
        return cannot + "another program is using it." + InPlaceSentence(why);
    case SaveError::OthersLink:
        return cannot + Shown(refusal.link) + " is a link that " + AccountName(refusal.linkOwner)
               + " made, and a save never follows a link another user made.";
    case SaveError::NoLock:
        return cannot
               + "its disk cannot lock it, and it must be written into the file itself, which is safe only where "
                 "no other save can write it at the same time."
               + (InPlaceReason(why).IsEmpty() ? CString() : " It must be so written, as " + InPlaceReason(why) + ".");
    case SaveError::NoMark:
        return cannot
               + "its disk cannot mark it while it is being saved, and a file written into itself must carry such "
                 "a mark until the save is done, so that a save that does not finish is known."
               + InPlaceSentence(why);
    case SaveError::MarkNoRoom:
        return cannot
               + "the file has no room left among its attributes for the mark that a save written into the file "
                 "itself keeps on it until the save is done."
               + InPlaceSentence(why);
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

CString SizeText(unsigned long long bytes)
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
    if (r.needed > 0) {
        text += " The save needs " + SizeText(r.needed) + " free";
        if (r.spare > 0)
            text += " (of which " + SizeText(r.spare) + " for the disk's own records while the file is rewritten)";
        text += r.available > 0 ? ", and " + SizeText(r.available) + " are free." : CString(".");
    }
    if (r.existed && r.markLeft)
        return text
               + " The file holds what it held, but still carries the mark of this save, of which its next "
                 "open tells.";
    return text + (r.existed ? " The file is as it was." : " Nothing was saved.");
}

CString NotKeptMessage(const CString& path, const SaveResult& r)
{
    if (r.notKept.empty())
        return CString();
    // "a, b and c"
    CString list;
    for (size_t i = 0; i < r.notKept.size(); ++i)
        list += (i == 0 ? CString() : i + 1 == r.notKept.size() ? CString(" and ") : CString(", ")) + r.notKept[i];
    // (written but not confirmed on disk: its own message says so first)
    return "The file " + Shown(path) + (r.error == SaveError::None ? " was saved" : " was written")
           + ", but the new file could not keep everything the old one had: " + list + ".";
}

CString ChangedFileQuestion(const CString& path, const FileIdentity& opened, const SaveResult& r)
{
    const FileIdentity& now = r.found;
    CString text;
    if (!now.known) {
        text = "The file " + Shown(path) + " is no longer there: since you opened it, it was moved or deleted.";
    } else {
        const CString when = DateAndTimeText(time_t(now.modifiedSeconds));
        const CString on = when.IsEmpty() ? CString() : " on " + when;
        if (!now.SameFile(opened))
            text = "The file " + Shown(path)
                   + " is no longer the file you opened: another file was put in its place since (another program, "
                     "or another user, saved it or put it there), last changed"
                   + on + ".";
        else
            text = "The file " + Shown(path) + " was changed" + on + ", since you opened it"
                   + (now.size != opened.size
                          ? " (it was " + SizeText(std::uint64_t(std::max<std::int64_t>(opened.size, 0)))
                                + ", and is now " + SizeText(std::uint64_t(std::max<std::int64_t>(now.size, 0))) + ")"
                          : CString())
                   + ": another program, or another user, saved it.";
        if (now.owner != opened.owner)
            text += " It is now " + AccountName(now.owner) + "'s file.";
        if (!now.where.IsEmpty() && !opened.where.IsEmpty() && now.where != opened.where)
            text += " It truly lies at " + Shown(now.where) + ".";
    }
    return text + (now.known ? "\n\nYes: save over it (what is there now is lost)." : "\n\nYes: save it there again.")
           + "\nNo: save under another name.\nCancel: do not save.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
    if (r.error == SaveError::Other && (r.sysError == ENOSPC || r.sysError == EDQUOT))
        return DiskFullMessage(path, r);
    switch (r.error) {
    case SaveError::NotConfirmed:
        return "The file " + Shown(path) + " was written, but the system could not confirm that it reached the disk ("
               + SystemError(r.sysError) + ").";
    case SaveError::NotTidied:
        return "The file " + Shown(path) + " was written whole, but the save could not finish it off ("
               + SystemError(r.sysError)
               + "): it still carries the mark of a save in progress, and its next open tells so. Save it again to "
                 "finish.";
    case SaveError::NotPutBack:
        return "The file " + Shown(path) + " could not be saved (" + SystemError(r.sysError)
               + "), and it could not be put back as it was: it may be incomplete. The file keeps its old version "
                 "inside it: open it to get that version back.";
    default:
        break;
    }
    const CString reason = SaveRefusalReason(path, r);
    return reason.IsEmpty() ? reason : reason + " Nothing was saved.";
}
