#include "app/StartingFile.h"

#include "app/QuillonApp.h"
#include "model/ReportState.h"

CStartingFile::CStartingFile(QWidget* parent) : cNewFileType(IDD, parent)
{
    OnClicked(kManual, [] { OnManual(); });
    OnClicked(kTabDelimited, [] { OnTabDelimited(); });
    OnClicked(kMyob, [] { OnMyob(); });
    OnClicked(kC01File, [] { OnC01File(); });
    OnClicked(kOpenSaved, [] { OnOpenSaved(); });
    OnClicked(kAbout, [] { CQuillonApp::OnAppAbout(); });
}

void CStartingFile::OnOpenSaved()
{
    g_nDataSource = 4;
    g_bDataFromFile = 1;
}
