#include "screens/StandIns.h"

#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"

namespace {

// A cancelled load: an empty, untitled report with no data source.
void CancelLoad()
{
    ResetReport();
    CQuillonDoc* doc = GetActiveDocument();
    doc->MakeUntitled();
    doc->SetTitle("Untitled");
    g_nDataSource = 0;
    RefreshMainViewIfAny();
}

}  // namespace

bool CPayeesInc::OnInitDialog()
{
    g_bIncludedListViewed = 1;
    return true;
}

bool CCDF::OnInitDialog()
{
    OnClicked(1094, [this] { OnCancel(); });
    return true;
}

void CCDF::OnCancel()
{
    CancelLoad();
    EndDialog(0);
}

void CImportCSV::OnCancel()
{
    if (g_bImportFromAddPayees == 1)
        g_bImportFromAddPayees = 0;
    else
        CancelLoad();
    EndDialog(IDCANCEL);
}
