#include "app/Generate.h"

#include "atofile/ReportFileWriter.h"
#include "atofile/SummaryText.h"
#include "screens/AdviceName.h"

const ScreenIds& CGenerate::Ids()
{
    static const ScreenIds ids{
        "CGenerate", IDD, {kTitle, kGenerateFile, kPayeeAdvices, kSaveSummary, kHelp}, kHelp, HelpPage::Generate};
    return ids;
}

CGenerate::CGenerate(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kGenerateFile, [this] { OnGenerateFile(); });
    OnClicked(kPayeeAdvices, [this] { OnPayeeAdvices(); });
    OnClicked(kSaveSummary, [this] { OnSaveSummary(); });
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
