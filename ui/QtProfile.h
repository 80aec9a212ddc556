// The profile kept in Qt's settings store under the organisation "Borsley" and
// the key "Quillon6", application subkey "Quillon": the registry on Windows, an
// INI file elsewhere (~/.config/Borsley/Quillon6.ini).
#pragma once

#include "platform/Profile.h"

#include <QString>
#include <memory>

class QSettings;

class QtSettingsProfile : public IProfile {
public:
    QtSettingsProfile();                                  // the user's own store
    explicit QtSettingsProfile(const QString& iniFile);   // a given INI file (tests)
    ~QtSettingsProfile() override;

    CString GetString(const CString& section, const CString& entry, const CString& def = CString()) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;
    int GetInt(const CString& section, const CString& entry, int def) override;
    bool WriteInt(const CString& section, const CString& entry, int value) override;
    bool GetBinary(const CString& section, const CString& entry, std::string& bytes) override;
    bool WriteBinary(const CString& section, const CString& entry, const std::string& bytes) override;
    bool RemoveEntry(const CString& section, const CString& entry) override;

    QString FileName() const;

private:
    QString Key(const CString& section, const CString& entry) const;
    bool Flush();
    std::unique_ptr<QSettings> m_settings;
};
