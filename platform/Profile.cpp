/*
 * Keeps settings as values under a section and entry. MemoryProfile holds them in a map whose key
 * joins the two names, folded to lower case, so lookups ignore ASCII case; each value holds a
 * string, an int or bytes. Every free function reaches the profile installed by InstallProfile, or
 * a built-in MemoryProfile when none is installed. ScopedMemoryProfile installs its own profile
 * for its lifetime and then puts back the one it replaced.
 */
#include "platform/Profile.h"

namespace {

// Only A to Z are folded: "Window" and "WINDOW" name the same entry, while bytes outside ASCII
// compare as they are.
std::string Folded(const CString& s)
{
    std::string out = s.ToStdString();
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

MemoryProfile& BuiltIn()
{
    // A function-local static is built on first use, so it is ready even when used during other
    // static initialisation.
    static MemoryProfile profile;
    return profile;
}

IProfile*& Installed()
{
    static IProfile* profile = nullptr;
    return profile;
}

}   // namespace

// ---------------------------------------------------------------- MemoryProfile

std::string MemoryProfile::Key(const CString& section, const CString& entry)
{
    // A NUL cannot occur in either name (both come from C strings), so it separates them.
    return Folded(section) + '\0' + Folded(entry);
}

const MemoryProfile::Value* MemoryProfile::Find(const CString& section, const CString& entry) const
{
    const auto it = m_values.find(Key(section, entry));
    return it == m_values.end() ? nullptr : &it->second;
}

bool MemoryProfile::Has(const CString& section, const CString& entry) const
{
    return Find(section, entry) != nullptr;
}

CString MemoryProfile::GetString(const CString& section, const CString& entry, const CString& def)
{
    const Value* v = Find(section, entry);
    // A value of another type counts as missing: an entry written with WriteInt reads through
    // GetString as `def`.
    const CString* s = v ? std::get_if<CString>(v) : nullptr;
    return s ? *s : def;
}

bool MemoryProfile::WriteString(const CString& section, const CString& entry, const CString& value)
{
    // With failWrites set, every write and removal reports false and leaves the stored values
    // unchanged.
    if (failWrites)
        return false;
    // Assigning through operator[] replaces a value of any type under the same key.
    m_values[Key(section, entry)] = value;
    return true;
}

int MemoryProfile::GetInt(const CString& section, const CString& entry, int def)
{
    const Value* v = Find(section, entry);
    const int* n = v ? std::get_if<int>(v) : nullptr;
    return n ? *n : def;
}

bool MemoryProfile::WriteInt(const CString& section, const CString& entry, int value)
{
    if (failWrites)
        return false;
    m_values[Key(section, entry)] = value;
    return true;
}

bool MemoryProfile::GetBinary(const CString& section, const CString& entry, std::string& bytes)
{
    const Value* v = Find(section, entry);
    const Binary* b = v ? std::get_if<Binary>(v) : nullptr;
    // On a miss, or a value that is not bytes, `bytes` is emptied so the caller sees no stale
    // content.
    if (!b) {
        bytes.clear();
        return false;
    }
    bytes = b->bytes;
    return true;
}

bool MemoryProfile::WriteBinary(const CString& section, const CString& entry, const std::string& bytes)
{
    if (failWrites)
        return false;
    m_values[Key(section, entry)] = Binary{bytes};
    return true;
}

bool MemoryProfile::RemoveEntry(const CString& section, const CString& entry)
{
    if (failWrites)
        return false;
    // Removing an entry that does not exist returns false.
    return m_values.erase(Key(section, entry)) > 0;
}

// ---------------------------------------------------------------- installed profile

IProfile& GetProfile()
{
    IProfile* p = Installed();
    return p ? *p : BuiltIn();
}

void InstallProfile(IProfile* profile)
{
    // The profile is not owned; the caller must keep it alive while it is installed, or install
    // null to go back to the built-in one.
    Installed() = profile;
}

// Scopes restore correctly only when they end in the reverse order of their creation, because each
// one puts back the pointer it saw when it began.
ScopedMemoryProfile::ScopedMemoryProfile() : m_previous(Installed())
{
    InstallProfile(&profile);
}

ScopedMemoryProfile::~ScopedMemoryProfile()
{
    InstallProfile(m_previous);
}

CString GetProfileString(const char* section, const char* entry, const char* def)
{
    return GetProfile().GetString(section, entry, CString(def));
}

bool WriteProfileString(const char* section, const char* entry, const char* value)
{
    return GetProfile().WriteString(section, entry, CString(value));
}

int GetProfileInt(const char* section, const char* entry, int def)
{
    return GetProfile().GetInt(section, entry, def);
}

bool WriteProfileInt(const char* section, const char* entry, int value)
{
    return GetProfile().WriteInt(section, entry, value);
}

bool GetProfileBinary(const char* section, const char* entry, std::string& bytes)
{
    return GetProfile().GetBinary(section, entry, bytes);
}

bool WriteProfileBinary(const char* section, const char* entry, const std::string& bytes)
{
    return GetProfile().WriteBinary(section, entry, bytes);
}
