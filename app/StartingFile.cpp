#include "app/StartingFile.h"

#include "app/QuillonApp.h"
#include "model/ReportSource.h"
#include "model/ReportState.h"

CStartingFile::CStartingFile(QWidget* parent) : cNewFileType(IDD, parent)
{
    OnClicked(kManual, [this] { OnManual(); });
    OnClicked(kTabDelimited, [this] { OnTabDelimited(); });
    OnClicked(kMyob, [this] { OnMyob(); });
    OnClicked(kC01File, [this] { OnC01File(); });
    OnClicked(kOpenSaved, [this] { OnOpenSaved(); });
    OnClicked(kAbout, [] { CQuillonApp::OnAppAbout(); });
}

void CStartingFile::OnOpenSaved()
{
    m_nChoice = static_cast<int>(ReportSource::SavedFile);
}
