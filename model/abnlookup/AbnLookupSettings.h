// Where and how ABN Lookup reaches the Australian Business Register's web
// service.  Every value is a setting in the section "ABN Lookup" of the
// program's registry key, with the public service as the default:
//
//   "Scheme"               "https" (nothing else is accepted)
//   "Host"                 "abr.business.gov.au"
//   "Port"                 443
//   "Authentication GUID"  the program's GUID for the service
//   "Connect Timeout"      15 (seconds)
//   "Total Timeout"        60 (seconds)
//
// The GUID is sent in the request body only.  It is never shown, logged or put
// into an error text: every text that leaves a search goes through Scrub.
#pragma once

#include "platform/CString.h"

class CAbnLookupSettings {
public:
    static constexpr const char* kSection = "ABN Lookup";
    static constexpr const char* kDefaultScheme = "https";
    static constexpr const char* kDefaultHost = "abr.business.gov.au";
    static constexpr int kDefaultPort = 443;
    static constexpr const char* kDefaultGuid = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";
    static constexpr int kDefaultConnectTimeout = 15;
    static constexpr int kDefaultTotalTimeout = 60;
    // Largest reply read; a longer one fails the search.
    static constexpr size_t kMaxReplyBytes = 4u * 1024u * 1024u;

    CString m_strScheme = kDefaultScheme;
    CString m_strHost = kDefaultHost;
    int m_nPort = kDefaultPort;
    CString m_strGuid = kDefaultGuid;
    int m_nConnectTimeout = kDefaultConnectTimeout;   // seconds
    int m_nTotalTimeout = kDefaultTotalTimeout;       // seconds
    // Tests only: a CA file trusted in addition to the system's.  Never read
    // from the settings; verification of peer and host stays on regardless.
    CString m_strCaFile;

    // Tests only: the CA file that Load puts into m_strCaFile ("" for none).
    static void SetCaFileForTests(const CString& path);

    // The stored settings; a missing, empty or out-of-range value gives its
    // default (port 1 to 65535, time-outs 1 to 600 seconds).
    static CAbnLookupSettings Load();

    // "" when the settings can be used, else the reason as the user reads it
    // (only https; a host of letters, digits, '.', '-' or an IPv4 address).
    CString Problem() const;

    // "https://abr.business.gov.au:443" + path.
    CString Url(const CString& path) const;

    // The text with every occurrence of the GUID replaced by "(GUID)".
    CString Scrub(const CString& text) const;
};
