// "Quillon - ABN Lookup": checks a payee's ABN against the Australian Business
// Register's ABN Lookup web service, or finds ABNs by name.  The results are
// only shown and can be copied; nothing goes back to the payee or the report.
//
// The payee screen sets g_strLookupAbn and g_strLookupName and runs this screen
// modally.  A search runs its HTTPS request (GetServices().http) on a worker
// thread while a progress window with Cancel keeps the program responsive;
// cancelling ends the request at once.  Help comes from the help register.  Every failure ends as a text in "Matches:"
// (or, for input that cannot be sent, a message box), never as a crash.
#pragma once

#include "model/abnlookup/AbnLookupSearch.h"
#include "ui/Dialog.h"

#include <functional>

class CABNLookUp : public CDialog {
public:
    enum { IDD = 228 };
    explicit CABNLookUp(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1153,
        kAbnGroup = 1126,
        kAbn = 1001,
        kAbnLookup = 1002,
        kEntityName = 1003,
        kEntityType = 1004,
        kOtherNames = 1008,
        kAbnStatus = 1005,
        kGstStatus = 1006,
        kAddress = 1007,
        kNameGroup = 1125,
        kName = 1010,
        kNameLookup = 1009,
        kResults = 1000,
        kMatches = 1011,
        kHelp = 1019,
        kCopyMatches = 1020,
        kClose = 1,
        kCancel = 2,
        kVersion = 1294,
    };

    bool IsSearching() const { return m_bSearching; }

    static constexpr const char* kSearchingTitle = "Quillon - ABN Lookup";
    static constexpr const char* kSearchingText = "Searching ABN Lookup - press Cancel to stop the search.";
    static constexpr const char* kUnknownErrorText = "An unknown error has occurred during the ABN Lookup.";

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Close, Enter
    void OnCancel() override;   // Escape, the close box

private:
    void OnAbnLookup();
    void OnNameLookup();
    void OnCopyMatches();
    // What a search sends, from the screen's fields: false with the refusal
    // to show when they cannot be sent.
    using Prepare = std::function<bool(const CAbnLookupSettings&, CAbnLookupRequest&, CString& refusal)>;
    // A search of either kind: the settings, the request, then Search; a
    // failure on the way ends as the unknown-error text.
    void Lookup(CAbnLookupSearch::Kind kind, const Prepare& prepare);
    // Sends the request and shows the outcome.
    void Search(CAbnLookupSearch::Kind kind, const CAbnLookupRequest& request, const CAbnLookupSettings& settings);
    void Show(const CAbnLookupSearch::Outcome& outcome);

    bool m_bSearching = false;
};
