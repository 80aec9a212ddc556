// The recent-file list: its four entries, newest first, kept in the profile, and
// the shortened form the File menu shows.
#include "model/program/RecentFiles.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RecentFiles, LongEntriesAreShortenedKeepingTheFileName)
{
    struct Case {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/u/short.quillon", "/home/u/short.quillon"},
        {"/home/u/Documents/Quillon/report.quillon", "/.../Quillon/report.quillon"},
        {"/home/u/Documents/Quillon/2024/a.quillon", "/.../Quillon/2024/a.quillon"},
        {"/home/u/Documents/a-name-longer-than-thirty.quillon", "a-name-longer-than-thirty.quillon"},
        {"/home/u/x/abcdefghijklmnopqrstuvw.quillon", "abcdefghijklmnopqrstuvw.quillon"},
        {"/srv/Zo\xC3\xAB/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/r\xC3\xA9sum\xC3\xA9.quillon",
         "/srv/Zo\xC3\xAB/\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9/r\xC3\xA9sum\xC3\xA9.quillon"},   // 29 characters
        {"relative/folders/that/run/on/report.quillon", ".../that/run/on/report.quillon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const CString shown = AbbreviatePath(c.path, kRecentFileDisplayLength);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(RecentFiles, FourEntriesNewestFirstKeptInTheProfile)
{
    ScopedMemoryProfile profile;
    CRecentFileList list;
    int changes = 0;
    list.onChanged = [&changes] { ++changes; };
    for (const char* path : {"/a.quillon", "/b.quillon", "/c.quillon", "/d.quillon", "/e.quillon", ""})
        list.AddToRecentFileList(path);
    EXPECT_EQ(changes, 5);   // an empty path is not an entry
    EXPECT_EQ(list.Entries(), (std::vector<CString>{"/e.quillon", "/d.quillon", "/c.quillon", "/b.quillon"}));
    list.AddToRecentFileList("/c.quillon");   // an entry again moves to the front, once
    EXPECT_EQ(list.Entries(), (std::vector<CString>{"/c.quillon", "/e.quillon", "/d.quillon", "/b.quillon"}));
    list.Remove(3);
    list.Remove(7);   // no such entry: nothing happens
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.GetEntry(3), "");
    EXPECT_EQ(list.GetEntry(-1), "");

    CRecentFileList read;
    read.Load();
    EXPECT_EQ(read.Entries(), list.Entries());
}

}   // namespace
