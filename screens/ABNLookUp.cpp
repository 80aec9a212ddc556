/*
 * Runs the ABN lookup dialog. Each lookup button supplies a prepare step that turns the dialog's
 * fields into a request. Lookup loads the settings and runs that step, and on success passes the
 * request to Search. Search posts the request on a worker thread while a progress window pumps
 * messages and hands a user's cancel to the worker through shared state. Show then fills the
 * fields from the outcome and keeps the matches in g_strLookupMatches for the copy button;
 * m_bSearching blocks new lookups and closing while a search runs.
 */
#include "screens/ABNLookUp.h"

#include "model/abnlookup/AbnLookupInput.h"
#include "model/abnlookup/AbnLookupTransport.h"
#include "model/report/ReportState.h"
#include "platform/ProgressWnd.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

namespace {

// What the worker thread and the screen share; the worker holds its own
// reference, so a screen that goes away first leaves nothing dangling.
struct SearchState {
    // Set by the progress window's cancel, or by Joiner on any exit; the transport reads it
    // through the pointer it is given.
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    // Written only by the worker, and read only after worker.join(), which orders these accesses.
    bool threw = false;   // the exchange ended by an exception
    HttpReply reply;
};

}   // namespace

const ScreenIds& CABNLookUp::Ids()
{
    static const ScreenIds ids{"CABNLookUp",
                               IDD,
                               {kTitle,     kAbnGroup,  kAbn,         kAbnLookup, kEntityName, kEntityType, kOtherNames,
                                kAbnStatus, kGstStatus, kAddress,     kNameGroup, kName,       kNameLookup, kResults,
                                kMatches,   kHelp,      kCopyMatches, kClose,     kCancel,     kVersion},
                               kHelp,
                               HelpPage::AbnLookup};
    return ids;
}

CABNLookUp::CABNLookUp(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kAbnLookup, [this] { OnAbnLookup(); });
    OnClicked(kNameLookup, [this] { OnNameLookup(); });
    OnClicked(kCopyMatches, [this] { OnCopyMatches(); });
}

bool CABNLookUp::OnInitDialog()
{
    SetDlgItemText(kVersion, g_strProductVersion);
    SetItemTextColor(kAbnGroup, RGBRef(0, 0, 255));
    SetItemTextColor(kNameGroup, RGBRef(0, 0, 255));
    // The result count defaults to 10 on every opening.
    SetComboItems(kResults, {"10", "20", "30", "40", "50", "100", "200"});
    SelectComboText(kResults, "10");
    // The kept ABN is stored without blanks before it is shown.
    g_strLookupAbn = CAbnLookupInput::RemoveBlanks(g_strLookupAbn);
    SetDlgItemText(kName, g_strLookupName);
    SetDlgItemText(kAbn, g_strLookupAbn);
    return true;
}

void CABNLookUp::OnAbnLookup()
{
    Lookup(CAbnLookupSearch::Kind::Abn,
           [this](const CAbnLookupSettings& settings, CAbnLookupRequest& request, CString& refusal) {
               return CAbnLookupSearch::PrepareAbn(GetDlgItemText(kAbn), settings, request, refusal);
           });
}

void CABNLookUp::OnNameLookup()
{
    Lookup(CAbnLookupSearch::Kind::Name,
           [this](const CAbnLookupSettings& settings, CAbnLookupRequest& request, CString& refusal) {
               return CAbnLookupSearch::PrepareName(GetDlgItemText(kName), GetDlgItemText(kResults), settings, request,
                                                    refusal);
           });
}

void CABNLookUp::Lookup(CAbnLookupSearch::Kind kind, const Prepare& prepare)
{
    if (m_bSearching)
        return;
    // Declared outside the try so the catch can pass it to Failure; if Load threw, it is still
    // default-constructed.
    CAbnLookupSettings settings;
    try {
        CWaitCursor wait;
        // Cleared first, so a refused or failed lookup leaves no earlier matches to copy.
        g_strLookupMatches.Empty();
        settings = CAbnLookupSettings::Load();
        CAbnLookupRequest request;
        CString refusal;
        if (!prepare(settings, request, refusal)) {
            AfxMessageBox(refusal, MB_OK);
            return;
        }
        Search(kind, request, settings);
    } catch (...) {
        Show(CAbnLookupSearch::Failure(kUnknownErrorText, settings));
    }
}

void CABNLookUp::Search(CAbnLookupSearch::Kind kind, const CAbnLookupRequest& request,
                        const CAbnLookupSettings& settings)
{
    // Sets m_bSearching for the whole of Search and clears it on every exit, including an
    // exception. Lookup, OnOK and OnCancel, which the message pump below can reach, then do
    // nothing.
    struct Searching {
        bool& flag;
        explicit Searching(bool& f) : flag(f) { flag = true; }
        ~Searching() { flag = false; }
    } searching(m_bSearching);

    auto state = std::make_shared<SearchState>();
    IHttpService& http = *GetServices().http;
    // The worker owns its copies of state, request and settings; only http is shared by reference.
    // done is set last, after reply or threw.
    std::thread worker([state, request, settings, &http] {
        try {
            state->reply = CAbnLookupTransport::Post(http, request, settings, &state->cancel);
        } catch (...) {
            state->threw = true;
        }
        state->done = true;
    });
    // the worker is always joined, also when the window side throws
    struct Joiner {
        std::thread& t;
        std::shared_ptr<SearchState> s;
        // Cancelling first lets an exchange still running end, so the join cannot wait long. On
        // the normal path the worker was already joined and joinable() is false.
        ~Joiner()
        {
            s->cancel = true;
            if (t.joinable())
                t.join();
        }
    } joiner{worker, state};

    {
        CProgressWnd progress(kSearchingTitle);
        progress.SetText(kSearchingText);
        progress.SetRange(0, 1);
        // A cancel only sets the flag; the loop keeps waiting until the worker reports done,
        // sleeping 20 ms between checks.
        while (!state->done) {
            progress.PumpMessages();
            if (progress.Cancelled())
                state->cancel = true;
            if (!state->done)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        progress.Close();
    }
    // Joined before reply and threw are read.
    worker.join();
    Show(state->threw ? CAbnLookupSearch::Failure(kUnknownErrorText, settings)
                      : CAbnLookupSearch::Finish(kind, state->reply, settings));
}

void CABNLookUp::Show(const CAbnLookupSearch::Outcome& outcome)
{
    if (outcome.setFields) {
        SetDlgItemText(kEntityName, outcome.entity.m_strEntityName);
        SetDlgItemText(kEntityType, outcome.entity.m_strEntityType);
        SetDlgItemText(kOtherNames, outcome.entity.m_strOtherNames);
        SetDlgItemText(kAbnStatus, outcome.entity.m_strAbnStatus);
        SetDlgItemText(kGstStatus, outcome.entity.m_strGstStatus);
        SetDlgItemText(kAddress, outcome.entity.m_strAddress);
    }
    if (outcome.setMatches)
        SetDlgItemText(kMatches, outcome.matchesBox);
    g_strLookupMatches = outcome.lookupMatches;
}

void CABNLookUp::OnCopyMatches()
{
    CWaitCursor wait;
    CString error;
    // Copies the matches kept by the last Show; a clipboard failure shows its own error text.
    if (!GetServices().clipboard->SetText(CAbnLookupSearch::CopyText(g_strLookupMatches), error))
        AfxMessageBox(error, MB_OK);
}

void CABNLookUp::OnOK()
{
    if (!m_bSearching)
        EndDialog(IDOK);
}

void CABNLookUp::OnCancel()
{
    if (!m_bSearching)
        EndDialog(IDCANCEL);
}
