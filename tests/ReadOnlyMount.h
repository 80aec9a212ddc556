// A folder made a read-only disk: the folder is mounted over itself (a bind
// mount) and that mount made read-only, so that every write under it fails as
// on a disk mounted read-only (EROFS).  Only the superuser can mount, so tests
// that need it skip themselves where it cannot be made.  The mount is made in
// a mount namespace of this thread's own (which the threads it starts share),
// so that no other program sees it and it goes with the process even when a
// test ends badly; it is taken off when the object goes.
#pragma once

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::string folder) : m_folder(std::move(folder))
    {
        if (geteuid() != 0) {
            m_whyNot = "only the superuser can mount a folder read-only";
            return;
        }
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            m_whyNot = std::string("no mount namespace of its own: ") + std::strerror(errno);
            return;
        }
        if (mount(m_folder.c_str(), m_folder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            m_whyNot = std::string("cannot mount the folder: ") + std::strerror(errno);
            return;
        }
        if (mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_whyNot = std::string("cannot make the mount read-only: ") + std::strerror(errno);
            umount2(m_folder.c_str(), MNT_DETACH);
            return;
        }
        m_mounted = true;
    }
    ~ReadOnlyMount()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Mounted() const { return m_mounted; }
    // Why the folder could not be made read-only (for the test's skip).
    const std::string& WhyNot() const { return m_whyNot; }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_whyNot;
};
