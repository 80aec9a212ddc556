// "Quillon - MYOB Company File": the MYOB load screen.  The user picks the
// report year and a Classic MYOB company file (Browse, which checks the file),
// then "Load Data from file" runs the six-stage load (import/MyobLoad.h).
//
// The load runs while this screen stays on view, modal, with its controls
// disabled: the main window takes no command and the screen cannot be closed
// until the run has ended.  A completed or cancelled load closes the screen; a
// load that failed leaves the report as it was and the screen open, so that the
// user can try again or choose another file.
//
// Cancel (1094) turns the report into an empty untitled one with no data source;
// Escape and the close box only close the screen.
#pragma once

#include "ui/Dialog.h"

class CCDF : public CDialog {
public:
    enum { IDD = 144 };
    explicit CCDF(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1161,
        kYear = 1089,
        kFileGroup = 1167,
        kPath = 1091,
        kBrowse = 1090,
        kLoad = 1092,
        kOk = 1093,
        kHelp = 1213,
        kCancel = 1094,
    };

    bool IsLoading() const { return m_bLoading; }
    // true once a load ran to its end: only then is the report's data from MYOB
    bool Loaded() const { return m_bLoaded; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;   // Escape, close box: closes (not while loading)

private:
    void OnBrowse();
    void OnLoad();
    void OnCancelLoad();
    // The year combo's text into the report year when it is one of the years offered.
    void ReadYear();
    void EnableControls(bool enable);

    bool m_bLoading = false;
    bool m_bLoaded = false;
    std::map<int, bool> m_enabledBeforeLoad;
};
