/*
 * Turns a save's outcome into the sentences the user reads. SaveFailureMessage first asks
 * SaveRefusalMessage, which sends a full disk or used-up quota to DiskFullMessage, words the three
 * outcomes of a written but unfinished file itself, and otherwise adds "Nothing was saved." to
 * SaveRefusalReason's one sentence. Only where that is empty does it fall back to FailureReason
 * and LeftAsIs. Each helper in the anonymous namespace returns a sentence end that already begins
 * with its space or colon, so the pieces join as they are; paths pass through Shown and users are
 * named through AccountName.
 */
#include "platform/save/SaveText.h"

#include "platform/DateTime.h"
#include "platform/ShownPath.h"

#include <cerrno>
#include <cstring>
#include <iterator>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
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

// The folder of `path`, as FolderOf (platform/save/AtomicFile.h) gives it.
CString FolderOfPath(const CString& path)
{
    // The slash's position picks the case: "/a/b.txt" has it at 2 and gives "/a", "/b.txt" has it
    // at 0 and gives "/", and "b.txt" has none (-1) and gives ".".
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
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
    // None, and any value not listed, gives an empty reason, so InPlaceSentence adds nothing to a
    // refusal.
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

// What a name that is no file is, as in "it is <kind>".
CString KindText(mode_t kind)
{
    // Only the file-type bits are compared, so permission bits never change the wording; a regular
    // file, folder or symbolic link falls to the default.
    switch (kind & S_IFMT) {
    case S_IFIFO:
        return "a named pipe (a FIFO)";
    case S_IFCHR:
        return "a character device";
    case S_IFBLK:
        return "a block device (a disk)";
    case S_IFSOCK:
        return "a socket";
    default:
        return "something other than a file";
    }
}

// Why the file `path` could not be saved, as the end of "could not be saved":
// ": <reason>" for the failures a user can act on, else " (<the system's
// words>)".
CString FailureReason(const CString& path, const SaveResult& r)
{
    switch (r.sysError) {
    // A failure with no errno (0) is taken to have come from making the contents, not from the
    // system.
    case 0:
        return ": an error was met while its contents were being made";
    case ENOENT:
        // ENOENT and ENOTDIR are worded as the folder's fault, not the file's, naming the folder
        // FolderOfPath derives from `path`.
        return ": its folder " + Shown(FolderOfPath(path)) + " does not exist";
    case ENOTDIR:
        return ": its folder " + Shown(FolderOfPath(path))
               + " does not exist (a file stands where a folder of its path should be)";
    case EISDIR:
        return ": it is a folder";
    case ENAMETOOLONG:
        return ": its name is too long";
    case EIO:
        return ": the disk reported an error while it was being written";
    case EFBIG:
        return ": it would be larger than its disk allows a file to be";
    case ENOMEM:
        return ": there was not enough memory to make it";
    default:
        // Any errno not listed, such as EACCES, is given in the system's own words, inside
        // parentheses rather than after a colon.
        return " (" + SystemError(r.sysError) + ")";
    }
}

// What a failed save left of the file: torn by an earlier save and still so,
// carrying a save's mark, as it was, or nothing (a new file).
CString LeftAsIs(const SaveResult& r)
{
    // A torn file is checked first, so its message wins even where the result also says it existed
    // or carries a mark.
    if (r.stillTorn)
        return " The file is still as an earlier save that did not finish left it, part new and part old; it keeps "
               "its old version inside it: open it to get that version back.";
    if (r.existed && r.markLeft)
        return " The file holds what it held, but still carries the mark of a save that did not finish, of which "
               "its next open tells.";
    // A file that did not exist before gets "Nothing was saved."
    return r.existed ? " The file is as it was." : " Nothing was saved.";
}

// Whose quota a used-up one is, as the start of a sentence's end: "your disk
// quota", or "the disk quota of <owner>, whose file it is".
CString QuotaOf(const SaveResult& r)
{
    // uid_t(-1), as well as the effective user, is worded as the user's own quota.
    if (r.quotaOf == uid_t(-1) || r.quotaOf == geteuid())
        return "your disk quota";
    return "the disk quota of " + AccountName(r.quotaOf) + ", whose file it is,";
}

}   // namespace

bool AccountOf(uid_t uid, std::string& login, std::string& fullName)
{
    // sysconf returns -1 where it knows no limit; the buffer then starts at 1024 bytes.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size_t(size > 0 ? size : 1024));
    struct passwd account {};
    struct passwd* found = nullptr;
    // ERANGE means the buffer was too small: it doubles (1024, 2048, …) until the call stops
    // asking or the buffer reaches 1 MiB. A lookup still failing there, or finding no such user,
    // leaves `found` null and gives false.
    while (getpwuid_r(uid, &account, buf.data(), buf.size(), &found) == ERANGE && buf.size() < (size_t(1) << 20))
        buf.resize(buf.size() * 2);
    if (!found)
        return false;
    login = found->pw_name ? found->pw_name : "";
    // the full name is the first of the comment's fields (room, telephone, ...)
    const std::string comment = found->pw_gecos ? found->pw_gecos : "";
    // Where the comment has no comma, find gives npos and the whole comment is kept:
    // "name,room,phone" gives "name", "name" gives "name".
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
    // An empty date or am/pm part (a format the platform cannot give) makes the whole text empty,
    // so callers simply leave the time out.
    if (date.IsEmpty() || half.IsEmpty())
        return CString();
    // The am/pm part is lowered, "PM" to "pm", to match the program's wording.
    return date + " at " + t.Format("%#I:%M") + " " + half.MakeLower();
}

CString SaveRefusalReason(const CString& path, const SaveResult& refusal)
{
    // Most refusals share this opening; ReadOnly and NotAFile build their own, as their sentences
    // start differently.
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
    case SaveError::Immutable:
        return cannot
               + "it is marked unchangeable (immutable), and no one, not even the superuser, may change it while it "
                 "is so marked.";
    case SaveError::NotAFile:
        return Shown(path) + " is not a file but " + KindText(refusal.kind) + ", which a save does not replace.";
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
        // An empty result marks an outcome that is no refusal; SaveRefusalMessage and
        // SaveFailureMessage rely on that to fall back to other wording.
        return CString();
    }
}

CString ReadOnlyFileMessage(const CString& path)
{
    // A result built from the error alone is enough, as ReadOnly's sentence uses nothing else of
    // it; the text ends as SaveRefusalMessage ends a refusal.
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
    // Each pass divides by 1024 and moves one unit up, stopping at TB: 1536 gives "1.5 KB", 5 GiB
    // gives "5.0 GB", and 2^50 bytes gives "1024.0 TB", not a larger unit.
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return CString::Formatted("%.1f %s", value, units[unit]);
}

CString DiskFullMessage(const CString& path, const SaveResult& r)
{
    const CString text = "The file " + Shown(path) + " could not be saved: ";
    if (r.sysError == EDQUOT) {
        // (the disk's free room says nothing of a quota: no figures)
        const bool othersInPlace = r.whyInPlace != InPlaceWhy::None && r.quotaOf != uid_t(-1) && r.quotaOf != geteuid();
        return text + QuotaOf(r) + " is used up."
               + (othersInPlace ? " A save into the file itself counts against its owner's quota, not yours."
                                : CString())
               + LeftAsIs(r);
    }
    // (a disk with room left, though not enough, is not called full)
    const bool roomLeft = r.needed > 0 && r.available > 0;
    CString figures;
    // With 10 MiB needed, 2 MiB of it spare and 4 MiB free, this gives " The save needs 10.0 MB
    // free (of which 2.0 MB for …), and 4.0 MB are free."; no figures are given where the need is
    // unknown.
    if (r.needed > 0) {
        figures = " The save needs " + SizeText(r.needed) + " free";
        if (r.spare > 0)
            figures += " (of which " + SizeText(r.spare) + " for the disk's own records while the file is rewritten)";
        figures += r.available > 0 ? ", and " + SizeText(r.available) + " are free." : CString(".");
    }
    return text + (roomLeft ? "there is not enough room on the disk." : "the disk is full.") + figures + LeftAsIs(r);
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
    // A file not found (`known` false) was moved or deleted; the question then offers to save it
    // there again rather than over it.
    if (!now.known) {
        text = "The file " + Shown(path) + " is no longer there: since you opened it, it was moved or deleted.";
    } else {
        const CString when = DateAndTimeText(time_t(now.modifiedSeconds));
        const CString on = when.IsEmpty() ? CString() : " on " + when;
        // A different file at the name is told apart from the same file changed; for the latter
        // the sizes are shown only where they differ, a negative size being shown as 0.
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
        // (saved over, another user's file stays theirs, and its owner may
        // read it: the user hears so before saying Yes)
        if (now.owner != opened.owner)
            text += " It is now " + AccountName(now.owner) + "'s file"
                    + (now.owner != geteuid() ? ": saved over, it stays theirs, and they will be able to read what you "
                                                "save."
                                              : ".");
        // The true location is told only where both identities have one and they differ.
        if (!now.where.IsEmpty() && !opened.where.IsEmpty() && now.where != opened.where)
            text += " It truly lies at " + Shown(now.where) + ".";
    }
    return text + (now.known ? "\n\nYes: save over it (what is there now is lost)." : "\n\nYes: save it there again.")
           + "\nNo: save under another name.\nCancel: do not save.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
    // Only a result whose error is Other goes to DiskFullMessage on ENOSPC or EDQUOT; any other
    // error with those errnos is worded by the switch below.
    if (r.error == SaveError::Other && (r.sysError == ENOSPC || r.sysError == EDQUOT))
        return DiskFullMessage(path, r);
    switch (r.error) {
    case SaveError::NotConfirmed:
        return "The file " + Shown(path) + " was written, but the system could not confirm that it reached the disk ("
               + SystemError(r.sysError) + ").";
    case SaveError::NotTidied:
        return "The file " + Shown(path) + " was written whole, but the save could not finish it off ("
               + SystemError(r.sysError)
               + "): it holds the new version, but still carries the mark of the save. Save it again to finish.";
    case SaveError::NotPutBack:
        return "The file " + Shown(path) + " could not be saved (" + SystemError(r.sysError)
               + "), and it could not be put back as it was: it may be incomplete. The file keeps its old version "
                 "inside it: open it to get that version back.";
    default:
        break;
    }
    const CString reason = SaveRefusalReason(path, r);
    // An empty reason stays empty rather than becoming " Nothing was saved.", so the caller can
    // tell there was no refusal.
    return reason.IsEmpty() ? reason : reason + " Nothing was saved.";
}

CString SaveFailureMessage(const CString& path, const SaveResult& r)
{
    if (const CString message = SaveRefusalMessage(path, r); !message.IsEmpty())
        return message;
    // The fallback for outcomes with no refusal message: the errno's reason from FailureReason,
    // then what became of the file from LeftAsIs.
    return "The file " + Shown(path) + " could not be saved" + FailureReason(path, r) + "." + LeftAsIs(r);
}
