// Another program saving a file while this one reads it: the texts a read
// shows when the save keeps it out or changes the file under it, a lock that
// another program holds on the file, and a real save in place by another
// process that holds the file's lock until the test lets it write.
#pragma once

#include "platform/CString.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace beingsaved {

// What a read of `path` says when another program's save keeps it out (by
// `saver`, where the file's mark names them).
inline CString InUseText(const CString& path, const CString& saver = "another program")
{
    return "The file " + path + " is being saved by " + saver + ". Nothing was opened: try again in a moment.";
}

// What a read of `path` says when the file changed while it was read.
inline CString ChangedText(const CString& path)
{
    return "The file " + path
           + " changed while it was being read: another program was saving it. Try opening it again.";
}

// What the window of a wait for `path` says (naming `saver`, where the file's
// mark names who saves it).
inline CString WaitText(const CString& path, const CString& saver = CString())
{
    if (!saver.IsEmpty())
        return saver + " is saving the file " + path + ". Waiting for that save to finish...";
    return "Another program is using the file " + path + ". Waiting for it to finish...";
}

// A lock (LOCK_SH or LOCK_EX) that another program holds on the file `path`
// for the life of the object.
class HeldLock {
public:
    HeldLock(const std::string& path, int operation) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_EQ(::flock(m_fd, operation | LOCK_NB), 0) << path;
    }
    ~HeldLock() { ::close(m_fd); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    int m_fd;
};

// Another process that saves `bytes` to the file `path`, which it saves in
// place (a file with a second name, or another user's file where `inChild`
// makes the child a user who may write it; `inChild` runs first in the child,
// and false ends it): once the constructor returns, its save holds the file's
// lock and has written nothing yet; Finish() lets it write and waits until it
// is done.  The child ends at its hang guard after a minute.
class SaveInPlaceElsewhere {
public:
    SaveInPlaceElsewhere(const std::string& path, const std::string& bytes, const std::function<bool()>& inChild = {})
    {
        if (::pipe2(m_ready, O_CLOEXEC) != 0 || ::pipe2(m_go, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::alarm(60);
            if (inChild && !inChild())
                ::_exit(4);
            bool first = true;
            SetAtomicWriteErrorHook([&](AtomicWriteStep step, const CString&) {
                if (step == AtomicWriteStep::Write && first) {
                    first = false;
                    char c = 'L';
                    if (::write(m_ready[1], &c, 1) != 1 || ::read(m_go[0], &c, 1) != 1)
                        ::_exit(3);
                }
                return 0;
            });
            ::_exit(WriteFileAtomically(CString(path), bytes) ? 0 : 1);
        }
        // (the child's ends: a child that ends early is seen to)
        ::close(m_ready[1]);
        ::close(m_go[0]);
        m_ready[1] = m_go[0] = -1;
        char c = 0;
        EXPECT_EQ(::read(m_ready[0], &c, 1), 1) << "the other save took the file's lock";
    }
    ~SaveInPlaceElsewhere()
    {
        Finish();
        for (const int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            if (fd >= 0)
                ::close(fd);
    }
    SaveInPlaceElsewhere(const SaveInPlaceElsewhere&) = delete;
    SaveInPlaceElsewhere& operator=(const SaveInPlaceElsewhere&) = delete;

    // Lets the save write and waits for its end: true when it saved.
    bool Finish()
    {
        if (m_pid <= 0)
            return m_saved;
        const char c = 'G';
        EXPECT_EQ(::write(m_go[1], &c, 1), 1);
        int status = 0;
        const bool ended = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        m_saved = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return m_saved;
    }

private:
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    pid_t m_pid = -1;
    bool m_saved = false;
};

}   // namespace beingsaved
