#include "ui/QtProfile.h"

#include "ui/Look.h"

#include <QSettings>

QtSettingsProfile::QtSettingsProfile()
{
#ifdef Q_OS_WIN
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Borsley"),
                                             QStringLiteral("Quillon6"));
#else
    m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Borsley"),
                                             QStringLiteral("Quillon6"));
#endif
}

QtSettingsProfile::QtSettingsProfile(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
}

QtSettingsProfile::~QtSettingsProfile() = default;

QString QtSettingsProfile::FileName() const
{
    return m_settings->fileName();
}

QString QtSettingsProfile::Key(const CString& section, const CString& entry) const
{
    // the application's subkey, then the section, then the value
    return QStringLiteral("Quillon/") + ToQt(section) + QLatin1Char('/') + ToQt(entry);
}

bool QtSettingsProfile::Flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

namespace {

bool IsUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool HasNonAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

}   // namespace

// The values kept here are folder and file paths (and plain ASCII settings).  A
// path's bytes are the system's UTF-8 and are stored as the text they spell;
// bytes that are not UTF-8 are stored as they are.  Older settings files hold
// paths whose UTF-8 bytes were each taken for a Windows-1252 character
// ("Ã¼" for "ü"): such a text reads back as the bytes it was made from.
CString QtSettingsProfile::GetString(const CString& section, const CString& entry, const CString& def)
{
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return def;
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return CString(std::string(b.constData(), size_t(b.size())));
    }
    const QString text = v.toString();
    const CString asWindows = FromQt(text);
    const QByteArray windowsBytes(asWindows.View().data(), qsizetype(asWindows.View().size()));
    if (ToQt(asWindows) == text && HasNonAscii(windowsBytes) && IsUtf8(windowsBytes))
        return asWindows;   // the older, double-encoded form
    const QByteArray utf8 = text.toUtf8();
    return CString(std::string(utf8.constData(), size_t(utf8.size())));
}

bool QtSettingsProfile::WriteString(const CString& section, const CString& entry, const CString& value)
{
    const QByteArray bytes(value.View().data(), qsizetype(value.View().size()));
    if (IsUtf8(bytes))
        m_settings->setValue(Key(section, entry), QString::fromUtf8(bytes));
    else
        m_settings->setValue(Key(section, entry), bytes);
    return Flush();
}

int QtSettingsProfile::GetInt(const CString& section, const CString& entry, int def)
{
    const QVariant v = m_settings->value(Key(section, entry));
    bool ok = false;
    const int n = v.toInt(&ok);
    return v.isValid() && ok ? n : def;
}

bool QtSettingsProfile::WriteInt(const CString& section, const CString& entry, int value)
{
    m_settings->setValue(Key(section, entry), value);
    return Flush();
}

bool QtSettingsProfile::GetBinary(const CString& section, const CString& entry, std::string& bytes)
{
    bytes.clear();
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return false;
    const QByteArray b = v.toByteArray();
    bytes.assign(b.constData(), size_t(b.size()));
    return true;
}

bool QtSettingsProfile::WriteBinary(const CString& section, const CString& entry, const std::string& bytes)
{
    m_settings->setValue(Key(section, entry), QByteArray(bytes.data(), qsizetype(bytes.size())));
    return Flush();
}

bool QtSettingsProfile::RemoveEntry(const CString& section, const CString& entry)
{
    const QString key = Key(section, entry);
    const bool existed = m_settings->contains(key);
    m_settings->remove(key);
    Flush();
    return existed;
}
