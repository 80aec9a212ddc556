// The program's web pages: the online help, the maker's pages and the ATO's
// nil-report page, all opened in the user's browser through RunHelpPage, and the
// register of which page each screen's Help button opens.
//
// Every address is a setting: section "Web Addresses" of the program's registry
// key, one string value per address, with the defaults below when a value is
// missing or empty.
#pragma once

#include "platform/CString.h"

// --- settings (section "Web Addresses")
extern const char* const kWebSection;            // "Web Addresses"
CString WebSetting(const char* valueName, const char* defaultValue);

CString HelpSiteAddress();        // "Help Site": scheme and host of the help pages
CString HelpPageAddress(const char* path);   // HelpSiteAddress() + path
CString DownloadPageAddress();    // "Download Page"
CString MakerWebsiteAddress();    // "Web Site": the product page
CString AtoNilReportAddress();    // "ATO Nil Report Page"
CString SupportEmailAddress();    // "Support Address": named in the failure texts
CString DefaultVersionPageAddress();   // default of the "Version Page" setting

// --- opening pages
// Opens the address in the browser under the wait cursor; when no browser can be
// started shows `failureText` in an OK box and returns false.
bool RunWebPage(const CString& address, const CString& failureText);
// The routine behind every Help button and F1: the page with the help failure text.
bool RunHelpPage(const char* address);

CString HelpPageFailureText();        // "An error occurred while trying to access the Quillon Help page. ..."
CString UpdatesPageFailureText();     // the download page's
CString WebsiteFailureText();         // the maker's product page's
CString AtoPageFailureText();         // the ATO nil-report page's

// Help menu / About box: the download page and the product page.
bool OnDownloadUpdate();
bool OnVisitWebsite();
// Nil Reports screen's "ATO Website".
bool OpenAtoNilReportPage();

// --- register of help pages
constexpr const char* kHelpIndexPath = "/quillon/quillon5help/index.html";

struct HelpPageEntry {
    const char* screen;   // class name of the screen
    int dialogId;         // its dialog resource
    int helpButtonId;     // its Help button (0: none, F1 or menu only)
    const char* path;     // page path on the help site
};
// Every screen's Help page, in the register's order.
const HelpPageEntry* HelpPageRegister(int* count);
// The page of a screen's Help button by dialog resource; the index page for a
// screen without an entry of its own.
const char* HelpPagePathFor(int dialogId);
// The Help button of a screen by dialog resource; 0 when it has none.
int HelpButtonIdFor(int dialogId);
// A screen's Help button: opens its page from the register.
bool OpenHelpPageFor(int dialogId);
// F1 (WM_HELP) on any screen, and the main view's Help Topics: the index page.
bool OnHelpInfo();
bool OnHelpIndex();
