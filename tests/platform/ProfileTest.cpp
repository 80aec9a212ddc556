#include "platform/Profile.h"

#include <cstdint>
#include <gtest/gtest.h>

TEST(Profile, ValuesBySectionAndEntry)
{
    MemoryProfile p;
    EXPECT_EQ(p.GetString("User Preferences", "Confirm Exit", "2"), "2");   // missing: the default
    EXPECT_EQ(p.GetString("User Preferences", "Tool Tips"), "");
    EXPECT_TRUE(p.WriteString("User Preferences", "Confirm Exit", "1"));
    EXPECT_EQ(p.GetString("User Preferences", "Confirm Exit", "2"), "1");
    EXPECT_EQ(p.GetString("Settings", "Confirm Exit", "2"), "2");   // sections are apart
    // An empty stored string is a value, not a missing one.
    EXPECT_TRUE(p.WriteString("User Preferences", "Tool Tips", ""));
    EXPECT_EQ(p.GetString("User Preferences", "Tool Tips", "x"), "");

    EXPECT_EQ(p.GetInt("Settings", "X", -1), -1);
    EXPECT_TRUE(p.WriteInt("Settings", "X", 120));
    EXPECT_TRUE(p.WriteInt("Settings", "Y", -40));
    EXPECT_EQ(p.GetInt("Settings", "X", -1), 120);
    EXPECT_EQ(p.GetInt("Settings", "Y", 0), -40);

    // Names compare without regard to case, as registry names do.
    EXPECT_EQ(p.GetInt("SETTINGS", "x", 0), 120);
    EXPECT_TRUE(p.WriteString("user preferences", "CONFIRM EXIT", "2"));
    EXPECT_EQ(p.GetString("User Preferences", "Confirm Exit"), "2");

    // Text keeps every byte (Windows-1252 folders and names).
    EXPECT_TRUE(p.WriteString("User Preferences", "Sender Name", "Caf\xe9 \x93Q\x94"));
    EXPECT_EQ(p.GetString("User Preferences", "Sender Name"), "Caf\xe9 \x93Q\x94");
}

TEST(Profile, BinaryValuesKeepEveryByte)
{
    MemoryProfile p;
    std::string bytes = "junk";
    EXPECT_FALSE(p.GetBinary("ListCtrls", "1045", bytes));
    EXPECT_TRUE(bytes.empty());

    // A header state as the lists store it: int32 count, then the widths, little-endian.
    std::string state;
    for (int32_t v : {3, 90, 0, 250}) {
        const uint32_t u = uint32_t(v);
        for (int k = 0; k < 4; ++k)
            state += char((u >> (8 * k)) & 0xFF);
    }
    ASSERT_EQ(state.size(), 16u);
    EXPECT_TRUE(p.WriteBinary("ListCtrls", "1045", state));
    EXPECT_TRUE(p.GetBinary("ListCtrls", "1045", bytes));
    EXPECT_EQ(bytes, state);
    EXPECT_TRUE(p.WriteBinary("ListCtrls", "1010", std::string()));
    EXPECT_TRUE(p.GetBinary("ListCtrls", "1010", bytes));   // present but empty
    EXPECT_TRUE(bytes.empty());
}

TEST(Profile, TypesAndRemoval)
{
    MemoryProfile p;
    p.WriteString("Settings", "X", "12");
    EXPECT_EQ(p.GetInt("Settings", "X", 7), 7);   // a string is no int
    p.WriteInt("Settings", "X", 12);              // a write replaces the value and its type
    EXPECT_EQ(p.GetInt("Settings", "X", 7), 12);
    EXPECT_EQ(p.GetString("Settings", "X", "d"), "d");
    std::string bytes;
    EXPECT_FALSE(p.GetBinary("Settings", "X", bytes));

    EXPECT_TRUE(p.Has("settings", "x"));
    EXPECT_TRUE(p.RemoveEntry("Settings", "X"));
    EXPECT_FALSE(p.RemoveEntry("Settings", "X"));
    EXPECT_FALSE(p.Has("Settings", "X"));

    // Section "a" entry "bc" and section "ab" entry "c" stay apart.
    p.WriteString("a", "bc", "1");
    p.WriteString("ab", "c", "2");
    EXPECT_EQ(p.GetString("a", "bc"), "1");
    EXPECT_EQ(p.GetString("ab", "c"), "2");

    p.failWrites = true;
    EXPECT_FALSE(p.WriteString("a", "bc", "3"));
    EXPECT_FALSE(p.WriteInt("a", "n", 3));
    EXPECT_FALSE(p.WriteBinary("a", "b", "3"));
    EXPECT_EQ(p.GetString("a", "bc"), "1");
    EXPECT_EQ(p.Size(), 2u);
}

TEST(Profile, InstalledProfileAndShortcuts)
{
    MemoryProfile* outer = nullptr;
    {
        ScopedMemoryProfile scoped;
        outer = &scoped.profile;
        EXPECT_EQ(&GetProfile(), outer);
        EXPECT_EQ(GetProfileString("User Preferences", "Check Updates", "2"), "2");
        EXPECT_EQ(GetProfileString("User Preferences", "Check Updates"), "");   // null default
        EXPECT_TRUE(WriteProfileString("User Preferences", "Check Updates", "1"));
        EXPECT_EQ(scoped.profile.GetString("User Preferences", "Check Updates"), "1");
        EXPECT_TRUE(WriteProfileInt("Settings", "Y", 300));
        EXPECT_EQ(GetProfileInt("Settings", "Y", 0), 300);
        EXPECT_TRUE(WriteProfileBinary("ListCtrls", "1072", std::string("\x01\0\0\0", 4)));
        std::string b;
        EXPECT_TRUE(GetProfileBinary("ListCtrls", "1072", b));
        EXPECT_EQ(b.size(), 4u);
        {
            ScopedMemoryProfile inner;
            EXPECT_EQ(GetProfileInt("Settings", "Y", 0), 0);   // a fresh store
        }
        EXPECT_EQ(&GetProfile(), outer);
        EXPECT_EQ(GetProfileInt("Settings", "Y", 0), 300);
    }
    // Back to the built-in store, which the scoped writes never touched.
    EXPECT_NE(&GetProfile(), outer);
    EXPECT_EQ(GetProfileInt("Settings", "Y", -5), -5);

    MemoryProfile mine;
    InstallProfile(&mine);
    WriteProfileString("s", "e", "v");
    EXPECT_EQ(mine.GetString("s", "e"), "v");
    InstallProfile(nullptr);
    EXPECT_NE(&GetProfile(), &mine);
}
