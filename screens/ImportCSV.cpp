/*
 * Drives the tab-delimited import screen over a CTabImportForm, which holds the year, the path and
 * the import itself. OnInitDialog fills the year combo from the form, Browse passes the chosen
 * year to the form before it picks a file, and Load hands the year to the form's load. m_bLoading
 * is set for the whole of a load, and Load and Cancel are ignored while it is set.
 */
#include "screens/ImportCSV.h"

#include "screens/ImportProblems.h"
#include "ui/Look.h"

#include <algorithm>

const ScreenIds& CImportCSV::Ids()
{
    static const ScreenIds ids{
        "CImportCSV", IDD, {kTitle, kYear, kPath, kBrowse, kLoad, kHelp, kCancel}, kHelp, HelpPage::ImportData};
    return ids;
}

CImportCSV::CImportCSV(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kBrowse, [this] { OnBrowse(); });
}

bool CImportCSV::OnInitDialog()
{
    m_form.Init();
    // The year list is a copy, so adding the form's own year changes what the combo shows but not
    // the form. For example, years {"2022","2023"} with a year of "2019" show
    // {"2019","2022","2023"}.
    std::vector<CString> years = m_form.m_astrYears;
    if (!m_form.m_strYear.IsEmpty() && std::find(years.begin(), years.end(), m_form.m_strYear) == years.end()) {
        // a report year that the list does not offer is still shown
        years.push_back(m_form.m_strYear);
        std::sort(years.begin(), years.end());
    }
    SetComboItems(kYear, years);
    SelectComboText(kYear, m_form.m_strYear);
    EnableItem(kYear, m_form.m_bYearEnabled);
    ShowForm();
    return true;
}

void CImportCSV::ShowForm()
{
    SetDlgItemPath(kPath, m_form.m_strPath);
}

void CImportCSV::OnBrowse()
{
    // The form browses with the year the user has chosen. The path box stays empty until ShowForm
    // shows the form's path again.
    m_form.m_strYear = GetDlgItemText(kYear);
    SetDlgItemText(kPath, CString());
    m_form.OnBrowse();
    ShowForm();
}

void CImportCSV::OnOK()
{
    if (m_bLoading)
        return;
    m_form.m_strYear = GetDlgItemText(kYear);
    // Sets m_bLoading for the life of the scope and clears it on any exit, including an exception.
    // A Load or Cancel that arrives while OnLoadData runs returns at once.
    struct LoadingScope {
        bool& flag;
        explicit LoadingScope(bool& f) : flag(f) { flag = true; }
        ~LoadingScope() { flag = false; }
    } loading(m_bLoading);
    // The form is given a way to close the screen with IDOK. When OnLoadData returns true, the
    // lines left out of m_strPath are listed, and ShowImportProblems shows nothing if there are
    // none.
    if (m_form.OnLoadData([this] { EndDialog(IDOK); }))
        ShowImportProblems(TabNotImportedList(m_form.LastRun(), m_form.m_strPath));
}

void CImportCSV::OnCancel()
{
    if (m_bLoading)
        return;
    m_form.OnCancelImport();
    EndDialog(IDCANCEL);
}
