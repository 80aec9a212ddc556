#include "platform/save/SaveMark.h"

#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kLongestMark = 16384;   // a path, a user's name and two numbers

bool NoMarksKept(int err)
{
    return err == ENOTSUP || err == EOPNOTSUPP;
}

CString UserName(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_name)
        return CString(pw.pw_name);
    return CString();
}

// The value of `key` in the lines of `bytes` ("key=value\n" each).
std::optional<std::string> Field(const std::string& bytes, const std::string& key)
{
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            end = bytes.size();
        if (bytes.compare(at, key.size() + 1, key + "=") == 0)
            return bytes.substr(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
    }
    return std::nullopt;
}

bool ParseNumber(const std::optional<std::string>& text, long long& value)
{
    if (!text || text->empty() || text->size() > 19)
        return false;
    value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

}   // namespace

CString SaveMark::Saver() const
{
    if (!user.IsEmpty())
        return CString::FromUtf8(user.View());
    const CString known = UserName(uid);
    return known.IsEmpty() ? CString("user " + std::to_string(uid)) : CString::FromUtf8(known.View());
}

SaveMark SaveMark::Now(const CString& copy)
{
    SaveMark mark;
    mark.copy = copy;
    mark.uid = geteuid();
    mark.user = UserName(mark.uid);
    mark.started = time(nullptr);
    return mark;
}

std::string SaveMark::Bytes() const
{
    return "quillon-unfinished-save=1\ncopy=" + copy.ToStdString() + "\nuid=" + std::to_string(uid)
           + "\nuser=" + user.ToStdString() + "\nstarted=" + std::to_string(static_cast<long long>(started)) + "\n";
}

std::optional<SaveMark> SaveMark::FromBytes(const std::string& bytes)
{
    if (bytes.rfind("quillon-unfinished-save=1\n", 0) != 0)
        return std::nullopt;
    SaveMark mark;
    if (const auto copy = Field(bytes, "copy"); copy && !copy->empty() && copy->find('\0') == std::string::npos)
        mark.copy = CString(*copy);
    long long number = 0;
    if (ParseNumber(Field(bytes, "uid"), number) && number <= 0xffffffffLL)
        mark.uid = uid_t(number);
    if (const auto user = Field(bytes, "user"))
        mark.user = CString(*user);
    if (ParseNumber(Field(bytes, "started"), number))
        mark.started = time_t(number);
    return mark;
}

int SaveMark::SetOn(int fd) const
{
    const std::string bytes = Bytes();
    if (SaveSystem::Calls().fsetxattr(fd, kName, bytes.data(), bytes.size(), 0) != 0)
        return errno;
    return SaveSystem::Sync(fd);
}

int SaveMark::RemoveFrom(int fd)
{
    if (fremovexattr(fd, kName) != 0 && errno != ENODATA)
        return NoMarksKept(errno) ? 0 : errno;
    return SaveSystem::Sync(fd);
}

SaveMark::Found SaveMark::On(int fd, SaveMark& mark)
{
    std::string bytes(kLongestMark, '\0');
    const ssize_t n = fgetxattr(fd, kName, bytes.data(), bytes.size());
    if (n < 0) {
        if (errno == ENODATA)
            return Found::None;
        if (NoMarksKept(errno))
            return Found::NotKept;
        mark = SaveMark();   // one too long, or unreadable: a mark all the same
        return Found::Marked;
    }
    bytes.resize(size_t(n));
    mark = FromBytes(bytes).value_or(SaveMark());
    return Found::Marked;
}
