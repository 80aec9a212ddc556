#include "platform/save/PathWalk.h"

#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMostLinks = 40;   // as the system allows in one path
constexpr size_t kLongestTarget = size_t(1) << 16;

// Puts the names of `path` on top of `pending`, the first on top: "" for each
// empty name (a doubled or a closing slash).
void PushNames(const std::string& path, std::vector<std::string>& pending)
{
    std::vector<std::string> names;
    for (size_t from = !path.empty() && path[0] == '/' ? 1 : 0;;) {
        const size_t slash = path.find('/', from);
        names.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

// The entry `name` of the folder `folder` as a path.
CString Entry(const CString& folder, const std::string& name)
{
    if (folder == ".")
        return CString(name);
    return (folder == "/" ? CString() : folder) + "/" + CString(name);
}

// The target of the link `fd` (opened with O_PATH | O_NOFOLLOW), whose size
// `st` gives: 0, or the errno.
int TargetOf(int fd, const struct stat& st, std::string& target)
{
    for (size_t size = st.st_size > 0 ? size_t(st.st_size) + 1 : 256;; size *= 2) {
        target.assign(size, '\0');
        const ssize_t n = SaveSystem::Calls().readlinkat(fd, "", target.data(), target.size());
        if (n < 0)
            return errno;
        if (size_t(n) < target.size()) {
            target.resize(size_t(n));
            return target.empty() ? ENOENT : 0;
        }
        if (size >= kLongestTarget)
            return ENAMETOOLONG;
    }
}

}   // namespace

CString PathWalk::Path() const
{
    return Entry(folderPath, name);
}

PathWalk PathWalk::Of(const CString& path, bool followLast)
{
    PathWalk walk;
    std::vector<std::string> pending;   // the names still to walk, the next on top
    std::vector<std::string> shown;     // the folder's names from where the walk started
    bool fromRoot = false;
    uid_t folderOwner = 0;
    const auto fail = [&walk](int err) {
        walk.error = err;
        walk.folder.Reset();
        return std::move(walk);
    };
    const auto folderText = [&] {
        std::string text = fromRoot ? "/" : "";
        for (const std::string& name : shown)
            text += (text.empty() || text.back() == '/' ? "" : "/") + name;
        return text.empty() ? CString(".") : CString(text);
    };
    const auto startAt = [&](bool root) {
        fromRoot = root;
        shown.clear();
        walk.folder.Reset(SaveSystem::Calls().open(root ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (!walk.folder || SaveSystem::Calls().fstat(walk.folder.Get(), &st) != 0)
            return errno;
        folderOwner = st.st_uid;
        return 0;
    };

    const std::string text = path.ToStdString();
    PushNames(text, pending);
    if (const int err = startAt(!text.empty() && text[0] == '/'))
        return fail(err);
    for (int links = 0; !pending.empty();) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        if (last && (name.empty() || name == "." || name == ".."))
            return fail(EISDIR);
        if (name.empty() || name == ".")
            continue;
        // A folder is opened as one, so that an automounted folder is mounted
        // on the way; anything else (a link) as itself.
        UniqueFd next;
        if (!last)
            next.Reset(SaveSystem::Calls().openat(walk.folder.Get(), name.c_str(),
                                                  O_PATH | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
        if (!next && (last || errno == ENOTDIR))
            next.Reset(SaveSystem::Calls().openat(walk.folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            if (!last || errno != ENOENT)
                return fail(errno);
            walk.name = name;   // a new file
            break;
        }
        struct stat st {};
        if (SaveSystem::Calls().fstatat(next.Get(), "", &st, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0)
            return fail(errno);
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            if (st.st_uid != geteuid() && st.st_uid != 0 && st.st_uid != folderOwner) {
                walk.link = Entry(folderText(), name);
                walk.linkOwner = st.st_uid;
                return fail(EPERM);
            }
            if (++links > kMostLinks)
                return fail(ELOOP);
            std::string target;
            if (const int err = TargetOf(next.Get(), st, target))
                return fail(err);
            PushNames(target, pending);
            if (target[0] == '/')
                if (const int err = startAt(true))
                    return fail(err);
            continue;   // from the link's own folder, or from "/"
        }
        if (last) {
            walk.name = name;
            break;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR);
        walk.folder = std::move(next);
        folderOwner = st.st_uid;
        // (no name in `shown` is a link: ".." of the last is the one before it)
        if (name != "..")
            shown.push_back(name);
        else if (!shown.empty() && shown.back() != "..")
            shown.pop_back();
        else if (!fromRoot)
            shown.push_back(name);
    }
    walk.folderPath = folderText();
    return walk;
}
