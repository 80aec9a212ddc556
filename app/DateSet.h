// The year chooser "Quillon - Choose a Year": sets the financial year of the
// report.  Once a year is chosen the list shows it and cannot be changed, except
// on the "TPAR.C01" reader's change-of-year path (g_bC01YearChange).
#pragma once

#include "atofile/YearChooser.h"
#include "ui/Dialog.h"

class CDateSet : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 206 };
    explicit CDateSet(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1266,
        kYear = 1000,
        kHelp = 1002,
    };

    CString m_strYear;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The year chooser as the report-file reader runs it.
class CYearChooserScreen : public IYearChooser {
public:
    bool RunYearChooser() override;
};
