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

TEST(QtProfileTest, NonAsciiPathsAreStoredAsTheTextTheySpell)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Quillon6.ini"));
    const CString utf8Path("/home/Zo\xC3\xAB/Documents/\xE6\x97\xA5\xE6\x9C\xAC");   // Zoë, 日本
    const QString spelled = QStringLiteral("/home/Zo\u00EB/Documents/\u65E5\u672C");
    const CString notUtf8("/srv/caf\xE9/\xFF.quillon");
    {
        QtSettingsProfile profile(ini);
        EXPECT_TRUE(profile.WriteString("User Preferences", "Path Saved Files", utf8Path));
        EXPECT_TRUE(profile.WriteString("User Preferences", "Path PDF Advices", notUtf8));
    }
    {
        // any other reader of the file sees the folder's own name
        QSettings raw(ini, QSettings::IniFormat);
        EXPECT_EQ(raw.value(QStringLiteral("Quillon/User Preferences/Path Saved Files")).toString(), spelled);
    }
    {
        QtSettingsProfile profile(ini);
        EXPECT_EQ(profile.GetString("User Preferences", "Path Saved Files"), utf8Path);
        EXPECT_EQ(profile.GetString("User Preferences", "Path PDF Advices"), notUtf8);   // bytes as given
    }

    // an older file holds each UTF-8 byte as a Windows-1252 character
    {
        QSettings raw(ini, QSettings::IniFormat);
        raw.setValue(QStringLiteral("Quillon/User Preferences/Path Saved Files"),
                     QStringLiteral("/home/Zo\u00C3\u00AB/Documents/\u00E6\u2014\u00A5\u00E6\u0153\u00AC"));
        // and a name in the new form that only looks like Windows-1252 text
        raw.setValue(QStringLiteral("Quillon/User Preferences/Path PayerList File"), QStringLiteral("/srv/caf\u00E9"));
    }
    QtSettingsProfile profile(ini);
    EXPECT_EQ(profile.GetString("User Preferences", "Path Saved Files"), utf8Path);
    EXPECT_EQ(profile.GetString("User Preferences", "Path PayerList File"), CString("/srv/caf\xC3\xA9"));
}
