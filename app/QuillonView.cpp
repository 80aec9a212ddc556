/*
 * Shows the main form, whose controls are built from dialog definition IDD; the one live view is
 * registered in g_mainView and as the main-view host. Each step button opens its screen modally,
 * and RefreshMainView then recomputes everything through ComputeMainViewState. It copies the texts
 * and enable states into the controls and updates the window title. The Payees and Review steps
 * first ask their guard for a message, and afterwards call IncludedPayeesChanged before the
 * refresh so the counts see the changes.
 */
#include "app/QuillonView.h"

#include "app/DateSet.h"
#include "app/Generate.h"
#include "app/MainFrame.h"
#include "app/NilReports.h"
#include "app/QuillonApp.h"
#include "app/StartupScreens.h"
#include "app/Summary.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Choose.h"
#include "screens/PayeesInc.h"

#include <QLabel>

namespace {
// Set by each constructor. A destructor clears it only if it still names that view, so an older
// view's destruction does not unregister a newer one.
CQuillonView* g_mainView = nullptr;

constexpr COLORREF kTitleColour = 0x003433A5;   // RGB(165, 51, 52)
// In the 0x00BBGGRR order that the title colour's comment shows, FF here is the blue byte.
constexpr COLORREF kBlue = 0x00FF0000;
}   // namespace

CQuillonView* GetMainView()
{
    return g_mainView;
}

const ScreenIds& CQuillonView::Ids()
{
    static const ScreenIds ids{
        "CQuillonView",
        IDD,
        {kThisReport, kSummaryFrame, kTitle,    kYear,      kPayer,      kSender,       kPayees,         kReview,
         kGenerate,   kGenerateNote, kYearText, kPayerLine, kSenderLine, kIncludedText, kReviewRequired, kPayerName,
         kPayerAbn,   kSource,       kCount,    kGross,     kGst,        kTax,          kNilReports,     kHowToUse}};
    return ids;
}

CQuillonView::CQuillonView(QWidget* parent) : QWidget(parent)
{
    const DialogDef& def = GetDialogDef(IDD);
    BuildControls(this, def);
    // The definition's size is in dialog units, and the main frame sizes itself from this minimum.
    setMinimumSize(Units().X(def.cx), Units().Y(def.cy));
    setAutoFillBackground(true);
    ApplyColours();

    OnClicked(kYear, [this] { OnYear(); });
    OnClicked(kPayer, [this] { OnPayer(); });
    OnClicked(kSender, [this] { OnSender(); });
    OnClicked(kPayees, [this] { OnPayees(); });
    OnClicked(kReview, [this] { OnReview(); });
    OnClicked(kGenerate, [this] { OnGenerate(); });
    OnClicked(kHowToUse, [this] { OnHowToUse(); });
    OnClicked(kNilReports, [this] { OnNilReports(); });

    g_mainView = this;
    SetMainViewHost(this);
}

CQuillonView::~CQuillonView()
{
    if (g_mainView == this)
        g_mainView = nullptr;
    if (GetMainViewHost() == this)
        SetMainViewHost(nullptr);
}

void CQuillonView::ApplyColours()
{
    SetItemTextColor(kTitle, kTitleColour);
    // The five result fields that the refresh fills are shown in blue.
    for (int id : {kPayerLine, kSenderLine, kIncludedText, kYearText, kReviewRequired})
        SetItemTextColor(id, kBlue);
    // the "This Report" frame's caption in blue
    if (QWidget* frame = GetDlgItem(kThisReport)) {
        QPalette p = frame->palette();
        p.setColor(QPalette::WindowText, ColorFromColorRef(kBlue));
        frame->setPalette(p);
    }
    // the read-only boxes show their text on the window's own background
    for (int id : {kYearText, kIncludedText, kReviewRequired}) {
        if (QWidget* w = GetDlgItem(id)) {
            QPalette p = w->palette();
            // Base, the box's fill, takes the Window colour.
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            w->setPalette(p);
        }
    }
}

void CQuillonView::OnInitialUpdate()
{
    // A positive g_nYearEnded disables Year and shows the year. The refresh that follows sets both
    // again from the computed state.
    if (g_nYearEnded > 0) {
        EnableItem(kYear, false);
        SetDlgItemText(kYearText, g_strYearEnded);
    }
    RefreshMainView();
}

// The payer and sender lines, the included text and Review Required are left as they are.
void CQuillonView::EmptyTotals(bool alsoSourceAndYear)
{
    for (int id : {kCount, kGst, kGross, kTax, kPayerAbn, kPayerName})
        SetDlgItemText(id, CString());
    if (alsoSourceAndYear) {
        SetDlgItemText(kSource, CString());
        SetDlgItemText(kYearText, CString());
    }
}

void CQuillonView::RefreshMainView()
{
    // Kept in m_state. Computing it also writes three results back into the report state, so every
    // refresh updates them.
    m_state = ComputeMainViewState();
    const MainViewState& s = m_state;
    SetDlgItemText(kPayerLine, s.payerLine);
    SetDlgItemText(kSenderLine, s.senderLine);
    SetDlgItemText(kPayerName, s.payerName);
    SetDlgItemText(kPayerAbn, s.payerAbn);
    SetDlgItemText(kSource, s.sourceText);
    EnableItem(kYear, s.yearButtonEnabled);
    SetDlgItemText(kYearText, s.yearText);
    SetDlgItemText(kCount, s.countText);
    SetDlgItemText(kGross, s.grossText);
    SetDlgItemText(kGst, s.gstText);
    SetDlgItemText(kTax, s.taxText);
    SetDlgItemText(kIncludedText, s.includedText);
    SetDlgItemText(kReviewRequired, s.reviewRequired);
    EnableItem(kGenerate, s.generateEnabled);
    ShowItem(kGenerateNote, s.disabledNoteShown);
    update();
    // Skipped while the view is not inside another window.
    if (QWidget* top = window(); top && top != this)
        CMainFrame::ShowDocumentTitle(*top);
}

void CQuillonView::OnYear()
{
    CWaitCursor wait;
    // The year box's text is stored first, and the document is marked modified only when that text
    // differs. The form is refreshed before the date screen opens and again after it closes.
    const CString before = g_strYearEnded;
    g_strYearEnded = GetDlgItemText(kYearText);
    if (g_strYearEnded != before)
        GetActiveDocument()->SetModifiedFlag(true);
    RefreshMainView();
    CDateSet dlg;
    dlg.DoModal();
    RefreshMainView();
}

void CQuillonView::OnPayer()
{
    CWaitCursor wait;
    CPayer3 dlg;
    dlg.DoModal();
    RefreshMainView();
}

void CQuillonView::OnSender()
{
    CWaitCursor wait;
    CSupplier dlg;
    dlg.DoModal();
    RefreshMainView();
}

void CQuillonView::OnPayees()
{
    // An empty message lets the Payees screen open; otherwise the message shows and nothing else
    // happens.
    const CString message = PayeesGuardMessage();
    if (!message.IsEmpty()) {
        AfxMessageBox(message);
        return;
    }
    CWaitCursor wait;
    CPayeesInc dlg;
    dlg.DoModal();
    IncludedPayeesChanged();
    RefreshMainView();
}

void CQuillonView::OnReview()
{
    CWaitCursor wait;
    const CString message = ReviewGateMessage();
    if (!message.IsEmpty()) {
        AfxMessageBox(message);
        return;
    }
    CChoose dlg;
    dlg.DoModal();
    IncludedPayeesChanged();
    RefreshMainView();
}

void CQuillonView::OnGenerate()
{
    CWaitCursor wait;
    CGenerate dlg;
    dlg.DoModal();
    RefreshMainView();
}

void CQuillonView::OnHowToUse()
{
    Summary dlg;
    dlg.DoModal();
}

void CQuillonView::OnNilReports()
{
    CNilReports dlg;
    dlg.DoModal();
}

void CQuillonView::StartNewFile(ReportSource source)
{
    // Yes goes on only when the save completed: otherwise the report stays as it is
    if (!AskToSaveChanges("Changes have not been saved. Do you want save this TPAR before opening a new TPAR?", true))
        return;
    // a new report has no data source until the chosen load completes
    StartFromEmptyReport();
    // false keeps the source and year texts.
    EmptyTotals(false);
    update();

    // the New File screen offers no saved file: a report opened from one (its
    // choice to begin with) starts empty and untitled
    if (source != ReportSource::SavedFile) {
        g_strFileTitle = "Untitled";
        // A saved-file source skips this load and leaves the report empty.
        StartReportFrom(source);
    }
    // Called after the load, so the refresh's counts include the loaded payees.
    IncludedPayeesChanged();
    RefreshMainView();
}
