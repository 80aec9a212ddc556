// A file that another program shortens while a reader has it open: as soon as
// a reader has opened and mapped a file (platform/MappedFile.h), a second
// thread cuts the file to a given size, before the reader has read from it.
// Without a guard, touching the lost pages would end the process with a bus
// error.
#pragma once

#include "platform/MappedFile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace shortened {

class ScopedShortenOnOpen {
public:
    // `size` < 0 cuts that many bytes off the end instead.
    explicit ScopedShortenOnOpen(off_t size)
    {
        CMappedFile::SetOpenHookForTests([this, size](const CString& path) {
            const std::string name = path.GetString();
            std::thread other([&] {
                off_t to = size;
                if (size < 0) {
                    struct stat st {};
                    ASSERT_EQ(::stat(name.c_str(), &st), 0);
                    to = st.st_size + size;
                }
                EXPECT_EQ(::truncate(name.c_str(), to), 0) << name;
            });
            other.join();
            ++cuts;
        });
    }
    ~ScopedShortenOnOpen() { CMappedFile::SetOpenHookForTests({}); }
    ScopedShortenOnOpen(const ScopedShortenOnOpen&) = delete;
    ScopedShortenOnOpen& operator=(const ScopedShortenOnOpen&) = delete;

    int cuts = 0;
};

}   // namespace shortened
