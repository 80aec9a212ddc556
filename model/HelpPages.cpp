/*
 * Builds the addresses of the help and web pages from the Web Addresses settings and opens them in
 * the browser. When a page can't be opened, it shows a failure text naming the support address.
 * Every address goes through WebSetting, so a setting that trims to empty falls back to its
 * built-in default. Help buttons and F1 find a page path in kRegister by dialog resource id and
 * join it to the help site through HelpPageAddress.
 */
#include "model/HelpPages.h"

#include "platform/Profile.h"
#include "platform/Services.h"

#include <iterator>

const char* const kWebSection = "Web Addresses";

namespace {

// The default help site, and also the base of the default version page, which stays fixed whatever
// the Help Site setting holds.
constexpr const char* kMakerSite = "https://www.borsley.com.au";

// Lookups scan these rows in order and stop at the first matching dialog id, so a dialog id listed
// twice would always resolve to its earlier row.
const HelpPageEntry kRegister[] = {
    {"CQuillonView", 101, 0, "/quillon/quillon5help/index.html"},
    {"CCDF", 144, 1213, "/quillon/quillon5help/index.html"},
    {"CDateSet", 206, 1002, "/quillon/quillon5help/YearEndedScreen.html"},
    {"CUserPref", 182, 1213, "/quillon/quillon5help/PreferencesScreen.html"},
    {"CStartingFile", 173, 1213, "/quillon/quillon5help/StartupScreen.html"},
    {"cNewFileType", 172, 1213, "/quillon/quillon5help/NewFileScreen.html"},
    {"CGenerate", 179, 1213, "/quillon/quillon5help/GenerateScreen.html"},
    {"AdviceName", 214, 1003, "/quillon/quillon5help/GenerateScreen.html#NoABN"},
    {"CImportCSV", 180, 1213, "/quillon/quillon5help/ImportData.html"},
    {"dialogmfc2", 130, 1213, "/quillon/quillon5help/AddPayees.html"},
    {"CPayee", 132, 1213, "/quillon/quillon5help/PayeeDetails.html"},
    {"CAddNewTrans", 141, 1213, "/quillon/quillon5help/CreateaNewTransaction.html"},
    {"CEditTrans", 140, 1213, "/quillon/quillon5help/EditTransactionAmounts.html"},
    {"cAmalgamate", 139, 1213, "/quillon/quillon5help/AmalgamatePayees.html"},
    {"CUnselected1", 134, 1213, "/quillon/quillon5help/UnselectedPayees.html"},
    {"CUnselTrans", 138, 1213, "/quillon/quillon5help/UnselectedTransactions.html"},
    {"CPayeesInc", 158, 1213, "/quillon/quillon5help/PayeesCurrentlyIncluded.html"},
    {"CChoose", 142, 1213, "/quillon/quillon5help/ReviewScreen.html"},
    {"CUpdateFields", 153, 1213, "/quillon/quillon5help/ReviewPayees.html"},
    {"CNoGST", 196, 1213, "/quillon/quillon5help/ReviewNoGSTTransactions.html"},
    {"CUnique2", 177, 1213, "/quillon/quillon5help/CheckABNisUnique.html"},
    {"CManualReview", 137, 1002, "/quillon/quillon5help/ManualCheck.html"},
    {"CPayer3", 205, 1213, "/quillon/quillon5help/PayerDetailsScreen1.html"},
    {"CSupplier", 204, 1213, "/quillon/quillon5help/SenderDetailsScreen.html"},
    {"Payer_List", 209, 1002, "/quillon/quillon5help/PayerListScreen.html"},
    {"Add_Payer", 207, 1213, "/quillon/quillon5help/AddPayerScreen.html"},
    {"Edit_Payer", 208, 1213, "/quillon/quillon5help/EditPayerScreen.html"},
    {"CABNLookUp", 228, 1019, "/quillon/quillon8help/index.html?ABNLookup.html"},
};

// Each failure text is built on demand, so it names the support address in the settings at that
// moment.
CString FailureText(const char* pageName)
{
    return CString("An error occurred while trying to access the ") + pageName +
           ".\n\r\n\rPlease send an email to " + SupportEmailAddress() + " with this message.";
}

// Trims whitespace, then drops every trailing slash; for example, " site// " becomes "site".
// Joining a path that starts with '/' then gives exactly one slash.
CString WithoutTrailingSlash(CString s)
{
    s.Trim();
    while (s.GetLength() > 0 && s[s.GetLength() - 1] == '/')
        s = s.Left(s.GetLength() - 1);
    return s;
}

} // namespace

CString WebSetting(const char* valueName, const char* defaultValue)
{
    CString value = GetProfileString(kWebSection, valueName, "");
    // A value that is only whitespace counts as missing, the same as an absent one.
    value.Trim();
    return value.IsEmpty() ? CString(defaultValue) : value;
}

CString HelpSiteAddress() { return WithoutTrailingSlash(WebSetting("Help Site", kMakerSite)); }

CString HelpPageAddress(const char* path)
{
    // A null path counts as empty and a missing leading slash is added, so a null path gives the
    // site address followed by a single '/'.
    CString p(path ? path : "");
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

CString SupportEmailAddress() { return WebSetting("Support Address", "support@borsley.com.au"); }

CString DefaultVersionPageAddress()
{
    return CString(kMakerSite) + "/quillon/versioncheck/release5version.html";
}

CString HelpPageFailureText() { return FailureText("Quillon Help page"); }
CString UpdatesPageFailureText() { return FailureText("Quillon Updates page"); }
CString WebsiteFailureText() { return FailureText("Borsley website"); }
CString AtoPageFailureText() { return FailureText("ATO Web Site"); }

bool RunWebPage(const CString& address, const CString& failureText)
{
    bool opened;
    {
        // The wait cursor is scoped to the open call, so it is gone before any message box
        // appears.
        CWaitCursor wait;
        opened = GetServices().web->OpenUrl(address);
    }
    if (opened)
        return true;
    AfxMessageBox(failureText, MB_OK);
    return false;
}

bool RunHelpPage(const char* address)
{
    return RunWebPage(CString(address), HelpPageFailureText());
}

bool OnDownloadUpdate() { return RunWebPage(DownloadPageAddress(), UpdatesPageFailureText()); }
bool OnVisitWebsite() { return RunWebPage(MakerWebsiteAddress(), WebsiteFailureText()); }
bool OpenAtoNilReportPage() { return RunWebPage(AtoNilReportAddress(), AtoPageFailureText()); }

const HelpPageEntry* HelpPageRegister(int* count)
{
    // count is optional; the table is returned either way.
    if (count)
        *count = int(std::size(kRegister));
    return kRegister;
}

const char* HelpPagePathFor(int dialogId)
{
    for (const HelpPageEntry& e : kRegister)
        if (e.dialogId == dialogId)
            return e.path;
    // A dialog without a row gets the help index page, not null.
    return kHelpIndexPath;
}

int HelpButtonIdFor(int dialogId)
{
    for (const HelpPageEntry& e : kRegister)
        if (e.dialogId == dialogId)
            return e.helpButtonId;
    return 0;
}

bool OpenHelpPageFor(int dialogId) { return RunHelpPage(HelpPageAddress(HelpPagePathFor(dialogId))); }

bool OnHelpInfo() { return RunHelpPage(HelpPageAddress(kHelpIndexPath)); }
// Both entries open the same index page.
bool OnHelpIndex() { return OnHelpInfo(); }
