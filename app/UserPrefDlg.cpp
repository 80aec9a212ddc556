#include "app/UserPrefDlg.h"

#include "ui/Look.h"

namespace {
// Edit showing each folder, in PrefFolder order.
constexpr int kFolderEdits[4] = {1207, 1214, 1208, 1211};
constexpr int kBrowseButtons[4] = {1002, 1003, 1019, 1020};
} // namespace

CUserPref::CUserPref(QWidget* parent) : CDialog(182, parent), m_state(std::make_unique<CUserPrefState>())
{
    for (int i = 0; i < 4; ++i)
        OnClicked(kBrowseButtons[i], [this, i] { OnBrowse(i); });
    OnClicked(1060, [this] { m_state->SetConfirmExit(IsChecked(1060)); });
    OnClicked(1209, [this] { m_state->SetCheckUpdates(IsChecked(1209)); });
    OnClicked(1213, [this] { m_state->Help(); });
}

CUserPref::~CUserPref() = default;

bool CUserPref::OnInitDialog()
{
    m_state = std::make_unique<CUserPrefState>();   // the settings as they are now
    SetItemFont(1199, ProgramFont("Arial", 14));
    ShowFolders();
    SetCheck(1060, m_state->ConfirmExitChecked());
    SetCheck(1209, m_state->CheckUpdatesChecked());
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
