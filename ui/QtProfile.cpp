#include "ui/QtProfile.h"

#include "ui/Look.h"

#include <QSettings>

QtSettingsProfile::QtSettingsProfile()
{
#ifdef Q_OS_WIN
    m_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                             QStringLiteral("Borsley"), QStringLiteral("Quillon6"));
#else
    m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Borsley"), QStringLiteral("Quillon6"));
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

CString QtSettingsProfile::GetString(const CString& section, const CString& entry, const CString& def)
{
    const QVariant v = m_settings->value(Key(section, entry));
    if (!v.isValid())
        return def;
    return FromQt(v.toString());
}

bool QtSettingsProfile::WriteString(const CString& section, const CString& entry, const CString& value)
{
    m_settings->setValue(Key(section, entry), ToQt(value));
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
