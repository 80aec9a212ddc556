#include "app/Generate.h"

#include "model/HelpPages.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/SummaryText.h"
#include "screens/AdviceName.h"

CGenerate::CGenerate(QWidget* parent) : CDialog(179, parent)
{
}

bool CGenerate::OnInitDialog()
{
    SetItemFont(1190, ProgramFont("Arial", 14));
    OnClicked(1002, [this] { OnGenerateFile(); });
    OnClicked(1019, [this] { OnPayeeAdvices(); });
    OnClicked(1003, [this] { OnSaveSummary(); });
    OnClicked(1213, [] { OpenHelpPageFor(179); });
    return true;
}

void CGenerate::OnGenerateFile()
{
    // chooses the record layout by the year and refuses a report without one
    GenerateReportFile();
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
