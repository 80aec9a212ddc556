#include "app/Generate.h"

#include "app/CutValuesList.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/SummaryText.h"
#include "model/report/ReportState.h"
#include "screens/AdviceName.h"

const ScreenIds& CGenerate::Ids()
{
    static const ScreenIds ids{"CGenerate",
                               IDD,
                               {kTitle, kGenerateFile, kPayeeAdvices, kSaveSummary, kLayout, kHelp},
                               kHelp,
                               HelpPage::Generate};
    return ids;
}

CGenerate::CGenerate(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kGenerateFile, [this] { OnGenerateFile(); });
    OnClicked(kPayeeAdvices, [this] { OnPayeeAdvices(); });
    OnClicked(kSaveSummary, [this] { OnSaveSummary(); });
}

bool CGenerate::OnInitDialog()
{
    // the layout follows the year alone, so the file about to be written and
    // the one just written are named alike
    if (g_nYearEnded > 0)
        SetDlgItemText(kLayout, CString::Formatted("TPAR.C01 layout: %s (year ended 30 June %d)",
                                                   LayoutForYear(g_nYearEnded).version, g_nYearEnded));
    else
        SetDlgItemText(kLayout, "TPAR.C01 layout: chosen by the report's year");
    return true;
}

void CGenerate::OnGenerateFile()
{
    // chooses the record layout by the year and refuses a report without one;
    // values the file will cut are listed before anything is written
    GenerateReportFile(&CCutValuesList::AskWriteAnyway);
}

void CGenerate::OnPayeeAdvices()
{
    AdviceName dlg;
    dlg.DoModal();
}

void CGenerate::OnSaveSummary()
{
    SaveC01Summary();
}
