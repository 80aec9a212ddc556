/*
 * Reads the ABN Lookup settings from the profile section, checks them, builds the service URL and
 * hides the GUID in texts that go out. Load replaces a missing, empty or out-of-range value with
 * its default; Problem then judges the result, and Url and Scrub use the loaded values.
 */
#include "model/abnlookup/AbnLookupSettings.h"

#include "platform/Profile.h"

namespace {

bool IsHostChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

int IntSetting(const char* entry, int def, int low, int high)
{
    // A stored value out of range falls back to the default instead of being clamped: a port of
    // 70000 gives 443, not 65535.
    const int value = GetProfileInt(CAbnLookupSettings::kSection, entry, def);
    return value >= low && value <= high ? value : def;
}

CString TextSetting(const char* entry, const char* def)
{
    CString value = GetProfileString(CAbnLookupSettings::kSection, entry);
    // Trimmed first, so a value of only blanks counts as missing and takes the default.
    value.Trim();
    return value.IsEmpty() ? CString(def) : value;
}

CString& TestCaFile()
{
    // Kept for every later Load until changed; it starts empty, so Load leaves m_strCaFile empty
    // unless a test has set it.
    static CString path;
    return path;
}

}   // namespace

void CAbnLookupSettings::SetCaFileForTests(const CString& path)
{
    TestCaFile() = path;
}

CAbnLookupSettings CAbnLookupSettings::Load()
{
    CAbnLookupSettings s;
    s.m_strCaFile = TestCaFile();
    s.m_strScheme = TextSetting("Scheme", kDefaultScheme);
    s.m_strHost = TextSetting("Host", kDefaultHost);
    s.m_nPort = IntSetting("Port", kDefaultPort, 1, 65535);
    s.m_strGuid = TextSetting("Authentication GUID", kDefaultGuid);
    s.m_nConnectTimeout = IntSetting("Connect Timeout", kDefaultConnectTimeout, 1, 600);
    s.m_nTotalTimeout = IntSetting("Total Timeout", kDefaultTotalTimeout, 1, 600);
    return s;
}

CString CAbnLookupSettings::Problem() const
{
    if (m_strScheme.CompareNoCase("https") != 0)
        return "ABN Lookup connects over https only. Check the \"Scheme\" value of the ABN Lookup settings.";
    // Host rules: 1 to 253 characters, not starting with '-' or '.', and each character a letter,
    // digit, '.' or '-'; an empty host fails before the loop, and the first character is read only
    // when there is one.
    bool hostOk = !m_strHost.IsEmpty() && m_strHost.GetLength() <= 253 && m_strHost[0] != '-' && m_strHost[0] != '.';
    for (char c : m_strHost.View())
        hostOk = hostOk && IsHostChar(c);
    if (!hostOk)
        return "The host name of the ABN Lookup settings is not a valid host name.";
    if (m_nPort < 1 || m_nPort > 65535)
        return "The port of the ABN Lookup settings is not a valid port number.";
    return CString();
}

CString CAbnLookupSettings::Url(const CString& path) const
{
    // The scheme is written as https here, the only one Problem allows.
    return CString::Formatted("https://%s:%d", m_strHost.GetString(), m_nPort) + path;
}

CString CAbnLookupSettings::Scrub(const CString& text) const
{
    // compared without regard to case: a service may echo the GUID in capitals
    if (m_strGuid.IsEmpty())
        return text;
    // Both copies are lowered once and searched; the offsets found in the lowered text are used to
    // copy from the original, so the text outside each match keeps its case.
    CString lowerText = text;
    lowerText.MakeLower();
    CString lowerGuid = m_strGuid;
    lowerGuid.MakeLower();
    CString out;
    int from = 0;
    for (int at = lowerText.Find(lowerGuid, 0); at >= 0; at = lowerText.Find(lowerGuid, from)) {
        out += text.Mid(from, at - from);
        out += "(GUID)";
        // The search goes on after the match, so matches do not overlap: with the GUID written G,
        // "xGyG" becomes "x(GUID)y(GUID)".
        from = at + lowerGuid.GetLength();
    }
    out += text.Mid(from);
    return out;
}
