/*
 * Builds every web address from a profile string with a built-in default and passes it to the
 * platform web service. A failure shows an OK box whose text names the support address. Help pages
 * are the help-site address joined to a path taken from a table indexed by HelpPage. Every opener,
 * including the Help buttons and F1, ends in RunWebPage.
 */
#include "model/program/HelpPages.h"

#include "platform/Profile.h"
#include "platform/Services.h"

#include <iterator>

// Kept outside the anonymous namespace because the header declares it extern for other files.
const char* const kWebSection = "Web Addresses";

namespace {

// The default help-site host, also the base of the default version page.
constexpr const char* kMakerSite = "https://www.borsley.com.au";

// By HelpPage.
constexpr const char* kPagePaths[] = {
    kHelpIndexPath,
    "/quillon/quillon5help/YearEndedScreen.html",
    "/quillon/quillon5help/PreferencesScreen.html",
    "/quillon/quillon5help/StartupScreen.html",
    "/quillon/quillon5help/NewFileScreen.html",
    "/quillon/quillon5help/GenerateScreen.html",
    "/quillon/quillon5help/GenerateScreen.html#NoABN",
    "/quillon/quillon5help/ImportData.html",
    "/quillon/quillon5help/AddPayees.html",
    "/quillon/quillon5help/PayeeDetails.html",
    "/quillon/quillon5help/CreateaNewTransaction.html",
    "/quillon/quillon5help/EditTransactionAmounts.html",
    "/quillon/quillon5help/AmalgamatePayees.html",
    "/quillon/quillon5help/UnselectedPayees.html",
    "/quillon/quillon5help/UnselectedTransactions.html",
    "/quillon/quillon5help/PayeesCurrentlyIncluded.html",
    "/quillon/quillon5help/ReviewScreen.html",
    "/quillon/quillon5help/ReviewPayees.html",
    "/quillon/quillon5help/ReviewNoGSTTransactions.html",
    "/quillon/quillon5help/CheckABNisUnique.html",
    "/quillon/quillon5help/ManualCheck.html",
    "/quillon/quillon5help/PayerDetailsScreen1.html",
    "/quillon/quillon5help/SenderDetailsScreen.html",
    "/quillon/quillon5help/PayerListScreen.html",
    "/quillon/quillon5help/AddPayerScreen.html",
    "/quillon/quillon5help/EditPayerScreen.html",
    "/quillon/quillon8help/index.html?ABNLookup.html",
};
// Ties the table's length to kHelpPageCount: a page added to the enum without a path, or the
// reverse, stops the build. Entries must follow the enum order, since HelpPagePath indexes by the
// enum value.
static_assert(std::size(kPagePaths) == size_t(kHelpPageCount), "one path for every help page");

CString FailureText(const char* pageName)
{
    // The support address is read from the settings on each call, so a changed setting shows in
    // the next failure text.
    return CString("An error occurred while trying to access the ") + pageName + ".\n\r\n\rPlease send an email to "
           + SupportEmailAddress() + " with this message.";
}

CString WithoutTrailingSlash(CString s)
{
    // Trimming first means a value ending in a slash and spaces still loses its slash. The loop
    // drops every trailing slash, so "host//" becomes "host".
    s.Trim();
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '/')
        s = s.Left(s.GetLength() - 1);
    return s;
}

}   // namespace

CString WebSetting(const char* valueName, const char* defaultValue)
{
    // A value of only blanks trims to empty and counts as missing, giving the default.
    CString value = GetProfileString(kWebSection, valueName, "");
    value.Trim();
    return value.IsEmpty() ? CString(defaultValue) : value;
}

CString HelpSiteAddress()
{
    return WithoutTrailingSlash(WebSetting("Help Site", kMakerSite));
}

CString HelpPageAddress(const char* path)
{
    CString p(path ? path : "");
    // A path without a leading slash gets one, and a null or empty path becomes "/" (the site
    // root). So "a.html" gives site + "/a.html".
    if (p.IsEmpty() || p[0] != '/')
        p = "/" + p;
    return HelpSiteAddress() + p;
}

CString DownloadPageAddress()
{
    return WebSetting("Download Page", "https://www.borsley.com.au/quillon/quillon6download.php");
}

CString MakerWebsiteAddress()
{
    return WebSetting("Web Site", "https://www.borsley.com.au/quillon/quillon1.php");
}

CString AtoNilReportAddress()
{
    return WebSetting("ATO Nil Report Page", "https://www.ato.gov.au/TPARnilreport/");
}

CString SupportEmailAddress()
{
    return WebSetting("Support Address", "support@borsley.com.au");
}

CString DefaultVersionPageAddress()
{
    // Not read from the settings; callers use it as the fallback for their own "Version Page"
    // value.
    return CString(kMakerSite) + "/quillon/versioncheck/release5version.html";
}

CString BrowserOpenerProgram()
{
    return WebSetting("Browser Opener", "xdg-open");
}

CString HelpPageFailureText()
{
    return FailureText("Quillon Help page");
}
CString UpdatesPageFailureText()
{
    return FailureText("Quillon Updates page");
}
CString WebsiteFailureText()
{
    return FailureText("Borsley website");
}
CString AtoPageFailureText()
{
    return FailureText("ATO Web Site");
}

void RunWebPage(const CString& address, const CString& failureText)
{
    // The wait cursor lasts only until OpenUrl returns; the callback may run after that.
    CWaitCursor wait;
    // The text is captured by value, so the lambda still holds its own copy when it runs after
    // this function has returned.
    GetServices().web->OpenUrl(address, [failureText](bool opened) {
        if (!opened)
            AfxMessageBox(failureText, MB_OK);
    });
}

void RunHelpPage(const char* address)
{
    RunWebPage(CString(address), HelpPageFailureText());
}

void OnDownloadUpdate()
{
    RunWebPage(DownloadPageAddress(), UpdatesPageFailureText());
}
void OnVisitWebsite()
{
    RunWebPage(MakerWebsiteAddress(), WebsiteFailureText());
}
void OpenAtoNilReportPage()
{
    RunWebPage(AtoNilReportAddress(), AtoPageFailureText());
}

const char* HelpPagePath(HelpPage page)
{
    const int i = int(page);
    // A value outside the enum's range falls back to the index page instead of reading past the
    // table.
    return i >= 0 && i < kHelpPageCount ? kPagePaths[i] : kHelpIndexPath;
}

void OpenHelpPage(HelpPage page)
{
    RunHelpPage(HelpPageAddress(HelpPagePath(page)));
}

void OnHelpInfo()
{
    RunHelpPage(HelpPageAddress(kHelpIndexPath));
}
void OnHelpIndex()
{
    // Help Topics and F1 open the same index page.
    OnHelpInfo();
}
