#include "platform/save/AtomicFile.h"

#include "platform/fs/UniqueFd.h"
#include "platform/save/PathWalk.h"
#include "platform/save/ReplaceByRename.h"
#include "platform/save/ReplaceInPlace.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/TempFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

constexpr int kPlans = 4;   // a save planned afresh after another replaced the file

}   // namespace

int RemoveSaveLeftovers(const CString& folder)
{
    const UniqueFd folderFd(SaveSystem::Calls().open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folderFd ? TempFile::RemoveLeftovers(folderFd.Get()) : 0;
}

SaveResult WriteFileAtomically(const CString& path, const std::string& bytes)
{
    return WriteFileAtomically(SaveTarget{path, FileIdentity()}, bytes);
}

SaveResult WriteFileAtomicallyFrom(const CString& path, const AtomicProducer& produce)
{
    return WriteFileAtomicallyFrom(SaveTarget{path, FileIdentity()}, produce);
}

namespace {

// One flow: the plan, made from the file itself, says how the file is saved;
// a file that is not the one the user opened (or was changed since) is not
// written before they have been asked; a save by rename that finds a new file
// cannot stand in for the old one writes in place instead; a save that finds
// the file replaced by another save meanwhile plans again.  `whole`, where
// given, is every byte `produce` gives, already in memory.
SaveResult Save(const SaveTarget& target, const AtomicProducer& produce, const std::string* whole)
{
    std::optional<std::string> made;   // a save in place's, where not given whole
    const std::string* bytes = whole;
    CString resolved;   // the file the first plan resolved: never followed elsewhere
    for (int attempt = 0; attempt < kPlans; ++attempt) {
        SavePlan plan = attempt == 0 ? SavePlan::For(target.path) : SavePlan::For(resolved, false);
        resolved = plan.path;
        const bool existed = plan.way == SavePlan::Way::ByRename || plan.way == SavePlan::Way::InPlace
                             || (plan.way == SavePlan::Way::Refused && plan.fd);
        const auto said = [existed](SaveResult r) {
            r.existed = existed;
            return r;
        };
        // (a file at the name where the user read one is judged once its lock
        // is held, by rename or in place: another's save of it still running
        // is waited for, and what it leaves is what the user is asked about)
        if (plan.way == SavePlan::Way::New
            || (target.mustBeNew && (plan.way == SavePlan::Way::ByRename || plan.way == SavePlan::Way::InPlace)))
            if (std::optional<SaveResult> changed = plan.ChangedSince(target.opened, target.mustBeNew))
                return said(*changed);
        if (plan.way == SavePlan::Way::New || plan.way == SavePlan::Way::ByRename) {
            // (bytes a save in place made already are not asked for again)
            const AtomicProducer again = [&bytes](const AtomicSink& sink) { return sink(*bytes); };
            const ReplaceByRename::Outcome outcome =
                ReplaceByRename::Run(plan, bytes ? again : produce, target.opened, target.mustBeNew);
            if (outcome.next == ReplaceByRename::Next::Done)
                return said(outcome.result);
            if (outcome.next == ReplaceByRename::Next::PlanAgain)
                continue;
            plan.ChangeToInPlace();   // a new file cannot stand in for the old one after all
        }
        if (plan.way != SavePlan::Way::InPlace)
            return said(plan.result);   // refused or failed
        if (!bytes) {
            // a save in place takes the bytes whole before it touches the
            // file, so that a producer that gives up leaves it as it was
            std::string all;
            const AtomicSink sink = [&all](std::string_view piece) {
                all.append(piece);
                return true;
            };
            if (!produce(sink))
                return said(SaveResult::Failed(ECANCELED));
            made = std::move(all);
            bytes = &*made;
        }
        if (std::optional<SaveResult> r = ReplaceInPlace::Run(plan, *bytes, target.opened))
            return said(*r);
        // the file was replaced by another save meanwhile: plan again
    }
    return SaveResult::Of(SaveError::InUse, EBUSY);
}

}   // namespace

SaveResult WriteFileAtomically(const SaveTarget& target, const std::string& bytes)
{
    return Save(
        target, [&bytes](const AtomicSink& sink) { return sink(bytes); }, &bytes);
}

SaveResult WriteFileAtomicallyFrom(const SaveTarget& target, const AtomicProducer& produce)
{
    return Save(target, produce, nullptr);
}

// Folders are split at "/" only: on this system a backslash is an ordinary
// character of a file's name.
CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
}

bool IsReadOnlyFile(const CString& path)
{
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

bool IsOnReadOnlyDisk(const CString& path)
{
    struct statvfs fs {};
    return statvfs(path, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

CString SaveTargetOf(const CString& path)
{
    const PathWalk walk = PathWalk::Of(path);
    return walk ? walk.Path() : path;
}

SaveError SaveRefusalOf(const CString& linkOrPath, SaveResult* refusal)
{
    const SavePlan plan = SavePlan::For(linkOrPath);
    if (plan.way != SavePlan::Way::Refused)
        return SaveError::None;
    if (refusal)
        *refusal = plan.result;
    return plan.result.error;
}

bool ReadWholeFile(const CString& path, std::string& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    bytes.clear();
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}
