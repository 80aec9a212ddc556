// The program's settings profile: named values by section, as the Windows program
// kept them in its registry key ("User Preferences", "ListCtrls", "Settings", the
// recent-file list).  The shell installs a store backed by Qt's settings at
// start-up; until then, and in tests, an in-memory store answers.
//
// Section and entry names compare without regard to ASCII case, as registry names
// do.  Values are typed (string, int, binary); the program reads every value with
// the type it writes it with.  Reading a missing value gives the caller's default.
#pragma once

#include "platform/CString.h"

#include <map>
#include <string>
#include <variant>

class IProfile {
public:
    virtual ~IProfile() = default;

    virtual CString GetString(const CString& section, const CString& entry, const CString& def = CString()) = 0;
    virtual bool WriteString(const CString& section, const CString& entry, const CString& value) = 0;
    virtual int GetInt(const CString& section, const CString& entry, int def) = 0;
    virtual bool WriteInt(const CString& section, const CString& entry, int value) = 0;
    // false (and `bytes` emptied) when the value is missing.
    virtual bool GetBinary(const CString& section, const CString& entry, std::string& bytes) = 0;
    virtual bool WriteBinary(const CString& section, const CString& entry, const std::string& bytes) = 0;
    // Removes one value; true when it existed.
    virtual bool RemoveEntry(const CString& section, const CString& entry) = 0;
};

// Values kept in memory.  A value read as another type than the one it holds gives
// the default (as a registry value of another type would), so tests catch a
// mismatched reader.
class MemoryProfile : public IProfile {
public:
    CString GetString(const CString& section, const CString& entry, const CString& def = CString()) override;
    bool WriteString(const CString& section, const CString& entry, const CString& value) override;
    int GetInt(const CString& section, const CString& entry, int def) override;
    bool WriteInt(const CString& section, const CString& entry, int value) override;
    bool GetBinary(const CString& section, const CString& entry, std::string& bytes) override;
    bool WriteBinary(const CString& section, const CString& entry, const std::string& bytes) override;
    bool RemoveEntry(const CString& section, const CString& entry) override;

    bool Has(const CString& section, const CString& entry) const;
    size_t Size() const { return m_values.size(); }
    void Clear() { m_values.clear(); }
    // Makes the next writes fail (returning false, storing nothing), for tests.
    bool failWrites = false;

private:
    struct Binary {
        std::string bytes;
    };
    using Value = std::variant<CString, int, Binary>;
    static std::string Key(const CString& section, const CString& entry);
    const Value* Find(const CString& section, const CString& entry) const;
    std::map<std::string, Value> m_values;
};

// The installed profile; a process-wide MemoryProfile until one is installed.
IProfile& GetProfile();
// Installs a store (not owned; it must outlive its use).  nullptr puts the built-in
// memory store back.
void InstallProfile(IProfile* profile);

// Installs a fresh MemoryProfile for the lifetime of the object and puts the previous
// store back afterwards (tests).
class ScopedMemoryProfile {
public:
    ScopedMemoryProfile();
    ~ScopedMemoryProfile();
    ScopedMemoryProfile(const ScopedMemoryProfile&) = delete;
    ScopedMemoryProfile& operator=(const ScopedMemoryProfile&) = delete;
    MemoryProfile profile;

private:
    IProfile* m_previous;
};

// The framework's shortcuts on the installed profile.  A null `def` reads as "".
CString GetProfileString(const char* section, const char* entry, const char* def = nullptr);
bool WriteProfileString(const char* section, const char* entry, const char* value);
int GetProfileInt(const char* section, const char* entry, int def);
bool WriteProfileInt(const char* section, const char* entry, int value);
bool GetProfileBinary(const char* section, const char* entry, std::string& bytes);
bool WriteProfileBinary(const char* section, const char* entry, const std::string& bytes);
