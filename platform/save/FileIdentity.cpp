/*
 * Builds an open file's identity from fstat, then adds the path the kernel shows for its
 * descriptor under /proc/self/fd.
 */
#include "platform/save/FileIdentity.h"

#include "platform/save/SaveSystem.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

FileIdentity FileIdentity::OfOpen(int fd)
{
    struct stat st {};
    if (fd < 0 || SaveSystem::Calls().fstat(fd, &st) != 0)
        return FileIdentity();
    FileIdentity id = Of(st);
    std::string where(4096, '\0');
    const ssize_t n = SaveSystem::Calls().readlinkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(),
                                                     where.data(), where.size());
    // A result that fills the buffer may be cut short, and one not starting with '/' (a pipe or
    // socket) names no path, so `where` stays empty.
    if (n > 0 && size_t(n) < where.size() && where[0] == '/') {
        where.resize(size_t(n));
        id.where = CString(where);
    }
    return id;
}
