#include "platform/save/SaveMark.h"

#include "platform/ShownPath.h"
#include "platform/save/SaveSystem.h"
#include "platform/save/SaveText.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kLongestMark = 4096;   // a few numbers and two names: far less
constexpr size_t kLongestName = 200;    // of a login or full name kept in the mark
const char kVersion2[] = "quillon-unfinished-save=2\n";
const char kVersion1[] = "quillon-unfinished-save=1\n";   // the mark of earlier versions (a separate copy)

// The start of `text` of at most kLongestName bytes, not cut inside a
// character of UTF-8, with no line breaks.
std::string Kept(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    if (text.size() <= kLongestName)
        return text;
    size_t end = kLongestName;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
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

// A number of at most 18 digits (so that sums of two stay far from overflow).
bool ParseNumber(const std::optional<std::string>& text, std::int64_t& value)
{
    if (!text || text->empty() || text->size() > 18)
        return false;
    value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool ParseHex(const std::optional<std::string>& text, std::uint64_t& value)
{
    if (!text || text->size() != 16)
        return false;
    value = 0;
    for (const char c : *text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | std::uint64_t(digit);
    }
    return true;
}

const char* PhaseName(SaveMark::Phase phase)
{
    switch (phase) {
    case SaveMark::Phase::Copying:
        return "copying";
    case SaveMark::Phase::Copied:
        return "copied";
    case SaveMark::Phase::Written:
        return "written";
    }
    return "copying";
}

}   // namespace

SaveMark SaveMark::Begin(std::int64_t oldLength, std::int64_t newLength, std::int64_t copyAt)
{
    SaveMark mark;
    mark.oldLength = oldLength;
    mark.newLength = newLength;
    mark.copyAt = copyAt;
    mark.uid = geteuid();
    std::string login, name;
    AccountOf(mark.uid, login, name);
    mark.login = CString(Kept(login));
    mark.name = CString(Kept(name));
    mark.started = time(nullptr);
    return mark;
}

CString SaveMark::Saver() const
{
    // the system's name for the user first: a mark may be written by anyone
    // who may write the file; the names it holds serve where the system
    // knows no such user (a share of another machine's)
    if (std::string login, full; AccountOf(uid, login, full))
        return AccountName(uid);
    for (const CString& held : {name, login})
        if (!held.IsEmpty())
            return ShownPath(held);
    return AccountName(uid);
}

std::string SaveMark::Bytes() const
{
    const auto hex = [](std::uint64_t value) {
        char text[17];
        std::snprintf(text, sizeof text, "%016" PRIx64, value);
        return std::string(text);
    };
    return std::string(kVersion2) + "phase=" + PhaseName(phase) + "\nold-length=" + std::to_string(oldLength)
           + "\nnew-length=" + std::to_string(newLength) + "\ncopy-at=" + std::to_string(copyAt)
           + "\nchecksum=" + hex(checksum) + (newChecksum ? "\nnew-checksum=" + hex(*newChecksum) : std::string())
           + "\nuid=" + std::to_string(uid) + "\nuser=" + login.ToStdString() + "\nname=" + name.ToStdString()
           + "\nstarted=" + std::to_string(static_cast<long long>(started)) + "\n";
}

std::optional<SaveMark> SaveMark::FromBytes(const std::string& bytes)
{
    SaveMark mark;
    std::int64_t number = 0;
    if (ParseNumber(Field(bytes, "uid"), number) && number <= 0xffffffffLL)
        mark.uid = uid_t(number);
    if (const auto user = Field(bytes, "user"))
        mark.login = CString(Kept(*user));
    if (const auto name = Field(bytes, "name"))
        mark.name = CString(Kept(*name));
    if (ParseNumber(Field(bytes, "started"), number))
        mark.started = time_t(number);
    if (bytes.rfind(kVersion1, 0) == 0) {
        mark.legacy = true;
        if (const auto copy = Field(bytes, "copy"); copy && copy->find('\0') == std::string::npos)
            mark.legacyCopy = CString(*copy);
        return mark;
    }
    if (bytes.rfind(kVersion2, 0) != 0)
        return std::nullopt;
    const std::optional<std::string> phase = Field(bytes, "phase");
    if (phase == "copying")
        mark.phase = Phase::Copying;
    else if (phase == "copied")
        mark.phase = Phase::Copied;
    else if (phase == "written")
        mark.phase = Phase::Written;
    else
        return std::nullopt;
    if (!ParseNumber(Field(bytes, "old-length"), mark.oldLength)
        || !ParseNumber(Field(bytes, "new-length"), mark.newLength)
        || !ParseNumber(Field(bytes, "copy-at"), mark.copyAt)
        || (mark.phase != Phase::Copying && !ParseHex(Field(bytes, "checksum"), mark.checksum)))
        return std::nullopt;
    // (a mark of an earlier version of the program records no checksum of
    // the new bytes)
    if (const std::optional<std::string> text = Field(bytes, "new-checksum")) {
        std::uint64_t sum = 0;
        if (!ParseHex(text, sum))
            return std::nullopt;
        mark.newChecksum = sum;
    }
    // the copy lies past the end of both versions
    if (mark.copyAt < mark.oldLength || mark.copyAt < mark.newLength)
        return std::nullopt;
    return mark;
}

int SaveMark::Write(int fd) const
{
    return WriteRaw(fd, Bytes());
}

int SaveMark::WriteRaw(int fd, const std::string& raw)
{
    return SaveSystem::Calls().fsetxattr(fd, kName, raw.data(), raw.size(), 0) == 0 ? 0 : errno;
}

int SaveMark::Remove(int fd)
{
    if (SaveSystem::Calls().fremovexattr(fd, kName) == 0 || errno == ENODATA)
        return 0;
    return errno;
}

SaveMark::Found SaveMark::Read(int fd, std::string& raw)
{
    raw.assign(kLongestMark, '\0');
    const ssize_t n = SaveSystem::Calls().fgetxattr(fd, kName, raw.data(), raw.size());
    if (n < 0) {
        const int err = errno;
        raw.clear();
        if (err == ENODATA)
            return Found::None;
        if (err == ENOTSUP || err == EOPNOTSUPP)
            return Found::NotKept;
        return Found::Marked;   // one too long, or unreadable: a mark all the same
    }
    raw.resize(size_t(n));
    return Found::Marked;
}
