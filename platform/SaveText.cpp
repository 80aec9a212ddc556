/*
 * Builds the wording for save outcomes. SaveRefusalReason gives one sentence for each refusal. The
 * three fixed-kind wrappers and SaveRefusalMessage add "Nothing was saved." to it.
 * SaveRefusalMessage alone words the two outcomes in which something was written. Every text shows
 * the path through Shown, which reads its bytes as UTF-8.
 */
#include "platform/SaveText.h"

#include <cstring>

namespace {

CString Shown(const CString& path)
{
    return CString::FromUtf8(path.View());
}

}   // namespace

CString SaveRefusalReason(const CString& path, SaveError error)
{
    // This prefix is built before the switch, though the ReadOnly and default cases never use it.
    // Each other case adds its cause to it, e.g. "The file a.txt cannot be saved: the disk is
    // read-only."
    const CString cannot = "The file " + Shown(path) + " cannot be saved: ";
    switch (error) {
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
    case SaveError::NoLock:
        return cannot
               + "its disk cannot lock it, and it must be written into the file itself, which is safe only where "
                 "no other save can write it at the same time.";
    case SaveError::NoMark:
        return cannot
               + "its disk cannot mark it while it is being saved, and its folder cannot hold the copy of it "
                 "that such a save needs.";
    // Any other error, success included, yields an empty text, which callers read as no refusal to
    // show.
    default:
        return CString();
    }
}

CString ReadOnlyFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::ReadOnly) + " Nothing was saved.";
}

CString ReadOnlyDiskMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::ReadOnlyDisk) + " Nothing was saved.";
}

CString NotWritableFileMessage(const CString& path)
{
    return SaveRefusalReason(path, SaveError::NotWritable) + " Nothing was saved.";
}

CString SaveRefusalMessage(const CString& path, const SaveResult& r)
{
    switch (r.error) {
    case SaveError::NotConfirmed:
        return "The file " + Shown(path) + " was written, but the system could not confirm that it reached the disk ("
               + CString(std::strerror(r.sysError)) + ").";
    // The message names r.copy, where the file's old bytes lie, because the file itself may now
    // mix new and old bytes.
    case SaveError::NotPutBack:
        return "The file " + Shown(path) + " could not be saved (" + CString(std::strerror(r.sysError))
               + "), and it could not be put back as it was: it may be incomplete. The file as it was before this "
                 "save lies at "
               + Shown(r.copy) + ".";
    default:
        break;
    }
    // An empty reason is returned as it is, so "Nothing was saved." is never shown without a cause
    // before it.
    const CString reason = SaveRefusalReason(path, r.error);
    return reason.IsEmpty() ? reason : reason + " Nothing was saved.";
}
