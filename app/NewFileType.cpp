#include "app/NewFileType.h"

#include "model/ReportState.h"
#include "platform/Services.h"

const ScreenIds& cNewFileType::Ids()
{
    static const ScreenIds ids{
        "cNewFileType", IDD,
        {kTitle, kManual, kTabDelimited, kMyob, kC01File, kHelp},
        kHelp, HelpPage::NewFile};
    return ids;
}

cNewFileType::cNewFileType(QWidget* parent) : cNewFileType(Ids(), parent)
{
    OnClicked(kManual, [this] { OnManual(); });
    OnClicked(kTabDelimited, [this] { OnTabDelimited(); });
    OnClicked(kMyob, [this] { OnMyob(); });
    OnClicked(kC01File, [this] { OnC01File(); });
}

cNewFileType::cNewFileType(const ScreenIds& ids, QWidget* parent) : CDialog(ids, parent), m_nChoice(g_nDataSource)
{
}

void cNewFileType::OnManual()
{
    m_nChoice = 1;
}

void cNewFileType::OnTabDelimited()
{
    m_nChoice = 2;
}

void cNewFileType::OnMyob()
{
    m_nChoice = 3;
}

void cNewFileType::OnC01File()
{
    m_nChoice = 5;
}

void cNewFileType::OnOK()
{
    if (m_nChoice == 0) {
        AfxMessageBox("Please choose an option before proceeding.");
        return;
    }
    EndDialog(IDOK);
}

void cNewFileType::OnCancel()
{
    m_nChoice = 0;
    EndDialog(IDCANCEL);
}
