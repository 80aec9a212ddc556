// The latest-version check: one GET of the maker's version page, whose body is
// the newest version number as text (for example "6.0.0.2"), and the three places
// that run it (the About box, Help > Check For Update, and start-up).
//
// Certificates are checked, the reply must come with a 2xx status, the body is
// capped in size and trimmed of surrounding white space, and only a reply that
// is a version number is compared - never a number left over from an earlier
// check or an opened report.  Versions compare part by part, so "6.0.0.10" is
// newer than "6.0.0.9" and "6.0.1.0" newer than "6.0.0.10".
#pragma once

#include "model/program/VersionText.h"
#include "platform/CString.h"

#include <cstddef>
#include <vector>

// Largest body accepted from the version page; a longer reply fails the check.
constexpr size_t kMaxVersionReplyBytes = 4096;

class CUpdateCheck {
public:
    CString m_strUrl;   // address of the version page

    // The GET, through the installed HTTP service.  True when the page answered with a version number of four parts
    // ("6.0.0.2", "6.0.0.10"): then
    // g_strLatestVersion holds it (trimmed) and g_nLatestVersion its number.
    // False on any failure (no start, no answer, a status other than 2xx, an
    // oversized reply, a reply that is not a version number), after showing its
    // message and setting g_bUpdateCheckFailed to 1, so that no caller compares.
    // A host that cannot be resolved or reached shows kNoConnectionText, every
    // other failure of the exchange kServerErrorText.
    bool GetLatestVersion();

    // What the last GetLatestVersion saw, for the record.
    int m_nCurlCode = 0;      // the transfer library's code (HttpReply::transportCode)
    long m_nHttpStatus = 0;   // HTTP status of the reply, 0 when none came
    CString m_strReply;       // the body as received
};

// The address of the version page in use: the "Version Page" web setting when one
// is stored, else g_strUrlVersionCheck.
CString VersionPageAddress();

// Connection test and GET; results in g_bUpdateCheckFailed, g_strLatestVersion and
// g_nLatestVersion.
void FetchLatestVersion();

// The About box's "Check for Update" button.
void AboutCheckForUpdate();
// Help > "Check For Update".
void HelpMenuCheckForUpdate();
// The start-up check itself (run only when "Check Updates" is "2").
void CheckForUpdateAtStartup(const CString& productVersion);
// Start-up step: runs the check when the "Check Updates" preference is exactly "2";
// otherwise makes no request and only keeps the running version in g_strRunVersion.
void StartupVersionCheck(const CString& productVersion);

// Message texts, as the user sees them.
extern const char* const kNoConnectionText;
extern const char* const kServerErrorText;
extern const char* const kVersionNotIntegerText;
