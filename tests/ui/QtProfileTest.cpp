// The profile on Qt's settings store: values kept under the application's
// subkey and section, read back with their types.
#include "ui/QtProfile.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QtProfileTest, ValuesRoundTripUnderTheApplicationKey)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quillon6.ini"));
    {
        QtSettingsProfile profile(ini);
        EXPECT_EQ(profile.GetString("User Preferences", "Confirm Exit", "2"), "2");   // missing: default
        EXPECT_TRUE(profile.WriteString("User Preferences", "Path Saved Files", "/home/u/Documents/Quillon"));
        EXPECT_TRUE(profile.WriteInt("Settings", "X", -12));
        EXPECT_TRUE(profile.WriteBinary("ListCtrls", "Widths", std::string("\x01\x00\xff", 3)));
    }
    QtSettingsProfile profile(ini);
    EXPECT_EQ(profile.GetString("User Preferences", "Path Saved Files"), "/home/u/Documents/Quillon");
    EXPECT_EQ(profile.GetInt("Settings", "X", 0), -12);
    EXPECT_EQ(profile.GetInt("Settings", "Y", 7), 7);
    std::string bytes;
    ASSERT_TRUE(profile.GetBinary("ListCtrls", "Widths", bytes));
    EXPECT_EQ(bytes, std::string("\x01\x00\xff", 3));
    EXPECT_FALSE(profile.GetBinary("ListCtrls", "None", bytes));
    EXPECT_TRUE(profile.RemoveEntry("Settings", "X"));
    EXPECT_FALSE(profile.RemoveEntry("Settings", "X"));

    QSettings raw(ini, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Quillon/User Preferences/Path Saved Files")).toString(),
              QStringLiteral("/home/u/Documents/Quillon"));
}
