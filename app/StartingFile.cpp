/*
 * Builds the Startup Options screen. Ids names its controls and Help page, and the constructor
 * wires each button to its handler. Opening a saved file stores ReportSource::SavedFile as the
 * screen's choice, which the start-up flow reads back through Choice().
 */
#include "app/StartingFile.h"

#include "app/QuillonApp.h"
#include "model/report/ReportSource.h"
#include "model/report/ReportState.h"

const ScreenIds& CStartingFile::Ids()
{
    static const ScreenIds ids{"CStartingFile",
                               IDD,
                               {kTitle, kManual, kTabDelimited, kMyob, kC01File, kOpenSaved, kAbout, kHelp},
                               kHelp,
                               HelpPage::Startup};
    return ids;
}

CStartingFile::CStartingFile(QWidget* parent) : cNewFileType(Ids(), parent)
{
    OnClicked(kManual, [this] { OnManual(); });
    OnClicked(kTabDelimited, [this] { OnTabDelimited(); });
    OnClicked(kMyob, [this] { OnMyob(); });
    OnClicked(kC01File, [this] { OnC01File(); });
    OnClicked(kOpenSaved, [this] { OnOpenSaved(); });
    // The About box is shown without touching the stored choice.
    OnClicked(kAbout, [] { CQuillonApp::OnAppAbout(); });
}

void CStartingFile::OnOpenSaved()
{
    m_nChoice = static_cast<int>(ReportSource::SavedFile);
}
