// A file that another program shortens or rewrites while a reader has it open:
// as soon as a reader has opened and mapped a file (platform/MappedFile.h), a
// second thread cuts the file to a given size, or writes other bytes over it,
// and is done before the reader reads from it.  Without a guard, touching the
// lost pages of a cut file would end the process with a bus error; a file
// rewritten to the same length reads as whole, only with other bytes.  Or
// another program keeps writing the file while a reader opens it.
#pragma once

#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace shortened {

// Runs `change` on the path of every file opened, from a second thread, while
// the reader waits for it.
class ScopedChangeOnOpen {
public:
    explicit ScopedChangeOnOpen(std::function<void(const std::string& path)> change) : m_change(std::move(change))
    {
        CMappedFile::SetOpenHookForTests([this](const CString& path) {
            const std::string name = path.GetString();
            std::thread other([&] { m_change(name); });
            other.join();
            ++cuts;
        });
    }
    virtual ~ScopedChangeOnOpen() { CMappedFile::SetOpenHookForTests({}); }
    ScopedChangeOnOpen(const ScopedChangeOnOpen&) = delete;
    ScopedChangeOnOpen& operator=(const ScopedChangeOnOpen&) = delete;

    int cuts = 0;   // files changed

private:
    std::function<void(const std::string& path)> m_change;
};

// Cuts the file to `size` bytes; `size` < 0 cuts that many bytes off the end
// instead.
class ScopedShortenOnOpen : public ScopedChangeOnOpen {
public:
    explicit ScopedShortenOnOpen(off_t size)
        : ScopedChangeOnOpen([size](const std::string& name) {
              off_t to = size;
              if (size < 0) {
                  struct stat st {};
                  ASSERT_EQ(::stat(name.c_str(), &st), 0);
                  to = st.st_size + size;
              }
              EXPECT_EQ(::truncate(name.c_str(), to), 0) << name;
          })
    {
    }
};

// Truncates the file and writes `bytes` in its place, as a program that saves
// in place: the same file, of the same length when `bytes` are as long.
class ScopedRewriteOnOpen : public ScopedChangeOnOpen {
public:
    explicit ScopedRewriteOnOpen(std::string bytes)
        : ScopedChangeOnOpen([bytes = std::move(bytes)](const std::string& name) {
              std::ofstream out(name, std::ios::binary | std::ios::trunc);
              out << bytes;
              out.close();
              EXPECT_TRUE(out) << name;
          })
    {
    }
};

// One way a file is damaged while it is read, for a table of cases: cut to
// its first page (the pages after it are gone while the file is mapped), cut
// by ten bytes at its end, or rewritten to the same length with `rewritten`.
struct ReadDamage {
    const char* what;
    off_t cut;   // 0: rewritten instead
};
inline const ReadDamage kReadDamages[] = {
    {"cut to its first page", 4096},
    {"cut by ten bytes", -10},
    {"rewritten to the same length", 0},
};
inline std::unique_ptr<ScopedChangeOnOpen> DamageOnOpen(const ReadDamage& damage, const std::string& rewritten)
{
    if (damage.cut != 0)
        return std::make_unique<ScopedShortenOnOpen>(damage.cut);
    return std::make_unique<ScopedRewriteOnOpen>(rewritten);
}

// Another program that keeps writing a file, on a file system whose stamps are
// whole seconds (CMappedFile::SetStampStepForTests): from a second thread, the
// file is written every fifth of a second, the first time before the
// constructor returns, until the end of the scope.  Its stamps never get old
// enough to tell a later write from.  As a hang guard the writer gives up
// after a minute, so that a reader that waits for it still ends (GaveUp()).
class ScopedKeptWriting {
public:
    // Each write appends a line; or writes the file's first byte over itself,
    // as a program that writes its file in place.
    enum class Way { Append, InPlace };

    explicit ScopedKeptWriting(std::string path, Way way = Way::Append) : m_path(std::move(path)), m_way(way)
    {
        CMappedFile::SetStampStepForTests(2000000000);
        WriteOnce();
        m_thread = std::thread([this] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                if (std::chrono::steady_clock::now() >= giveUp) {
                    m_gaveUp = true;
                    return;
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(200));
                if (!m_stop)
                    WriteOnce();
            }
        });
    }
    ~ScopedKeptWriting()
    {
        Stop();
        CMappedFile::SetStampStepForTests(0);
    }
    // The writer stops; the stamps still count as whole seconds.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    ScopedKeptWriting(const ScopedKeptWriting&) = delete;
    ScopedKeptWriting& operator=(const ScopedKeptWriting&) = delete;

    // The writer stopped at its hang guard: the reader waited for it.
    bool GaveUp()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gaveUp;
    }

private:
    void WriteOnce()
    {
        const int fd = ::open(m_path.c_str(), m_way == Way::Append ? O_WRONLY | O_APPEND : O_RDWR);
        ASSERT_GE(fd, 0) << m_path;
        if (m_way == Way::Append) {
            EXPECT_EQ(::write(fd, "more\n", 5), 5);
        } else {
            char first = 0;
            EXPECT_EQ(::pread(fd, &first, 1, 0), 1);
            EXPECT_EQ(::pwrite(fd, &first, 1, 0), 1);
        }
        ::close(fd);
    }

    std::string m_path;
    Way m_way;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_gaveUp = false;
    std::thread m_thread;
};

}   // namespace shortened
