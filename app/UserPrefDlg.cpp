#include "app/UserPrefDlg.h"

namespace {
// Edit showing each folder, in PrefFolder order.
constexpr int kFolderEdits[4] = {CUserPref::kSavedFilesFolder, CUserPref::kC01Folder, CUserPref::kPdfFolder,
                                  CUserPref::kPayerListFolder};
constexpr int kBrowseButtons[4] = {CUserPref::kBrowseSavedFiles, CUserPref::kBrowseC01, CUserPref::kBrowsePdf,
                                   CUserPref::kBrowsePayerList};
} // namespace

const ScreenIds& CUserPref::Ids()
{
    static const ScreenIds ids{
        "CUserPref", IDD,
        {kTitle, kSavedFilesFolder, kC01Folder, kPdfFolder, kPayerListFolder, kBrowseSavedFiles, kBrowseC01,
         kBrowsePdf, kBrowsePayerList, kToolTips, kConfirmExit, kCheckUpdates, kHelp, IDOK, IDCANCEL},
        kHelp, HelpPage::Preferences};
    return ids;
}

CUserPref::CUserPref(QWidget* parent) : CDialog(Ids(), parent), m_state(std::make_unique<CUserPrefState>())
{
    for (int i = 0; i < 4; ++i)
        OnClicked(kBrowseButtons[i], [this, i] { OnBrowse(i); });
    OnClicked(kConfirmExit, [this] { m_state->SetConfirmExit(IsChecked(kConfirmExit)); });
    OnClicked(kCheckUpdates, [this] { m_state->SetCheckUpdates(IsChecked(kCheckUpdates)); });
}

CUserPref::~CUserPref() = default;

bool CUserPref::OnInitDialog()
{
    m_state = std::make_unique<CUserPrefState>();   // the settings as they are now
    ShowFolders();
    SetCheck(kConfirmExit, m_state->ConfirmExitChecked());
    SetCheck(kCheckUpdates, m_state->CheckUpdatesChecked());
    return true;
}

void CUserPref::ShowFolders()
{
    for (int i = 0; i < 4; ++i)
        SetDlgItemPath(kFolderEdits[i], m_state->Folder(i));
}

void CUserPref::OnBrowse(int which)
{
    if (m_state->Browse(which))
        ShowFolders();
}

void CUserPref::OnOK()
{
    if (m_state->Save())
        EndDialog(IDOK);
}

void CUserPref::OnCancel()
{
    if (m_state->Cancel())
        EndDialog(IDCANCEL);
}
