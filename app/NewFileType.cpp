#include "app/NewFileType.h"

#include "model/ReportState.h"
#include "platform/Services.h"

cNewFileType::cNewFileType(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kManual, [] { OnManual(); });
    OnClicked(kTabDelimited, [] { OnTabDelimited(); });
    OnClicked(kMyob, [] { OnMyob(); });
    OnClicked(kC01File, [] { OnC01File(); });
}

cNewFileType::cNewFileType(int resourceId, QWidget* parent) : CDialog(resourceId, parent)
{
}

void cNewFileType::OnManual()
{
    g_nDataSource = 1;
    g_bDataFromFile = 0;
}

void cNewFileType::OnTabDelimited()
{
    g_nDataSource = 2;
    g_bDataFromFile = 0;
}

void cNewFileType::OnMyob()
{
    g_nDataSource = 3;
    g_bDataFromFile = 1;
}

void cNewFileType::OnC01File()
{
    g_nDataSource = 5;
}

void cNewFileType::OnOK()
{
    if (g_nDataSource == 0) {
        AfxMessageBox("Please choose an option before proceeding.");
        return;
    }
    EndDialog(IDOK);
}

void cNewFileType::OnCancel()
{
    g_nDataSource = 0;
    EndDialog(IDCANCEL);
}
