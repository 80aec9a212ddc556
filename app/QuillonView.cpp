#include "app/QuillonView.h"

#include "app/DateSet.h"
#include "app/Generate.h"
#include "model/HelpPages.h"
#include "app/InfoScreenDialogs.h"
#include "app/StartupScreens.h"
#include "atofile/ReportFileReader.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"
#include "platform/Services.h"
#include "screens/CCDF.h"
#include "screens/ImportCSV.h"
#include "screens/StandIns.h"

#include <QLabel>

namespace {
CQuillonView* g_mainView = nullptr;

constexpr COLORREF kTitleColour = 0x003433A5;   // RGB(165, 51, 52)
constexpr COLORREF kBlue = 0x00FF0000;
}  // namespace

CQuillonView* GetMainView()
{
    return g_mainView;
}

CQuillonView::CQuillonView(QWidget* parent) : QWidget(parent)
{
    const DialogDef& def = GetDialogDef(101);
    BuildControls(this, def);
    setMinimumSize(Units().X(def.cx), Units().Y(def.cy));
    setAutoFillBackground(true);
    ApplyColours();

    OnClicked(1127, [this] { OnYear(); });
    OnClicked(1115, [this] { OnPayer(); });
    OnClicked(1118, [this] { OnSender(); });
    OnClicked(1116, [this] { OnPayees(); });
    OnClicked(1117, [this] { OnReview(); });
    OnClicked(1119, [this] { OnGenerate(); });
    OnClicked(1120, [this] { OnHowToUse(); });
    OnClicked(1128, [this] { OnNilReports(); });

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
    SetItemFont(1145, ProgramFont("Arial", 14));
    SetItemTextColor(1145, kTitleColour);
    for (int id : {1146, 1150, 1003, 1001, 1002})
        SetItemTextColor(id, kBlue);
    // the "This Report" frame's caption in blue
    if (QWidget* frame = GetDlgItem(1168)) {
        QPalette p = frame->palette();
        p.setColor(QPalette::WindowText, ColorFromColorRef(kBlue));
        frame->setPalette(p);
    }
    // the read-only boxes show their text on the window's own background
    for (int id : {1001, 1003, 1002}) {
        if (QWidget* w = GetDlgItem(id)) {
            QPalette p = w->palette();
            p.setColor(QPalette::Base, p.color(QPalette::Window));
            w->setPalette(p);
        }
    }
}

void CQuillonView::OnInitialUpdate()
{
    if (g_nYearEnded > 0) {
        EnableItem(1127, false);
        SetDlgItemText(1001, g_strYearEnded);
    }
    RefreshMainView();
}

void CQuillonView::EmptyTotals(bool alsoSourceAndYear)
{
    for (int id : {1121, 1123, 1122, 1124, 1126, 1125})
        SetDlgItemText(id, CString());
    if (alsoSourceAndYear) {
        SetDlgItemText(1140, CString());
        SetDlgItemText(1001, CString());
    }
}

void CQuillonView::RefreshMainView()
{
    m_state = ComputeMainViewState();
    const MainViewState& s = m_state;
    SetDlgItemText(1146, s.payerLine);
    SetDlgItemText(1150, s.senderLine);
    SetDlgItemText(1125, s.payerName);
    SetDlgItemText(1126, s.payerAbn);
    SetDlgItemText(1140, s.sourceText);
    EnableItem(1127, s.yearButtonEnabled);
    SetDlgItemText(1001, s.yearText);
    SetDlgItemText(1121, s.countText);
    SetDlgItemText(1122, s.grossText);
    SetDlgItemText(1123, s.gstText);
    SetDlgItemText(1124, s.taxText);
    SetDlgItemText(1003, s.includedText);
    SetDlgItemText(1002, s.reviewRequired);
    EnableItem(1119, s.generateEnabled);
    ShowItem(1269, s.disabledNoteShown);
    update();
    if (QWidget* top = window(); top && top != this) {
        const CString title = GetActiveDocument()->GetTitle();
        // the title is the file's name as the system spells it
        top->setWindowTitle(PathToQt(title.IsEmpty() ? CString("untitled") : title) + QStringLiteral(" - Quillon"));
    }
}

void CQuillonView::OnYear()
{
    CWaitCursor wait;
    const CString before = g_strYearEnded;
    g_strYearEnded = GetDlgItemText(1001);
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
    const CString message = PayeesGuardMessage();
    if (!message.IsEmpty()) {
        AfxMessageBox(message);
        return;
    }
    CWaitCursor wait;
    CPayeesInc dlg;
    dlg.DoModal();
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

void CQuillonView::StartNewFile(int choice)
{
    CQuillonDoc* doc = GetActiveDocument();
    if (doc->IsModified()) {
        const int answer = AfxMessageBox(
            "Changes have not been saved. Do you want save this TPAR before opening a new TPAR?", MB_YESNOCANCEL);
        if (answer == IDCANCEL)
            return;
        if (answer == IDNO)
            doc->SetModifiedFlag(false);
        else if (!SaveDocumentAndRefresh())
            return;   // the save did not complete: the report stays as it is
    }
    // a new report has no data source until the chosen load completes
    ResetReport();
    g_nDataSource = 0;
    g_bDataFromFile = 0;
    g_strFileTitle = "untitled";
    doc->MakeUntitled();
    EmptyTotals(false);
    update();

    if (choice == 0) {
        EnableYearButton(true);
        SetSourceText(CString());
        g_strFileTitle = "Untitled";
    }
    if (choice == 1) {
        EnableYearButton(true);
        SetDataSourceLoaded(1);
        g_strFileTitle = "Untitled";
    }
    if (choice == 2) {
        EnableYearButton(true);
        SetSourceText(CString());
        g_strFileTitle = "Untitled";
        {
            CImportCSV import;
            if (import.DoModal() == IDOK && !g_mapPayees.empty())
                SetDataSourceLoaded(2);
        }
        CPayeesInc included;
        included.DoModal();
    }
    if (choice == 3) {
        EnableYearButton(false);
        SetSourceText(CString());
        g_strFileTitle = "Untitled";
        CCDF load;
        load.DoModal();
        if (load.Loaded())
            SetDataSourceLoaded(3);
    }
    if (choice == 5) {
        EnableYearButton(false);
        SetSourceText(CString());
        g_strFileTitle = "Untitled";
        if (LoadTparFile())
            SetDataSourceLoaded(5);
    }
    RefreshMainView();
}
