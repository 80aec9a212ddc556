// A file that another program shortens or rewrites while a reader has it open:
// as soon as a reader has opened and mapped a file (platform/MappedFile.h), a
// second thread cuts the file to a given size, or writes other bytes over it,
// and is done before the reader reads from it.  Without a guard, touching the
// lost pages of a cut file would end the process with a bus error; a file
// rewritten to the same length reads as whole, only with other bytes.
#pragma once

#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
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

}   // namespace shortened
