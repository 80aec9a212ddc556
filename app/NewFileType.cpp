/*
 * Offers a new report's data sources as radio buttons. Each click records one ReportSource in
 * m_nChoice, which the caller reads through Choice once the dialog ends.
 */
#include "app/NewFileType.h"

#include "model/report/ReportSource.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

const ScreenIds& cNewFileType::Ids()
{
    static const ScreenIds ids{
        "cNewFileType", IDD, {kTitle, kManual, kTabDelimited, kMyob, kC01File, kHelp}, kHelp, HelpPage::NewFile};
    return ids;
}

cNewFileType::cNewFileType(QWidget* parent) : cNewFileType(Ids(), parent)
{
    OnClicked(kManual, [this] { OnManual(); });
    OnClicked(kTabDelimited, [this] { OnTabDelimited(); });
    OnClicked(kMyob, [this] { OnMyob(); });
    OnClicked(kC01File, [this] { OnC01File(); });
}

// This constructor connects no clicks; the public one adds them, so a screen built through this
// one handles its own buttons.
cNewFileType::cNewFileType(const ScreenIds& ids, QWidget* parent) : CDialog(ids, parent), m_nChoice(g_nDataSource) {}

void cNewFileType::OnManual()
{
    m_nChoice = static_cast<int>(ReportSource::TypedIn);
}

void cNewFileType::OnTabDelimited()
{
    m_nChoice = static_cast<int>(ReportSource::TabFile);
}

void cNewFileType::OnMyob()
{
    m_nChoice = static_cast<int>(ReportSource::Myob);
}

void cNewFileType::OnC01File()
{
    m_nChoice = static_cast<int>(ReportSource::TparFile);
}

void cNewFileType::OnOK()
{
    // With no source chosen, the message shows and the dialog stays open.
    if (m_nChoice == static_cast<int>(ReportSource::None)) {
        AfxMessageBox("Please choose an option before proceeding.");
        return;
    }
    EndDialog(IDOK);
}

void cNewFileType::OnCancel()
{
    // Cancel clears any earlier click, so Choice reads None afterwards.
    m_nChoice = static_cast<int>(ReportSource::None);
    EndDialog(IDCANCEL);
}
