#include "screens/CCDF.h"

#include "import/MyobLoad.h"
#include "import/TabImportRun.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <algorithm>

const ScreenIds& CCDF::Ids()
{
    static const ScreenIds ids{
        "CCDF", IDD, {kTitle, kYear, kFileGroup, kPath, kBrowse, kLoad, kOk, kHelp, kCancel}, kHelp, HelpPage::Index};
    return ids;
}

CCDF::CCDF(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kBrowse, [this] { OnBrowse(); });
    OnClicked(kLoad, [this] { OnLoad(); });
    OnClicked(kOk, [this] { OnOK(); });
    OnClicked(kCancel, [this] { OnCancelLoad(); });
}

bool CCDF::OnInitDialog()
{
    SetItemTextColor(kFileGroup, RGBRef(0, 0, 255));

    std::vector<CString> years = ReportYearChoices();
    if (g_nYearEnded > 0) {
        // the report has its year: shown, and not to be changed here
        if (std::find(years.begin(), years.end(), g_strYearEnded) == years.end())
            years.push_back(g_strYearEnded);
        std::sort(years.begin(), years.end());
        SetComboItems(kYear, years);
        SelectComboText(kYear, g_strYearEnded);
        EnableItem(kYear, false);
    } else {
        SetComboItems(kYear, years);
        EnableItem(kYear, true);
    }
    SetDlgItemText(kPath, CString());
    return true;
}

void CCDF::ReadYear()
{
    g_strYearEnded = GetDlgItemText(kYear);
    if (const std::optional<int> year = ParseReportYear(g_strYearEnded)) {
        g_nYearEnded = *year;
        g_strYearPrevious = CString::Formatted("%d", g_nYearEnded - 1);
    }
}

void CCDF::OnBrowse()
{
    SetDlgItemText(kPath, CString());
    ReadYear();
    GetActiveDocument()->SetModifiedFlag(true);

    SelectMyobFile();

    if (g_bMyobFileRejected == 1) {
        g_bMyobFileRejected = 0;
        RejectSourceFile();
        ResetToUntitledReport();
        IncludedPayeesChanged();
        RefreshMainViewIfAny();
        SetDlgItemText(kPath, CString());
        return;
    }
    // The file Load will read: the one just chosen, or after a cancelled
    // dialog the one chosen before (none when it could not be opened).
    SetDlgItemPath(kPath, g_strSourceFile.IsEmpty() ? CString() : g_strSourcePathName);
}

void CCDF::OnLoad()
{
    if (m_bLoading)
        return;
    CWaitCursor wait;
    if (g_strSourceFile.IsEmpty() || GetDlgItemText(kPath).IsEmpty()) {
        AfxMessageBox("Please press Browse to select a MYOB Company File to Load.", MB_OK);
        return;
    }
    ReadYear();
    GetActiveDocument()->SetModifiedFlag(true);
    if (g_nYearEnded == 0) {
        AfxMessageBox("You must specify the Year Ended.", MB_OK);
        return;
    }
    g_strYearEnded = CString::Formatted("%d", g_nYearEnded);
    const CFinancialYear year(g_nYearEnded);
    g_nYearLowBound = year.m_nLowBound;
    g_nYearHighBound = year.m_nHighBound;
    g_bLoadAborted = 0;

    // The screen stays modal while the stages pump their progress windows, so
    // nothing else of the program can be reached; its own controls are off.
    MyobLoadResult result;
    {
        // the screen comes back also when the load ends by an exception
        struct LoadingScope {
            CCDF& screen;
            explicit LoadingScope(CCDF& s) : screen(s)
            {
                screen.m_bLoading = true;
                screen.EnableControls(false);
            }
            ~LoadingScope()
            {
                screen.m_bLoading = false;
                screen.EnableControls(true);
            }
        } loading(*this);
        result = RunMyobLoad(g_strSourceFile, g_nYearEnded);
    }

    switch (result) {
    case MyobLoadResult::Completed:
        m_bLoaded = true;
        EndDialog(IDOK);
        break;
    case MyobLoadResult::Cancelled:
        EndDialog(IDCANCEL);
        break;
    case MyobLoadResult::Failed:
        // the report is as it was: the user may try again from here
        break;
    }
}

void CCDF::EnableControls(bool enable)
{
    static const int kControls[] = {kYear, kPath, kBrowse, kLoad, kHelp, kCancel};
    if (!enable) {
        m_enabledBeforeLoad.clear();
        for (int id : kControls) {
            m_enabledBeforeLoad[id] = IsItemEnabled(id);
            EnableItem(id, false);
        }
        return;
    }
    for (const auto& [id, wasEnabled] : m_enabledBeforeLoad)
        EnableItem(id, wasEnabled);
    m_enabledBeforeLoad.clear();
}

void CCDF::OnCancelLoad()
{
    if (m_bLoading)
        return;
    ResetToUntitledReport();
    g_nDataSource = 0;
    EndDialog(IDCANCEL);
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
}

void CCDF::OnOK()
{
    if (!m_bLoading)
        EndDialog(IDOK);
}

void CCDF::OnCancel()
{
    if (!m_bLoading)
        EndDialog(IDCANCEL);
}
