/*
 * Runs the Preferences dialog on a CUserPrefState that holds the settings being edited. The four
 * folder edits are bound through a CFieldTable to m_folders, which ShowFolders fills from the
 * state before loading the controls. The Browse buttons and the two check boxes update the state
 * as they are clicked. OK and Cancel end the dialog only when the state's Save or Cancel returns
 * true.
 */
#include "app/UserPrefDlg.h"

namespace {
// Edit showing each folder, in PrefFolder order.
constexpr std::array<int, 4> kFolderEdits = {CUserPref::kSavedFilesFolder, CUserPref::kC01Folder, CUserPref::kPdfFolder,
                                             CUserPref::kPayerListFolder};
// The same index picks a folder in both tables and is the index passed to the state's Folder and
// Browse.
constexpr int kBrowseButtons[4] = {CUserPref::kBrowseSavedFiles, CUserPref::kBrowseC01, CUserPref::kBrowsePdf,
                                   CUserPref::kBrowsePayerList};
// The folder boxes over `folders`: paths, shown as the system names them.
CFieldTable FolderFields(std::array<CString, 4>& folders)
{
    std::vector<FieldRow> rows;
    for (size_t i = 0; i < folders.size(); ++i)
        rows.push_back({.controlId = kFolderEdits[i], .value = &folders[i], .isPath = true});
    return CFieldTable(std::move(rows));
}
}   // namespace

const ScreenIds& CUserPref::Ids()
{
    static const ScreenIds ids{"CUserPref",
                               IDD,
                               {kTitle, kSavedFilesFolder, kC01Folder, kPdfFolder, kPayerListFolder, kBrowseSavedFiles,
                                kBrowseC01, kBrowsePdf, kBrowsePayerList, kToolTips, kConfirmExit, kCheckUpdates, kHelp,
                                IDOK, IDCANCEL},
                               kHelp,
                               HelpPage::Preferences};
    return ids;
}

CUserPref::CUserPref(QWidget* parent)
    : CDialog(Ids(), parent), m_state(std::make_unique<CUserPrefState>()), m_fields(FolderFields(m_folders))
{
    for (int i = 0; i < 4; ++i)
        OnClicked(kBrowseButtons[i], [this, i] { OnBrowse(i); });
    OnClicked(kConfirmExit, [this] { m_state->SetConfirmExit(IsChecked(kConfirmExit)); });
    OnClicked(kCheckUpdates, [this] { m_state->SetCheckUpdates(IsChecked(kCheckUpdates)); });
}

CUserPref::~CUserPref() = default;

bool CUserPref::OnInitDialog()
{
    // This replaces the state made in the constructor, dropping any edits held in it.
    m_state = std::make_unique<CUserPrefState>();   // the settings as they are now
    ShowFolders();
    SetCheck(kConfirmExit, m_state->ConfirmExitChecked());
    SetCheck(kCheckUpdates, m_state->CheckUpdatesChecked());
    return true;
}

void CUserPref::ShowFolders()
{
    // The array is filled from the state first, because Load reads the controls' values from
    // m_folders.
    for (int i = 0; i < 4; ++i)
        m_folders[size_t(i)] = m_state->Folder(i);
    m_fields.Load(*this);
}

void CUserPref::OnBrowse(int which)
{
    // The boxes are reloaded only when Browse returns true.
    if (m_state->Browse(which))
        ShowFolders();
}

void CUserPref::OnOK()
{
    // When Save returns false the dialog stays open.
    if (m_state->Save())
        EndDialog(IDOK);
}

void CUserPref::OnCancel()
{
    // The dialog stays open when the state's Cancel returns false.
    if (m_state->Cancel())
        EndDialog(IDCANCEL);
}
