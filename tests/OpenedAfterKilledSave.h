// What an open of a file says after a save of it was killed midway, known to
// the letter: the mark the save left is given a saver and a start time, and
// the local time is that of Sydney (14/12/2026 15:07 there is kStarted).
#pragma once

#include "platform/CString.h"
#include "platform/save/SaveMark.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace openedafterkilledsave {

constexpr time_t kStarted = 1797221220;   // 14/12/2026 at 3:07 pm in Sydney (summer time)
constexpr const char* kStartedShown = "14/12/2026 at 3:07 pm";
constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";

// The mark on `path` made to say its saver was the user `uid` named `user`
// (empty: a name the mark does not hold) and its start kStarted: false where
// the file carries no mark.
inline bool Restamp(const std::string& path, uid_t uid, const std::string& user)
{
    std::string bytes(16384, '\0');
    const ssize_t n = getxattr(path.c_str(), SaveMark::kName, bytes.data(), bytes.size());
    if (n < 0)
        return false;
    bytes.resize(size_t(n));
    std::optional<SaveMark> mark = SaveMark::FromBytes(bytes);
    if (!mark)
        return false;
    mark->uid = uid;
    mark->login = CString(user);
    mark->name = CString();
    mark->started = kStarted;
    const std::string stamped = mark->Bytes();
    return setxattr(path.c_str(), SaveMark::kName, stamped.data(), stamped.size(), 0) == 0;
}

// The local time zone made Sydney's for the lifetime of the object.
class SydneyTime {
public:
    SydneyTime()
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", kSydney, 1);
        tzset();
    }
    ~SydneyTime()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    SydneyTime(const SydneyTime&) = delete;
    SydneyTime& operator=(const SydneyTime&) = delete;

private:
    std::optional<std::string> m_old;
};

// What the open of `path` asks where the save `who` began at kStarted left
// the file torn, its old version whole in the file's tail.
inline CString AskedOfKilledSave(const CString& path, const CString& who)
{
    return "The last save of " + path
           + " did not finish: the file may hold part of the new version and part of the old one, and still look "
             "whole.\n\nThat save was begun by "
           + who + " on " + kStartedShown
           + ".\n\nThe file keeps its old version inside it, as it was before that save.\n\n"
             "Yes: open the file as it is now.\n"
             "No: open the file as it was before that save; saving it then makes the file whole again.\n"
             "Cancel: open nothing.";
}

}   // namespace openedafterkilledsave
