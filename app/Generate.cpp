#include "app/Generate.h"

#include "app/CutValuesList.h"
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
