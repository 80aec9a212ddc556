// The program's web pages: the online help, the maker's pages and the ATO's
// nil-report page, all opened in the user's browser through RunHelpPage, and the
// pages of the help site that the screens' Help buttons open.
//
// Every address is a setting: section "Web Addresses" of the program's registry
// key, one string value per address, with the defaults below when a value is
// missing or empty.
#pragma once

#include "platform/CString.h"

// --- settings (section "Web Addresses")
extern const char* const kWebSection;   // "Web Addresses"
CString WebSetting(const char* valueName, const char* defaultValue);

CString HelpSiteAddress();                   // "Help Site": scheme and host of the help pages
CString HelpPageAddress(const char* path);   // HelpSiteAddress() + path
CString DownloadPageAddress();               // "Download Page"
CString MakerWebsiteAddress();               // "Web Site": the product page
CString AtoNilReportAddress();               // "ATO Nil Report Page"
CString SupportEmailAddress();               // "Support Address": named in the failure texts
CString DefaultVersionPageAddress();         // default of the "Version Page" setting
// "Browser Opener": the program that opens an address (its one argument) in the
// user's browser and ends with status 0 when it could; xdg-open by default.
CString BrowserOpenerProgram();

// --- opening pages
// Hands the address to the browser under the wait cursor and returns (the
// program's opener then runs in the background under the busy cursor); when no
// browser could be started `failureText` is shown in an OK box, at once or when
// the opener program ends (IWebService, platform/Services.h).
void RunWebPage(const CString& address, const CString& failureText);
// The routine behind every Help button and F1: the page with the help failure text.
void RunHelpPage(const char* address);

CString HelpPageFailureText();      // "An error occurred while trying to access the Quillon Help page. ..."
CString UpdatesPageFailureText();   // the download page's
CString WebsiteFailureText();       // the maker's product page's
CString AtoPageFailureText();       // the ATO nil-report page's

// Help menu / About box: the download page and the product page.
void OnDownloadUpdate();
void OnVisitWebsite();
// Nil Reports screen's "ATO Website".
void OpenAtoNilReportPage();

// --- the help pages
constexpr const char* kHelpIndexPath = "/quillon/quillon5help/index.html";

// The pages of the help site.  A screen names the page its Help button opens
// (with the button itself, see ScreenIds in ui/Dialog.h).
enum class HelpPage {
    Index,
    YearEnded,
    Preferences,
    Startup,
    NewFile,
    Generate,
    GenerateNoAbn,
    ImportData,
    AddPayees,
    PayeeDetails,
    NewTransaction,
    EditTransactionAmounts,
    AmalgamatePayees,
    UnselectedPayees,
    UnselectedTransactions,
    PayeesIncluded,
    Review,
    ReviewPayees,
    ReviewNoGst,
    UniqueAbn,
    ManualCheck,
    PayerDetails,
    SenderDetails,
    PayerList,
    AddPayer,
    EditPayer,
    AbnLookup,
};
inline constexpr int kHelpPageCount = int(HelpPage::AbnLookup) + 1;
// The page's path on the help site.
const char* HelpPagePath(HelpPage page);
// Opens the page (a Help button).
void OpenHelpPage(HelpPage page);
// F1 (WM_HELP) on any screen, and the main view's Help Topics: the index page.
void OnHelpInfo();
void OnHelpIndex();
