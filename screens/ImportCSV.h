// "Quillon - Import Data From File": the tab-delimited payee import screen.  Its
// logic lives in CTabImportForm (import/TabImportRun.h); the screen mirrors the
// form in its controls:
//   year combo 1000, path 1194 (read-only: Load imports the file shown there),
//   Browse 1002, Load 1 (also Enter), Help 1213, Cancel 2 (also Escape).
// Opened by the start-up and new-file choices (Cancel then empties the report
// and its data source) and by the Add Payees choice (g_bImportFromAddPayees 1:
// Cancel leaves the report as it was).  A load that left lines of the file out
// lists them afterwards (CImportProblems).
#pragma once

#include "import/TabImportRun.h"
#include "ui/Dialog.h"

class CImportCSV : public CDialog {
public:
    enum { IDD = 180 };
    explicit CImportCSV(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1195,
        kYear = 1000,
        kPath = 1194,
        kBrowse = 1002,
        kLoad = IDOK,
        kHelp = 1213,
        kCancel = IDCANCEL,
    };

    const CTabImportForm& Form() const { return m_form; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Load Data from file (button 1, Enter)
    void OnCancel() override;   // Cancel (button 2, Escape, close box)

private:
    void OnBrowse();
    void ShowForm();

    CTabImportForm m_form;
    bool m_bLoading = false;
};
