#include "app/UpdateCheck.h"

#include "model/program/HelpPages.h"
#include "model/program/VersionText.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

#include <memory>

const char* const kNoConnectionText = "Unable to check for updates\nas there is no Internet connection available.";
const char* const kServerErrorText =
    "An error has occurred while trying to retrieve the latest version number from the Server.";
const char* const kVersionNotIntegerText = "Version number does not convert to a valid integer.";

namespace {

void FailCheck(const char* text)
{
    g_bUpdateCheckFailed = 1;
    AfxMessageBox(text, MB_OK);
}

// The running version as the checks use it: g_nRunVersion by the number rule
// (kept for other lengths), and whether the text can be compared at all.
bool PrepareRunVersion()
{
    const int len = g_strProductVersion.GetLength();
    if (len == 7 || len == 8)
        g_nRunVersion = VersionTextToNumber(g_strProductVersion);
    return IsVersionText(g_strProductVersion);
}

bool LatestIsNewer()
{
    return CompareVersionTexts(g_strLatestVersion, g_strProductVersion) > 0;
}

}   // namespace

bool CUpdateCheck::GetLatestVersion()
{
    auto wait = std::make_unique<CWaitCursor>();   // ends before any message is shown
    m_nCurlCode = 0;
    m_nHttpStatus = 0;
    m_strReply.Empty();

    HttpRequest request;
    request.url = m_strUrl;
    request.connectTimeoutSeconds = g_nConnectTimeout;
    request.totalTimeoutSeconds = g_nTransferTimeout;
    request.maxReplyBytes = kMaxVersionReplyBytes;
    const HttpReply reply = GetServices().http->Send(request);
    wait.reset();

    m_nCurlCode = reply.transportCode;
    m_nHttpStatus = reply.status;
    m_strReply = CString(reply.body);

    if (!reply.Succeeded()) {
        // a host that cannot be resolved or reached is a machine without a
        // connection, whatever its network interfaces said; anything else is the
        // server's failure
        const bool offline = reply.outcome == HttpReply::Outcome::Failed && reply.unreachable;
        FailCheck(offline ? kNoConnectionText : kServerErrorText);
        return false;
    }

    // the version text alone, without surrounding blanks or line ends; a NUL byte
    // ends the text as it always has
    CString version(reply.body.c_str());
    version.Trim(" \t\r\n\f\v");
    // the page gives all four parts of the version ("6.0.0.2"); a lone number such
    // as an error code is no version
    std::vector<long> parts;
    if (!ParseVersionText(version, parts) || parts.size() != 4) {
        FailCheck(kVersionNotIntegerText);
        return false;
    }
    g_strLatestVersion = version;
    const int len = version.GetLength();
    // the number kept with a report; 0 when this version has none (never the
    // 999999 mark, which would read as a version newer than any)
    const int number = (len == 7 || len == 8) ? VersionTextToNumber(version) : 0;
    g_nLatestVersion = number == 999999 ? 0 : number;
    return true;
}

CString VersionPageAddress()
{
    const CString fallback = g_strUrlVersionCheck.IsEmpty() ? DefaultVersionPageAddress() : g_strUrlVersionCheck;
    return WebSetting("Version Page", fallback);
}

void FetchLatestVersion()
{
    if (!GetServices().connection->IsConnected()) {
        FailCheck(kNoConnectionText);
        return;
    }
    g_bUpdateCheckFailed = 0;
    CUpdateCheck check;
    check.m_strUrl = VersionPageAddress();
    check.GetLatestVersion();
}

void AboutCheckForUpdate()
{
    FetchLatestVersion();
    if (g_bUpdateCheckFailed == 1)
        return;
    if (!PrepareRunVersion()) {
        AfxMessageBox(g_strProductVersion.GetLength() == 7
                          ? "Error- Version number does not convert to a valid integer."
                          : kVersionNotIntegerText,
                      MB_OK);
        return;
    }
    if (LatestIsNewer())
        AfxMessageBox("Version " + g_strLatestVersion
                          + " is now available from our website. \n\nIt is recommended you use the Download "
                            "Update button to download the new version.",
                      MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox("The latest available version for this Release is " + g_strLatestVersion,
                      MB_OK | MB_ICONINFORMATION);
}

void HelpMenuCheckForUpdate()
{
    FetchLatestVersion();
    if (g_bUpdateCheckFailed == 1)
        return;
    if (!PrepareRunVersion()) {
        AfxMessageBox(kVersionNotIntegerText, MB_OK);
        return;
    }
    if (LatestIsNewer())
        AfxMessageBox("Version " + g_strLatestVersion
                          + " is now available from our website. \n\nIt is recommended you use the Download "
                            "Update function from the Help menu to download the new version.",
                      MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox("The latest available version for this Release is " + g_strLatestVersion,
                      MB_OK | MB_ICONINFORMATION);
}

void CheckForUpdateAtStartup(const CString& productVersion)
{
    g_strProductVersion = productVersion;
    g_strVersionLabel = "Version: " + g_strProductVersion;
    if (!PrepareRunVersion()) {
        AfxMessageBox("Error - the version number does not convert to a valid integer.", MB_OK);
        return;
    }
    FetchLatestVersion();
    if (g_bUpdateCheckFailed != 1 && LatestIsNewer())
        AfxMessageBox("Version " + g_strLatestVersion
                          + " is now available from our website. \n\nIt is recommended you use the Download "
                            "Update function from the Help menu and download the new version. \n\nOnce "
                            "downloaded, you can un-install this version and install and use the newer "
                            "version. \n\nSaved files and settings will not be affected.",
                      MB_OK);
}

void StartupVersionCheck(const CString& productVersion)
{
    if (g_strPrefCheckUpdates == "2") {
        CheckForUpdateAtStartup(productVersion);   // the request itself runs under the wait cursor
    } else {
        g_strRunVersion = productVersion;
    }
}
